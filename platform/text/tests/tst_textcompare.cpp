#include "platform/text/textcompare.h"

#include <gtest/gtest.h>

using namespace tarvix::text;

namespace {
int sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

TEST(TextCompare, GbkOrderPutsCommonCharactersInPinyinOrder)
{
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"阿", "北", -1},      // a before bei, though U+963F sorts after U+5317
        {"北京", "上海", -1},  // bei before shang
        {"张三", "李四", 1},   // zhang after li
        {"雨", "阻", -1},      // yu before zu: same first UTF-8 byte, parting inside the character
        {"客户雨", "客户阻", -1},
        {"客户A", "客户B", -1},
        {"客户", "客户一", -1}, // a prefix first
        {"A", "阿", -1},       // ASCII before any Chinese character
        {"Zz", "a", -1},       // case kept: byte order
        {"abc", "abc", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sign(compareGbk(c.a, c.b)), c.order);
        EXPECT_EQ(sign(compareGbk(c.b, c.a)), -c.order);
    }
}

TEST(TextCompare, GbkTextOrderFoldsAsciiLettersOnly)
{
    EXPECT_EQ(compareGbkText("abc", "ABC"), 0);
    EXPECT_LT(compareGbkText("a", "Zz"), 0);
    EXPECT_LT(compareGbkText("x阿", "X北"), 0);
    EXPECT_NE(compareGbkText("北", "北b"), 0);
}
