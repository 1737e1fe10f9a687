// The bookmark stream: what the editor writes, the older versions it still reads, raw bookmarks,
// the condition text made of a stream, and damaged streams.

#include "platform/text/streamstrings.h"
#include "zaru/forms/search/bookmarkstream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using tarvix::text::ByteStream;
using tarvix::text::StreamError;

namespace {

// Pins the byte layout of a bookmark stream from both sides. Save and SaveSQLToStream write
// streams that Load and LoadSQLFromStream must read back, while handMade builds headers of older
// versions and broken ones that Save would not produce. The four tests share these two conditions,
// one with multi-byte text, so that string lengths in bytes are exercised too.
const std::vector<TBookmarkCondition> kTwo {
    {"vTopic like '%拜访%'", "主题", "主题 模糊查询 拜访"}, {"iNo> 5", "编号", "编号 大于 5"}};

// A stream made by hand: the header bytes, then the conditions as the stream stores them.
ByteStream handMade(
    const std::vector<std::uint8_t>& header, std::int32_t count, const std::vector<TBookmarkCondition>& conditions)
{
    // The count is passed apart from the conditions, so a stream can claim more entries than it
    // holds.
    ByteStream stream;
    stream.write(header.data(), header.size());
    stream.writeInt32(count);
    for (const TBookmarkCondition& c : conditions) {
        tarvix::text::saveStringToStream(stream, c.SQL);
        tarvix::text::saveStringToStream(stream, c.Caption);
        tarvix::text::saveStringToStream(stream, c.Display);
    }
    return stream;
}

} // namespace

TEST(BookmarkStream, RoundTripKeepsJoinAndConditions)
{
    for (bool joinAnd : {true, false}) {
        ByteStream stream;
        TBookmarkStream::Save(stream, joinAnd, kTwo);
        // The length 2 is needed because the literal holds a zero byte, where a plain C string
        // would end. Version 3, raw flag 0, then the join flag.
        EXPECT_EQ(stream.bytes().substr(0, 3), std::string("\x03\x00", 2) + char(joinAnd ? 1 : 0));
        const TBookmark loaded = TBookmarkStream::Load(stream);
        EXPECT_FALSE(loaded.Raw);
        EXPECT_EQ(loaded.JoinAnd, joinAnd);
        EXPECT_EQ(loaded.Conditions, kTwo);
    }
}

TEST(BookmarkStream, OlderVersionsJoinWithAnd)
{
    // Version 1 has only the version byte and version 2 adds the raw flag. Neither stores a join,
    // so Load has to fall back to And.
    ByteStream v1 = handMade({1}, 2, kTwo);
    ByteStream v2 = handMade({2, 0}, 2, kTwo);
    for (ByteStream* stream : {&v1, &v2}) {
        const TBookmark loaded = TBookmarkStream::Load(*stream);
        EXPECT_TRUE(loaded.JoinAnd);
        EXPECT_FALSE(loaded.Raw);
        EXPECT_EQ(loaded.Conditions, kTwo);
    }
    // A version-1 stream has no raw flag: its second byte is part of the count.
    ByteStream v1Raw = handMade({1}, 0, {});
    EXPECT_FALSE(TBookmarkStream::Load(v1Raw).Raw);
}

TEST(BookmarkStream, ConditionTextOfAStream)
{
    // Starts as true so that the first check proves the call sets it.
    bool raw = true;
    ByteStream orStream;
    TBookmarkStream::Save(orStream, false, kTwo);
    EXPECT_EQ(TBookmarkStream::LoadSQLFromStream(orStream, raw), " and (vTopic like '%拜访%' OR iNo> 5 )");
    EXPECT_FALSE(raw);
    ByteStream andStream;
    TBookmarkStream::Save(andStream, true, kTwo);
    EXPECT_EQ(TBookmarkStream::LoadSQLFromStream(andStream, raw), " and (vTopic like '%拜访%' And iNo> 5 )");
    ByteStream none;
    TBookmarkStream::Save(none, false, {});
    // No conditions must give no text at all, as " and ()" would break the SQL it is added to.
    EXPECT_EQ(TBookmarkStream::LoadSQLFromStream(none, raw), "");

    ByteStream rawStream;
    TBookmarkStream::SaveSQLToStream(rawStream, "vSeller='[%用户代码%]'");
    EXPECT_EQ(rawStream.bytes().substr(0, 3), "\x03\x01\x01");
    // Raw text comes back as it was saved, without the " and (" wrapping and with its placeholder
    // still in place.
    EXPECT_EQ(TBookmarkStream::LoadSQLFromStream(rawStream, raw), "vSeller='[%用户代码%]'");
    EXPECT_TRUE(raw);
    const TBookmark loaded = TBookmarkStream::Load(rawStream);
    EXPECT_TRUE(loaded.Raw);
    EXPECT_TRUE(loaded.Conditions.empty());
}

TEST(BookmarkStream, DamagedStreamsRaiseTheStreamError)
{
    ByteStream truncated;
    TBookmarkStream::Save(truncated, true, kTwo);
    // Cuts into the last string, whose stored length now promises three bytes more than are left.
    truncated = ByteStream(truncated.bytes().substr(0, truncated.size() - 3));
    ByteStream huge = handMade({3, 0, 1}, 0x7fffffff, {});
    ByteStream negative = handMade({3, 0, 1}, -1, {});
    ByteStream empty;
    // One condition is announced, then a string length of 0x7fffffff with no text behind it: 3
    // header bytes, 4 of count and 4 of length make 11.
    ByteStream badLength(std::string("\x03\x00\x01\x01\x00\x00\x00\xff\xff\xff\x7f", 11));
    for (ByteStream* stream : {&truncated, &huge, &negative, &empty, &badLength})
        EXPECT_THROW(TBookmarkStream::Load(*stream), StreamError);
}
