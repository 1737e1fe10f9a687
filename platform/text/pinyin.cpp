#include "platform/text/pinyin.h"

#include "platform/text/encoding.h"

#include <array>
#include <cstdint>

namespace tarvix::text {

namespace {

struct Boundary {
    std::uint16_t code; // GBK bytes, first byte high
    char letter;
};

// The first character of each initial in GBK order: 啊 芭 擦 搭 蛾 发 噶 哈 击 喀 拉 妈 拿 哦 啪
// 期 然 撒 塌 挖 昔 压 匝.
constexpr std::array<Boundary, 23> kBoundaries {{
    {0xB0A1, 'A'},
    {0xB0C5, 'B'},
    {0xB2C1, 'C'},
    {0xB4EE, 'D'},
    {0xB6EA, 'E'},
    {0xB7A2, 'F'},
    {0xB8C1, 'G'},
    {0xB9FE, 'H'},
    {0xBBF7, 'J'},
    {0xBFA6, 'K'},
    {0xC0AD, 'L'},
    {0xC2E8, 'M'},
    {0xC4C3, 'N'},
    {0xC5B6, 'O'},
    {0xC5BE, 'P'},
    {0xC6DA, 'Q'},
    {0xC8BB, 'R'},
    {0xC8F6, 'S'},
    {0xCBFA, 'T'},
    {0xCDDA, 'W'},
    {0xCEF4, 'X'},
    {0xD1B9, 'Y'},
    {0xD4D1, 'Z'},
}};

char initialOf(std::uint16_t code)
{
    char letter = 0;
    for (const Boundary& b : kBoundaries) {
        if (code < b.code)
            break;
        letter = b.letter;
    }
    return letter;
}

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string strToPY(std::string_view utf8)
{
    // Invalid UTF-8 arrives as U+FFFD, which has no GBK code and so gives nothing.
    const std::string gbk = toGb18030(utf8);
    std::string initials;
    for (std::size_t i = 0; i < gbk.size();) {
        const auto first = static_cast<unsigned char>(gbk[i]);
        if (first < 0x81) {
            const char c = upperAscii(static_cast<char>(first));
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                initials += c;
            ++i;
            continue;
        }
        if (i + 1 >= gbk.size())
            break;
        const auto second = static_cast<unsigned char>(gbk[i + 1]);
        if (second >= 0x30 && second <= 0x39) { // four-byte GB18030: no GBK character
            i += 4;
            continue;
        }
        if (const char letter = initialOf(static_cast<std::uint16_t>(first << 8 | second)))
            initials += letter;
        i += 2;
    }
    return initials;
}

} // namespace tarvix::text
