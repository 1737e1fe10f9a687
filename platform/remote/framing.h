#pragma once

// The body framing of our own encoding: one header byte, then the payload as it is (0x10) or
// its 4-byte big-endian length and a zlib stream that inflates to exactly that length (0x11).
// Streams are made and read with Intel's deflate (ISA-L), which any zlib reads and writes for.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remote/limits.h"

namespace tarvix::remote {

inline constexpr std::uint8_t kPlainHeader = 0x10;
inline constexpr std::uint8_t kDeflatedHeader = 0x11;
// Payloads from this size up are sent compressed.
inline constexpr std::size_t kCompressFrom = 1024;

// Never: for a peer on the same machine, to which the bytes cost less to send than to compress
// and inflate again.
enum class Compression { FromThreshold, Never };

// Collects a payload and frames it, compressing as it goes once the payload is large, so a
// big reply is never held uncompressed in full.
class FrameWriter {
public:
    explicit FrameWriter(Compression compression = Compression::FromThreshold);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    void write(const char* data, std::size_t size);
    std::string finish();

    struct Deflater;

private:
    void deflateStage(bool last);
    void deflateInput(const char* data, std::size_t size, bool last);

    Compression compression_;
    std::string stage_;
    std::string out_;
    std::size_t total_ = 0;
    std::unique_ptr<Deflater> deflater_; // once compressing
    std::unique_ptr<std::uint8_t[]> room_; // where the compressed bytes come out
    std::size_t roomSize_ = 0;
};

// The payload of a body; a compressed one is inflated into storage. Throws DecodeError.
std::string_view openFrame(std::string_view body, std::string& storage, const DecodeLimits& limits);

} // namespace tarvix::remote
