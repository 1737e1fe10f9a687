/*
 * Composes each text from its arguments alone and keeps nothing between calls, so the same input
 * gives the same text. TListWhere prepares the condition that page requests carry. TListLinks
 * writes the record links in one shape: the receipt link, a question mark, the action and key
 * where they apply, and last the optional parts that tail adds.
 */
#include "zaru/forms/list/listlinks.h"

#include "platform/text/sqlquote.h"
#include "platform/text/trim.h"

std::string TListWhere::Build(
    const std::string& SearchWhere, const std::string& ParamField, const std::string& ParamValue)
{
    // Trimming serves the test only; a condition that is not blank is taken as it came. The
    // neutral 1=1 gives the AND below something to follow: a blank search with iKind and 3 gives "
    // 1=1  AND iKind=" and the quoted 3.
    std::string where = tarvix::text::trimmed(SearchWhere).empty() ? std::string(" 1=1 ") : SearchWhere;
    if (!ParamField.empty() && !ParamValue.empty())
        where += " AND " + ParamField + "=" + tarvix::text::quoted(ParamValue);
    return where;
}

std::string TListWhere::LinkSearchSQL(const std::string& Value)
{
    std::string sql;
    for (std::size_t i = 0; i < Value.size(); ++i) {
        // Near the end compare looks at fewer than three characters and finds no match, so a lone
        // "%2" is copied as it is. Other percent codes stay too.
        if (Value.compare(i, 3, "%20") == 0) {
            sql += ' ';
            // Two here and one from the loop step over all three characters: "a%20b" becomes "a
            // b".
            i += 2;
        } else {
            sql += Value[i];
        }
    }
    return sql;
}

namespace {

// Each part brings its own "&", so this may only follow a link that already has its "?" and a
// first parameter, as in the three callers.
std::string tail(const std::string& ParamText, const std::string& ListDatasetName)
{
    std::string text;
    if (!ParamText.empty())
        text += "&" + ParamText;
    if (!ListDatasetName.empty())
        text += "&ListDataset=" + ListDatasetName;
    return text;
}

} // namespace

std::string TListLinks::NewLink(
    const std::string& ReceiptLink, const std::string& ParamText, const std::string& ListDatasetName)
{
    if (ReceiptLink.empty())
        return {};
    return "app://" + ReceiptLink + "?Action=INSERT" + tail(ParamText, ListDatasetName);
}

std::string TListLinks::EditLink(
    const std::string& ReceiptLink, std::int32_t Key, const std::string& ParamText, const std::string& ListDatasetName)
{
    if (ReceiptLink.empty())
        return {};
    return "app://" + ReceiptLink + "?Action=EDIT&KeyField=" + std::to_string(Key) + tail(ParamText, ListDatasetName);
}

std::string TListLinks::DetailLink(
    const std::string& ReceiptLink, std::int32_t Key, const std::string& ParamText, const std::string& ListDatasetName)
{
    if (ReceiptLink.empty())
        return {};
    return "app://" + ReceiptLink + "?KeyField=" + std::to_string(Key) + tail(ParamText, ListDatasetName);
}

std::string TListLinks::DeleteLink(const std::string& ReceiptLink, std::int32_t Key)
{
    if (ReceiptLink.empty())
        return {};
    return "app://" + ReceiptLink + "?Action=DELETE&KeyField=" + std::to_string(Key);
}

std::string TListLinks::DetailSQL(const std::string& DetailTable, const std::string& DetailLinkField, std::int32_t Key)
{
    // Reading the rows in order needs a column iRowNo in every detail table.
    return " SELECT * FROM " + DetailTable + " WHERE " + DetailLinkField + " = " + std::to_string(Key)
        + " Order by iRowNo ";
}

std::string TListLinks::JoinKeys(const std::vector<std::string>& Keys)
{
    std::string list;
    for (const std::string& key : Keys) {
        if (key.empty())
            continue;
        // Testing the list and not the index keeps skipped keys from leaving a comma: "", "3", "",
        // "5" gives "3,5".
        if (!list.empty())
            list += ",";
        list += key;
    }
    return list;
}
