/*
 * Writes and reads the bytes of a saved search and turns them back into condition text. Save and
 * SaveSQLToStream produce the two forms, a condition list and one raw SQL text; Load tells them
 * apart by the header bytes and also accepts the shorter headers of versions 1 and 2.
 * LoadSQLFromStream builds on Load, so both readers apply the same checks.
 */
#include "zaru/forms/search/bookmarkstream.h"

#include "platform/text/streamstrings.h"

#include <cstdint>

using tarvix::text::loadStringFromStream;
using tarvix::text::saveStringToStream;
using tarvix::text::StreamError;

void TBookmarkStream::Save(TStream& Stream, bool JoinAnd, const std::vector<TBookmarkCondition>& Conditions)
{
    Stream.writeByte(3);
    Stream.writeByte(0);
    Stream.writeByte(JoinAnd ? 1 : 0);
    Stream.writeInt32(static_cast<std::int32_t>(Conditions.size()));
    for (const TBookmarkCondition& condition : Conditions) {
        saveStringToStream(Stream, condition.SQL);
        saveStringToStream(Stream, condition.Caption);
        saveStringToStream(Stream, condition.Display);
    }
}

TBookmark TBookmarkStream::Load(TStream& Stream)
{
    // Reading starts at byte 0, whereas the writers start at the current position, so a bookmark
    // must be written at the start of its stream.
    Stream.seek(0);
    TBookmark bookmark;
    const std::uint8_t version = Stream.readByte();
    // The version test comes first because a version 1 stream has no flag byte; reading one would
    // swallow the first byte of the count.
    const bool rawFlag = version > 1 && Stream.readByte() != 0;
    if (version > 2)
        bookmark.JoinAnd = Stream.readByte() == 1;
    if (version != 1 && rawFlag) {
        bookmark.Raw = true;
        bookmark.RawSQL = loadStringFromStream(Stream);
        return bookmark;
    }
    // Checked before reserve, so a damaged count cannot request a huge block. With 30 bytes left,
    // 30 / 12 allows at most 2 conditions.
    const std::int32_t count = Stream.readInt32();
    // Every condition takes at least its three lengths.
    if (count < 0 || static_cast<std::size_t>(count) > Stream.remaining() / 12)
        throw StreamError("condition count " + std::to_string(count) + " does not fit the stream");
    bookmark.Conditions.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        TBookmarkCondition condition;
        condition.SQL = loadStringFromStream(Stream);
        condition.Caption = loadStringFromStream(Stream);
        condition.Display = loadStringFromStream(Stream);
        bookmark.Conditions.push_back(std::move(condition));
    }
    return bookmark;
}

void TBookmarkStream::SaveSQLToStream(TStream& Stream, const std::string& SQL)
{
    Stream.writeByte(3);
    Stream.writeByte(1);
    // The join byte means nothing for raw SQL, but Load reads it in every version 3 stream before
    // the text.
    Stream.writeByte(1);
    saveStringToStream(Stream, SQL);
}

std::string TBookmarkStream::LoadSQLFromStream(TStream& Stream, bool& IsRaw)
{
    const TBookmark bookmark = Load(Stream);
    IsRaw = bookmark.Raw;
    if (bookmark.Raw)
        return bookmark.RawSQL;
    // Conditions a=1 and b=2 joined with OR give " and (a=1 OR b=2 )", ready to append to an
    // existing where clause.
    std::string sql;
    for (std::size_t i = 0; i < bookmark.Conditions.size(); ++i)
        sql += (i == 0 ? " and (" : bookmark.JoinAnd ? " And " : " OR ") + bookmark.Conditions[i].SQL;
    if (!sql.empty())
        sql += " )";
    return sql;
}
