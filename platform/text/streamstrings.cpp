/*
 * Keeps integers and strings in a byte buffer whose single position moves with every read and
 * write. Strings are converted to GB18030 on the way out and back on the way in, each behind its
 * byte length, so data has to be loaded in the order it was saved. The load functions remember
 * where they started and seek back there on a StreamError.
 */
#include "platform/text/streamstrings.h"

#include "platform/text/encoding.h"

#include <cstring>
#include <limits>

namespace tarvix::text {

void ByteStream::seek(std::size_t position)
{
    // A position equal to the size is allowed: it is the end, where the next write appends.
    if (position > bytes_.size())
        throw StreamError(
            "stream position " + std::to_string(position) + " beyond its size " + std::to_string(bytes_.size()));
    position_ = position;
}

void ByteStream::write(const void* data, std::size_t count)
{
    // Grows just by what runs over the end: at position 8 of 10 bytes, writing 4 overwrites two
    // and extends the buffer to 12.
    if (position_ + count > bytes_.size())
        bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
}

void ByteStream::read(void* data, std::size_t count)
{
    if (count > remaining())
        throw StreamError(
            "stream ends early: " + std::to_string(count) + " bytes wanted, " + std::to_string(remaining()) + " left");
    std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
}

void ByteStream::writeByte(std::uint8_t value)
{
    write(&value, 1);
}

std::uint8_t ByteStream::readByte()
{
    std::uint8_t value = 0;
    read(&value, 1);
    return value;
}

void ByteStream::writeInt32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    // Shifts fix the byte order whatever the machine's own is: 258 is stored as 02 01 00 00.
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
        static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    write(b, 4);
}

std::int32_t ByteStream::readInt32()
{
    unsigned char b[4];
    read(b, 4);
    // Widened to unsigned before shifting, as a high byte of 128 or more shifted by 24 would not
    // fit an int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8)
        | (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

namespace {

// After a refused length the position stays behind that length; the callers do the seeking back.
std::string readString(ByteStream& stream)
{
    const std::int32_t length = stream.readInt32();
    if (length < 0)
        throw StreamError("negative string length " + std::to_string(length) + " in stream");
    // A damaged length must fail before it becomes an allocation of up to 2 GB.
    if (static_cast<std::size_t>(length) > stream.remaining())
        throw StreamError("string length " + std::to_string(length) + " larger than the stream holds");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    stream.read(bytes.data(), bytes.size());
    return fromGb18030(bytes);
}

} // namespace

void saveStringToStream(ByteStream& stream, std::string_view text)
{
    // Converted first because the length counts GB18030 bytes: a common Chinese character takes 3
    // bytes in UTF-8 but 2 here.
    const std::string bytes = toGb18030(text);
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw StreamError("string too long for a stream");
    stream.writeInt32(static_cast<std::int32_t>(bytes.size()));
    stream.write(bytes.data(), bytes.size());
}

std::string loadStringFromStream(ByteStream& stream)
{
    const std::size_t start = stream.position();
    try {
        return readString(stream);
    } catch (const StreamError&) {
        stream.seek(start);
        throw;
    }
}

std::string peekStringFromStream(ByteStream& stream)
{
    const std::size_t start = stream.position();
    std::string s = loadStringFromStream(stream);
    // Reached after a successful read; on a StreamError loadStringFromStream has already gone
    // back.
    stream.seek(start);
    return s;
}

void saveStringsToStream(ByteStream& stream, const StringList& strings)
{
    if (strings.count() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw StreamError("string list too long for a stream");
    stream.writeInt32(static_cast<std::int32_t>(strings.count()));
    for (std::size_t i = 0; i < strings.count(); ++i)
        saveStringToStream(stream, strings[i]);
}

void loadStringsFromStream(ByteStream& stream, StringList& strings)
{
    const std::size_t start = stream.position();
    try {
        const std::int32_t count = stream.readInt32();
        if (count < 0)
            throw StreamError("negative string count " + std::to_string(count) + " in stream");
        // Every string needs at least its length, so a larger count cannot be right.
        if (static_cast<std::size_t>(count) > stream.remaining() / 4)
            throw StreamError("string count " + std::to_string(count) + " larger than the stream holds");
        // Collected in a separate list first, so a StreamError in the third of five strings leaves
        // the target untouched.
        StringList read;
        for (std::int32_t i = 0; i < count; ++i)
            read.add(readString(stream));
        strings.clear();
        // Goes through add(), so a sorted target puts the strings in its own order and applies its
        // duplicates setting.
        for (std::size_t i = 0; i < read.count(); ++i)
            strings.add(read[i]);
    } catch (const StreamError&) {
        stream.seek(start);
        throw;
    }
}

} // namespace tarvix::text
