#include "platform/text/textcompare.h"

#include "platform/text/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        {"阿", "北", -1}, // a before bei, though U+963F sorts after U+5317
        {"北京", "上海", -1}, // bei before shang
        {"张三", "李四", 1}, // zhang after li
        {"雨", "阻", -1}, // yu before zu: same first UTF-8 byte, parting inside the character
        {"客户雨", "客户阻", -1},
        {"客户A", "客户B", -1},
        {"客户", "客户一", -1}, // a prefix first
        {"A", "阿", -1}, // ASCII before any Chinese character
        {"Zz", "a", -1}, // case kept: byte order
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

// The order is decided by the characters where two texts part; it must be the order of the
// texts' whole GB18030 bytes, for characters all over Unicode.
TEST(TextCompare, GbkOrderIsTheOrderOfTheConvertedBytes)
{
    auto utf8 = [](char32_t c) {
        std::string s;
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | c >> 18);
            s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        return s;
    };
    std::vector<std::string> texts;
    // Every 97th code point from U+0080 (GBK's two-byte and GB18030's four-byte codes, private
    // use, the euro sign), a few beyond U+FFFF, each behind a shared prefix.
    for (char32_t c = 0x80; c < 0x110000; c += (c < 0x10000 ? 97 : 40009))
        if (c < 0xD800 || c > 0xDFFF)
            texts.push_back("客户" + utf8(c) + "x");
    texts.push_back("客户€");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& a = texts[i];
        const std::string& b = texts[(i * 7919 + 13) % texts.size()];
        SCOPED_TRACE(a + " / " + b);
        EXPECT_EQ(sign(compareGbk(a, b)), sign(compareStr(toGb18030(a), toGb18030(b))));
    }
}

// Bad UTF-8 converts to one replacement mark, but texts that differ never compare equal, and the
// order stays antisymmetric, as a sort and a unique index need.
TEST(TextCompare, BadUtf8StillOrdersDifferentTextsApart)
{
    const char* const texts[] = {"\xFF", "\xFE", "a\xC3", "a\xC3\x28", "北\x80", "北\x81", "北"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            SCOPED_TRACE(std::string(a) + " / " + b);
            EXPECT_EQ(compareGbkText(a, b) == 0, std::string_view(a) == b);
            EXPECT_EQ(sign(compareGbkText(a, b)), -sign(compareGbkText(b, a)));
        }
    }
}
