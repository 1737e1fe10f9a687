#pragma once

// What a list window sends: the where condition of its page requests, the app links that open
// its table's record editor, and the key list of its selected rows. Plain text composition, so
// the windows only wire it up.

#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>
#include <vector>

class ZARU_EXPORT TListWhere {
public:
    TListWhere() = delete;
    // The search condition, or " 1=1 " when it is blank; a fixed condition on a column follows
    // once when both column and value are set: " AND " + column + "=" + the quoted value. Built
    // afresh from its parts on every refresh, so nothing repeats.
    static std::string Build(
        const std::string& SearchWhere, const std::string& ParamField, const std::string& ParamValue);
    // The search condition of an app link: every "%20" a blank.
    static std::string LinkSearchSQL(const std::string& Value);
};

// The links of the four record actions; each is empty without a receipt link, and the window
// then sends nothing. ParamText and the published dataset's name follow when they are set.
class ZARU_EXPORT TListLinks {
public:
    TListLinks() = delete;
    static std::string NewLink(
        const std::string& ReceiptLink, const std::string& ParamText, const std::string& ListDatasetName);
    static std::string EditLink(const std::string& ReceiptLink, std::int32_t Key, const std::string& ParamText,
        const std::string& ListDatasetName);
    // Opens the record to look at it: no Action.
    static std::string DetailLink(const std::string& ReceiptLink, std::int32_t Key, const std::string& ParamText,
        const std::string& ListDatasetName);
    // Carries the key only: the editor deletes and closes, it needs neither parameters nor list.
    static std::string DeleteLink(const std::string& ReceiptLink, std::int32_t Key);

    // The rows of the detail table that belong to a master key.
    static std::string DetailSQL(const std::string& DetailTable, const std::string& DetailLinkField, std::int32_t Key);
    // Keys joined by ","; empty keys are skipped, so the list stays valid inside "in (...)".
    static std::string JoinKeys(const std::vector<std::string>& Keys);
};
