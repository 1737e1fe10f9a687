#pragma once

// The follow-up record's own rules, without widgets: who may change a record and when, the memo's
// limits, the order of the phone list, the statements behind its lists, and the reminder a save
// sends.

#include "zaru/core/interfaces/platformtypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TRecordRules {
public:
    TRecordRules() = delete;

    // Only the author (letter case aside) changes or deletes a record, and only on the server's
    // day it was created. The refusal's text, or nothing when allowed.
    static std::optional<std::string> EditRefusal(
        const std::string& Creator, const std::string& UserName, TDateTime CreateDate, TDateTime ServerDate);
    static bool OtherAuthor(const std::string& Creator, const std::string& UserName);

    // The memo is stored in the system's 8-bit text (GB18030), at most 4000 bytes.
    static constexpr std::size_t MaxMemoBytes = 4000;
    static std::size_t MemoBytes(const std::string& Text);
    static std::optional<std::string> MemoRefusal(const std::string& Text);

    // The party's own numbers go on top of the phone list: its vTel, then its vMobile, then what
    // the list held (a contact's numbers, or those of the party picked before).
    static void AddPartyNumbers(std::vector<std::string>& Phones, const std::string& Tel, const std::string& Mobile);

    static std::string ContactsSQL(const std::string& Type, std::int32_t CustomerNo);
    static std::string ContactPhonesSQL(std::int32_t CustomerNo, const std::string& Contact);
    // Table must be a plain name (TPartyLink checks it).
    static std::string PartyRowSQL(const std::string& Table, std::int32_t CustomerNo);
    static std::string PartyPickSQL(const std::string& Table);
    static std::string StoredPartySQL(std::int32_t KeyNo);

    // "yyyy-mm-dd hh:nn" from the date box and the time box.
    static std::string RemindDateTime(const std::string& DateText, const std::string& TimeText);

    struct TReminder {
        std::string Title; // the receipt type
        std::string Text; // party/topic
        std::string Link;
        TDateTime Time = 0;
    };
    static TReminder Reminder(const std::string& CustomerName, const std::string& Topic, const std::string& Type,
        const std::string& Table, std::int32_t KeyNo, std::int32_t CustomerNo, TDateTime RemindDate);
};
