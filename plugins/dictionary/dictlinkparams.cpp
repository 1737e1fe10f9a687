/*
 * Turns the parameter text of a link into typed settings for the dictionary windows and builds the
 * query for the record dialog from them. Table and field names are put into the SQL unquoted, so a
 * caller must pass the settings through CheckInputNames before it uses DictInputQuery.
 */
#include "plugins/dictionary/dictlinkparams.h"

#include "platform/text/numbertext.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"
#include "zaru/forms/common/applinkparams.h"

namespace {

// Accepts 1 to 100000. A missing, unreadable or out-of-range number gives no value, so "Width=0"
// leaves the window at its own width instead of collapsing it.
std::optional<int> sizeOf(const TAppLinkParams& Link, const char* Name)
{
    const auto value = tarvix::text::tryParseInteger(Link.Value(Name));
    if (!value || *value <= 0 || *value > 100000)
        return std::nullopt;
    return static_cast<int>(*value);
}

} // namespace

TMiniEditorParams ReadMiniEditorParams(const std::string& Params)
{
    const TAppLinkParams link(Params);
    TMiniEditorParams params;
    params.DictName = link.Value("DictName");
    // An empty caption must not replace the default title set in the struct.
    if (!link.Value("Caption").empty())
        params.Caption = link.Value("Caption");
    params.Width = sizeOf(link, "Width");
    params.Height = sizeOf(link, "Height");
    return params;
}

TDictInputParams ReadDictInputParams(const std::string& Params)
{
    const TAppLinkParams link(Params);
    TDictInputParams params;
    params.TableName = link.Value("TableName");
    params.KeyField = link.Value("KeyField");
    params.SearchField = link.Value("SearchField");
    params.SearchValue = link.Value("SearchValue");
    params.Caption = link.Value("Caption");
    params.Width = sizeOf(link, "Width");
    params.Height = sizeOf(link, "Height");
    params.Insert = tarvix::text::sameText(link.Value("Action"), "Insert");
    // Deleting is allowed unless the link refuses it, while Insert above is off unless the link
    // asks for it.
    params.CanDelete = !tarvix::text::sameText(link.Value("CanDel"), "Reject");
    return params;
}

std::string DictInputQuery(const TDictInputParams& Params)
{
    // The condition 1=0 matches no row but still delivers the columns, which the dialog needs to
    // build its editors.
    if (Params.SearchField.empty())
        return "select * from " + Params.TableName + " where 1=0";
    return "select * from " + Params.TableName + " where " + Params.SearchField + "= "
        + tarvix::text::quoted(Params.SearchValue);
}

bool IsLinkTableName(const std::string& Name)
{
    return tarvix::text::isTableName(Name);
}

bool IsLinkFieldName(const std::string& Name)
{
    // A dot would let an owner prefix through, which is fine for a table but not for a field.
    return Name.find('.') == std::string::npos && tarvix::text::isTableName(Name);
}

std::string CheckTableName(const std::string& TableName)
{
    return IsLinkTableName(TableName) ? std::string() : "无效的表名：" + TableName;
}

std::string CheckInputNames(const TDictInputParams& Params)
{
    if (std::string message = CheckTableName(Params.TableName); !message.empty())
        return message;
    // Both field names are optional, so an empty one passes; the first bad one ends the check.
    for (const std::string* field : {&Params.KeyField, &Params.SearchField})
        if (!field->empty() && !IsLinkFieldName(*field))
            return "无效的字段名：" + *field;
    return {};
}
