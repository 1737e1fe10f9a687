/*
 * Static helpers that measure a short message and judge it before sending; InputError uses the
 * character count, not the byte count.
 */
#include "zaru/forms/dialogs/smstext.h"

#include "platform/text/encoding.h"
#include "platform/text/numbertext.h"
#include "platform/text/trim.h"

std::int32_t TSmsText::CharCount(const std::string& Text)
{
    std::int32_t count = 0;
    // A UTF-8 continuation byte has the form 10xxxxxx, so only lead bytes count: "中" is three
    // bytes but one character.
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::int32_t TSmsText::ByteCount(const std::string& Text)
{
    const auto bytes = static_cast<std::int32_t>(tarvix::text::utf8ToGb18030(Text).text.size());
    return (bytes + 1) / 2;
}

std::int32_t TSmsText::Limit(const std::string& Option)
{
    const std::optional<std::int64_t> value = tarvix::text::tryParseInteger(tarvix::text::trimmed(Option));
    // The range test comes before the cast, so 99999999999 gives the default instead of a wrapped
    // number.
    return value && *value > 0 && *value <= INT32_MAX ? static_cast<std::int32_t>(*value) : kDefaultLimit;
}

std::string TSmsText::InputError(const std::string& Text, std::int32_t Limit, bool AnyTarget)
{
    if (tarvix::text::trimmed(Text).empty())
        return "未输入发送内容！";
    if (CharCount(Text) > Limit)
        return "字数超过上限：" + std::to_string(Limit);
    if (!AnyTarget)
        return "未选择发送对象！";
    return {};
}
