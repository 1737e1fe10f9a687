#include "platform/text/pinyin.h"

#include <gtest/gtest.h>

using tarvix::text::strToPY;

TEST(Pinyin, InitialsByGbkBoundaries)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"北京市", "BJS"}, {"a-b 中文 1", "ABZW1"}, {"", ""}, {"abcXYZ09", "ABCXYZ09"},
        // every boundary character gives its own letter
        {"啊芭擦搭蛾发噶哈击喀拉妈拿哦啪期然撒塌挖昔压匝", "ABCDEFGHJKLMNOPQRSTWXYZ"},
        // the character just before a boundary still belongs to the previous letter
        {"簿", "B"}, // B2BE, just below 擦
        {"蜡", "L"}, // C0AF, after 拉
        {"，。！＄", ""}, // full-width symbols lie before 啊
        {"😀", ""}, // outside GBK
        {"亍", "Z"}, // D8A1: second-level characters lie after 匝
        {"\xff"
         "A",
            "A"}, // invalid UTF-8 byte skipped
        {"北\xe4", "B"}, // a lead byte with nothing after it
    };
    for (const auto& c : cases)
        EXPECT_EQ(strToPY(c.text), c.expected) << c.text;
}
