#pragma once

#include "platform/text/stringlist.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvix::text {

// Reading past the end of a stream, or a length that cannot be right.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A growable byte buffer with a position, as the platform's memory stream: writes overwrite or
// extend at the position, reads consume from it.
class ByteStream {
public:
    ByteStream() = default;
    explicit ByteStream(std::string bytes)
        : bytes_(std::move(bytes))
    { }

    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t position() const { return position_; }
    void seek(std::size_t position); // throws StreamError beyond the end
    std::size_t remaining() const { return bytes_.size() - position_; }

    void write(const void* data, std::size_t count);
    // Reads exactly `count` bytes or throws StreamError without moving.
    void read(void* data, std::size_t count);

    void writeByte(std::uint8_t value);
    std::uint8_t readByte();
    void writeInt32(std::int32_t value); // little-endian
    std::int32_t readInt32();

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Strings on a stream: a 32-bit little-endian length in bytes, then the text in GB18030 without
// terminator. A list is a 32-bit count followed by its strings. Text is UTF-8 in memory.
// A read that would run past the end, or meets a negative length, throws StreamError and leaves
// the position (and the target list) as they were.
void saveStringToStream(ByteStream& stream, std::string_view text);
std::string loadStringFromStream(ByteStream& stream);
// Reads the next string and goes back to where its length began.
std::string peekStringFromStream(ByteStream& stream);
void saveStringsToStream(ByteStream& stream, const StringList& strings);
// Clears `strings` and adds the strings read (objects are not stored).
void loadStringsFromStream(ByteStream& stream, StringList& strings);

} // namespace tarvix::text
