#pragma once

// How many customers a salesperson may own: the largest iCustCount of the user's roles, 0 being
// no limit. The card asks for one more customer when its owner changes; a bulk transfer asks for
// the chosen records at once.

#include <cstdint>
#include <optional>
#include <string>

class IConnection;

class TCustomerQuota {
public:
    TCustomerQuota() = delete;

    static constexpr const char* Refusal = "超过允许拥有客户数！";

    static std::string MaxCustomerCountSQL(const std::string& UserName);
    static std::string OwnedCustomerCountSQL(const std::string& UserName);
    // The number of chosen records: Keys are integers joined by ",", or the centre's statement
    // selecting the keys of every record listed; anything else answers nothing, so no statement
    // is sent for keys that are not keys.
    static std::optional<std::string> ChosenCountSQL(
        const std::string& TableName, const std::string& KeyField, const std::string& Keys);

    // Limit 0: no limit.
    static bool MayOwnOneMore(std::int64_t Limit, std::int64_t Owned) { return Limit == 0 || Owned < Limit; }
    static bool MayReceive(std::int64_t Limit, std::int64_t Owned, std::int64_t Count)
    {
        return Limit == 0 || Owned + Count <= Limit;
    }

    // The quota queries on a connection; an empty answer reads 0.
    static std::int64_t MaxCustomerCount(IConnection* Connection, const std::string& UserName);
    static std::int64_t OwnedCustomerCount(IConnection* Connection, const std::string& UserName);

    // Who owns the customers whose name or short name holds Text (the centre's owner lookup,
    // open to every user, whatever customers he may see).
    static std::string OwnerLookupSQL(const std::string& Text);
    static constexpr const char* OwnerLookupEmpty = "请输入客户名称或简称！";

    // The bulk transfer's test, for the customer centre: the records Keys of TableName may go to
    // NewOwner. Keys that are not integers are refused too.
    static bool CheckCanTrans(IConnection* Connection, const std::string& NewOwner, const std::string& TableName,
        const std::string& KeyField, const std::string& Keys);
};
