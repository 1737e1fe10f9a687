/*
 * Supplies the dictionary editor's rules as plain functions that keep no state. The visibility
 * query orders its rows by caption, and GroupDictionaries relies on such an order, because it
 * compares a caption's group only with the last group made.
 */
#include "plugins/dictionary/dicteditorlogic.h"

#include "platform/text/sqlquote.h"

namespace {

// The first Count characters of a UTF-8 text.
std::string firstCharacters(const std::string& Text, std::size_t Count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; at < Text.size() && n < Count; ++n) {
        // Steps over the lead byte, then over its continuation bytes (10xxxxxx), so no character
        // is cut: two characters of "客户A" end at byte 6.
        ++at;
        while (at < Text.size() && (static_cast<unsigned char>(Text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return Text.substr(0, at);
}

} // namespace

std::string DictionaryVisibilitySQL(const std::string& UserName, const std::string& Roles)
{
    using tarvix::text::quoted;
    // Commas around both name and list make whole names match: ",li," is found in ",wang,li," but
    // not in ",lily,".
    return " select vDictTableName,vDictTableCaption from Dic_DictEditor  WHERE (bShare=1 or charindex("
        + quoted("," + UserName + ",") + ",','+vAllowedUsers +',')>0  or dbo.intersectstr(vAllowedGroups,"
        + quoted(Roles) + " )>0) ORDER BY vDictTableCaption ";
}

std::string DictionaryName(const std::string& Caption)
{
    const std::size_t slash = Caption.find('\\');
    return firstCharacters(slash == std::string::npos ? Caption : Caption.substr(slash + 1), 200);
}

std::vector<TDictTreeGroup> GroupDictionaries(const std::vector<std::string>& Captions)
{
    std::vector<TDictTreeGroup> groups;
    for (const std::string& caption : Captions) {
        const std::size_t slash = caption.find('\\');
        const std::string group = slash == std::string::npos ? std::string() : caption.substr(0, slash);
        // "A\x", "A\y", "B" give group A with two items, then an unnamed group holding B.
        if (groups.empty() || groups.back().Group != group)
            groups.push_back({group, {}});
        groups.back().Items.push_back({caption, DictionaryName(caption)});
    }
    return groups;
}

TFrameButtons FrameButtons(TFrameMode Mode, bool HasRecord, bool HasKey)
{
    TFrameButtons buttons;
    if (Mode == TFrameMode::Browse) {
        buttons.New = true;
        buttons.Edit = HasRecord;
        buttons.Copy = HasRecord;
        buttons.Delete = HasRecord && HasKey;
        buttons.Grid = true;
    } else {
        // Without a key only cancelling is left.
        buttons.Save = HasKey;
        buttons.Cancel = true;
        buttons.Pairs = true;
    }
    return buttons;
}
