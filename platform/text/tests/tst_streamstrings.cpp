/*
 * Writes strings and string lists to a ByteStream and reads them back, checking the exact bytes. A
 * string is a four-byte length, low byte first, followed by its GB18030 bytes; a list is a count
 * in the same form followed by its strings. Reads and writes share one position, so a test that
 * writes and then reads the same stream must seek back first.
 */
#include "platform/text/streamstrings.h"

#include <gtest/gtest.h>

using namespace tarvix::text;
using namespace std::string_literals;

TEST(StreamStrings, Layout)
{
    // The length counts GB18030 bytes, not characters or UTF-8 bytes: two Chinese characters, six
    // bytes in UTF-8, are stored with length 4.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", "\0\0\0\0"s},
        {"ab", "\x02\0\0\0ab"s},
        {"客户", "\x04\0\0\0\xBF\xCD\xBB\xA7"s},
        {"𠀀", "\x04\0\0\0\x95\x32\x82\x36"s},
    };
    for (const auto& c : cases) {
        ByteStream out;
        saveStringToStream(out, c.text);
        EXPECT_EQ(out.bytes(), c.bytes) << c.text;
        ByteStream in(c.bytes);
        EXPECT_EQ(loadStringFromStream(in), c.text);
        EXPECT_EQ(in.remaining(), 0u);
    }

    ByteStream big;
    saveStringToStream(big, std::string(300, 'x'));
    // 300 is 1 * 256 + 44, so the low byte 2C comes first and 01 second.
    EXPECT_EQ(big.bytes().substr(0, 4), "\x2C\x01\0\0"s);

    StringList list {"Name", "", "名称"};
    ByteStream s;
    saveStringsToStream(s, list);
    EXPECT_EQ(s.bytes(), "\x03\0\0\0"s + "\x04\0\0\0Name"s + "\0\0\0\0"s + "\x04\0\0\0\xC3\xFB\xB3\xC6"s);
}

TEST(StreamStrings, PeekAndSequentialReads)
{
    ByteStream s;
    saveStringToStream(s, "first");
    saveStringsToStream(s, StringList {"a", "b"});
    saveStringToStream(s, "last");
    s.seek(0);
    EXPECT_EQ(peekStringFromStream(s), "first");
    EXPECT_EQ(peekStringFromStream(s), "first");
    EXPECT_EQ(s.position(), 0u);
    EXPECT_EQ(loadStringFromStream(s), "first");
    StringList target {"old"};
    // Loading replaces the old lines and leaves the position at the string that follows the list.
    loadStringsFromStream(s, target);
    EXPECT_EQ(target.strings(), (std::vector<std::string> {"a", "b"}));
    EXPECT_EQ(loadStringFromStream(s), "last");
}

TEST(StreamStrings, DamagedStreamsFailWithoutConsuming)
{
    const struct {
        const char* what;
        std::string bytes;
    } strings[] = {
        {"length beyond the end", "\x0A\0\0\0abc"s},
        {"huge length", "\xFF\xFF\xFF\x7F"s},
        {"negative length", "\xFF\xFF\xFF\xFF"s},
        {"length cut short", "\x01\0"s},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(c.what);
        ByteStream s(c.bytes);
        EXPECT_THROW(loadStringFromStream(s), StreamError);
        EXPECT_THROW(peekStringFromStream(s), StreamError);
        // The length may have been read before the error is found, so a failed read has to put the
        // position back.
        EXPECT_EQ(s.position(), 0u);
    }

    const struct {
        const char* what;
        std::string bytes;
    } lists[] = {
        {"count larger than the stream", "\x02\0\0\0\x01\0\0\0a"s},
        {"huge count", "\xFF\xFF\xFF\x7F"s},
        {"negative count", "\xFE\xFF\xFF\xFF"s},
        {"damaged second string", "\x02\0\0\0\x01\0\0\0a\x09\0\0\0b"s},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.what);
        ByteStream s(c.bytes);
        StringList target {"kept"};
        EXPECT_THROW(loadStringsFromStream(s, target), StreamError);
        EXPECT_EQ(s.position(), 0u);
        // In the last case the first string is sound and the second is not; even then the target
        // keeps its old line, so nothing may be stored before the whole list has been read.
        EXPECT_EQ(target.strings(), std::vector<std::string> {"kept"});
    }
}

TEST(StreamStrings, WritesOverwriteAtThePosition)
{
    ByteStream s("\x01\0\0\0xyz"s);
    s.seek(4);
    s.write("AB", 2);
    EXPECT_EQ(s.bytes(), "\x01\0\0\0ABz"s);
    s.seek(0);
    // -2 in two's complement is FFFFFFFE, stored low byte first.
    s.writeInt32(-2);
    EXPECT_EQ(s.bytes().substr(0, 4), "\xFE\xFF\xFF\xFF"s);
    // The stream holds seven bytes, so 8 lies beyond its end.
    EXPECT_THROW(s.seek(8), StreamError);
}
