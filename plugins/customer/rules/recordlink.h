#pragma once

// The party an app link names for a contact or a follow-up record. Links come from messages and
// pages anyone can write, so the party table must be a plain name and the party number an
// integer; a link failing either is taken as one without a party and refused.

#include <cstdint>
#include <string>

class IConnection;

struct TPartyLink {
    std::string Type = "客户";
    std::string Table = "Cust_Customer";
    std::int32_t CustomerNo = 0;
    bool HasName = false;
    std::string CustomerName;

    // "Type", "CustomerTable", "iCustomerNo" and "vCustomerName" of the link's parameters.
    static TPartyLink Parse(const std::string& Params);
    // The integer of a link value; 0 for anything else.
    static std::int32_t PartyNumber(const std::string& Text);

    bool Refused() const { return CustomerNo == 0; }
    // "未指定" + type + "！"
    std::string Refusal() const;

    // Whether Table is a table of the database with the parties' key column; a table the link
    // names that is not refuses the link.
    static bool PartyTableExists(IConnection* Connection, const std::string& Table);
};
