#include "platform/text/textcompare.h"

#include "platform/text/encoding.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvix::text {

namespace {

unsigned char fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

template <typename Map> int compareWith(std::string_view a, std::string_view b, Map map)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = map(a[i]);
        const unsigned char y = map(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

unsigned char same(char c)
{
    return static_cast<unsigned char>(c);
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// GB18030 bytes of one character, left-aligned in 32 bits. Its two- and four-byte codes never
// begin one another, so comparing two keys compares the bytes the characters convert to.
std::uint32_t packedKey(std::string_view gb)
{
    std::uint32_t key = 0;
    for (std::size_t k = 0; k < 4; ++k)
        key = key << 8 | (k < gb.size() ? static_cast<unsigned char>(gb[k]) : 0u);
    return key;
}

char32_t decode(std::string_view s, std::size_t at, std::size_t length)
{
    static constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(s[at]) & leadMask[length];
    for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (static_cast<unsigned char>(s[at + k]) & 0x3F);
    return c;
}

// Keys of the whole Basic Multilingual Plane, made by one conversion on first use: texts are
// compared far more often than converted, and a database sorts with this on every comparison.
const std::vector<std::uint32_t>& bmpKeys()
{
    static const std::vector<std::uint32_t> keys = [] {
        std::string all;
        all.reserve(3 * 0x10000);
        std::vector<char32_t> order;
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (c < 0x800) {
                all += static_cast<char>(0xC0 | c >> 6);
            } else {
                all += static_cast<char>(0xE0 | c >> 12);
                all += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            }
            all += static_cast<char>(0x80 | (c & 0x3F));
            order.push_back(c);
        }
        std::vector<std::uint32_t> table(0x10000, 0);
        bool clean = false;
        const std::string gb = toGb18030(all, &clean);
        // One character is one byte below 0x80, four bytes when its second byte is a digit,
        // else two.
        std::size_t at = 0, k = 0;
        for (; clean && k < order.size() && at < gb.size(); ++k) {
            std::size_t length = 1;
            if (static_cast<unsigned char>(gb[at]) >= 0x80 && at + 1 < gb.size())
                length = (gb[at + 1] >= '0' && gb[at + 1] <= '9') ? 4 : 2;
            if (at + length > gb.size())
                break;
            table[order[k]] = packedKey(std::string_view(gb).substr(at, length));
            at += length;
        }
        if (!clean || k != order.size() || at != gb.size()) {
            // Not one code per character after all: convert them one at a time.
            std::size_t from = 0;
            for (char32_t c : order) {
                const std::size_t length = c < 0x800 ? 2 : 3;
                table[c] = packedKey(toGb18030(std::string_view(all).substr(from, length)));
                from += length;
            }
        }
        return table;
    }();
    return keys;
}

std::uint32_t characterKey(std::string_view s, std::size_t at, std::size_t length)
{
    const char32_t c = decode(s, at, length);
    if (c < 0x10000)
        return bmpKeys()[c];
    return packedKey(toGb18030(s.substr(at, length)));
}

// ASCII sorts the same in UTF-8 and GBK, and an ASCII character sorts before any other in both,
// so only a difference between two non-ASCII characters needs converting - and then only the
// characters where the texts part, which decide the order.
template <typename Map> int compareAsGbk(std::string_view a, std::string_view b, Map map)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && map(a[i]) == map(b[i]))
        ++i;
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    const unsigned char x = map(a[i]);
    const unsigned char y = map(b[i]);
    if (x < 0x80 || y < 0x80)
        return x < y ? -1 : 1;
    while (i > 0 && isContinuation(a[i]))
        --i;
    const std::size_t la = utf8SequenceLength(a, i);
    const std::size_t lb = utf8SequenceLength(b, i);
    if (la > 0 && lb > 0) {
        const std::uint32_t ka = characterKey(a, i, la);
        const std::uint32_t kb = characterKey(b, i, lb);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    // Bad UTF-8: compare what the rest converts to, and texts that still look alike by their
    // bytes, so different texts never compare equal.
    std::string restA(a.substr(i)), restB(b.substr(i));
    for (char& c : restA)
        c = static_cast<char>(map(c));
    for (char& c : restB)
        c = static_cast<char>(map(c));
    const int converted = compareStr(toGb18030(restA), toGb18030(restB));
    return converted != 0 ? converted : compareStr(restA, restB);
}

} // namespace

int compareText(std::string_view a, std::string_view b)
{
    return compareWith(a, b, fold);
}

bool sameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareText(a, b) == 0;
}

int compareStr(std::string_view a, std::string_view b)
{
    return compareWith(a, b, same);
}

int compareGbk(std::string_view a, std::string_view b)
{
    return compareAsGbk(a, b, same);
}

int compareGbkText(std::string_view a, std::string_view b)
{
    return compareAsGbk(a, b, fold);
}

std::string lowerAscii(std::string_view text)
{
    std::string r(text);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

} // namespace tarvix::text
