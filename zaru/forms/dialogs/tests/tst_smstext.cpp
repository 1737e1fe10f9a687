// The counts and input checks of a short message.

#include "zaru/forms/dialogs/smstext.h"

#include <gtest/gtest.h>

namespace {

TEST(SmsText, CountsHalfAndFullWidthAlike)
{
    // Two half-width letters, two Chinese characters, one full-width comma: five characters; the
    // byte count of GB18030 (2 + 4 + 2 = 8 bytes) is (8 + 1) div 2.
    EXPECT_EQ(TSmsText::CharCount("ab中文，"), 5);
    EXPECT_EQ(TSmsText::ByteCount("ab中文，"), 4);
    EXPECT_EQ(TSmsText::ByteCount("abc"), 2);
    EXPECT_EQ(TSmsText::CharCount(""), 0);
    EXPECT_EQ(TSmsText::ByteCount(""), 0);
}

TEST(SmsText, LimitFromTheOption)
{
    const std::pair<const char*, int> cases[]
        = {{"70", 70}, {" 140 ", 140}, {"", 500}, {"abc", 500}, {"0", 500}, {"-5", 500}, {"99999999999", 500}};
    for (const auto& [option, limit] : cases)
        EXPECT_EQ(TSmsText::Limit(option), limit) << option;
}

TEST(SmsText, InputErrorsInOrder)
{
    const std::string seventy(70, 'x');
    EXPECT_EQ(TSmsText::InputError(seventy, 70, true), "");
    EXPECT_EQ(TSmsText::InputError(seventy + "中", 70, true), "字数超过上限：70");
    EXPECT_EQ(TSmsText::InputError("  \n", 70, true), "未输入发送内容！");
    EXPECT_EQ(TSmsText::InputError("你好", 70, false), "未选择发送对象！");
    // Characters count, not bytes: seventy Chinese characters still pass.
    std::string wide;
    for (int i = 0; i < 70; ++i)
        wide += "中";
    EXPECT_EQ(TSmsText::InputError(wide, 70, true), "");
}

} // namespace
