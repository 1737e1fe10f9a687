#include "platform/remote/framing.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tarvix::remote {

namespace {
// Intel's deflate at its fastest level: a third of zlib's time for about the same bytes, and
// streams any zlib inflater reads (and that inflate several times faster than zlib's own).
constexpr int kLevel = 1;
constexpr std::size_t kMaxDeclared = 256u << 20;
constexpr std::size_t kStageSize = 256u << 10;
// ISA-L slows down many times over when the room for its output is less than its input.
constexpr std::size_t kLeastRoom = 16u << 10;
constexpr std::size_t kMostRoom = 1u << 20;
constexpr std::size_t kKeepAfter = 1u << 20; // payloads from which the compressor is not kept
constexpr char kTooLarge[] = "数据超过256 MiB，无法传送";
// deflate cannot expand more than about 1032:1, so a declared length beyond that is a lie
// and is not worth allocating for.
constexpr std::size_t kMaxRatio = 1032;
} // namespace

struct FrameWriter::Deflater {
    isal_zstream stream;
    std::unique_ptr<std::uint8_t[]> levelBuffer {new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]};
};

namespace {

using Deflater = FrameWriter::Deflater;

// Compressors and inflaters kept per thread and reset for each body: setting one up (a few
// hundred kilobytes) costs more than compressing a small reply. A reset one gives the bytes a
// fresh one gives. One in use is taken out, so nested users get their own.
template <class State> class StateCache {
public:
    std::unique_ptr<State> take()
    {
        std::unique_ptr<State> state = free_ ? std::move(free_) : std::make_unique<State>();
        reset(*state);
        return state;
    }
    void giveBack(std::unique_ptr<State> state)
    {
        if (!free_)
            free_ = std::move(state);
    }

private:
    static void reset(Deflater& d)
    {
        isal_deflate_init(&d.stream);
        d.stream.level = kLevel;
        d.stream.level_buf = d.levelBuffer.get();
        d.stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
        d.stream.gzip_flag = IGZIP_ZLIB;
        d.stream.flush = NO_FLUSH;
    }
    static void reset(inflate_state& z)
    {
        isal_inflate_init(&z);
        z.crc_flag = ISAL_ZLIB;
    }
    std::unique_ptr<State> free_;
};

thread_local StateCache<Deflater> deflaters;
thread_local StateCache<inflate_state> inflaters;

} // namespace

// The stage grows with what is written: a small body takes no more than it needs.
FrameWriter::FrameWriter(Compression compression)
    : compression_(compression)
{ }

FrameWriter::~FrameWriter()
{
    // Setting one up is nothing beside compressing a large body: a thread that rarely sends
    // one does not keep the memory for it.
    if (deflater_ && total_ < kKeepAfter)
        deflaters.giveBack(std::move(deflater_));
}

void FrameWriter::write(const char* data, std::size_t size)
{
    total_ += size;
    if (total_ > kMaxDeclared)
        throw std::length_error(kTooLarge);
    if (compression_ == Compression::Never) {
        if (out_.empty())
            out_.push_back(static_cast<char>(kPlainHeader));
        out_.append(data, size);
        return;
    }
    if (size < kStageSize) {
        stage_.append(data, size);
        if (stage_.size() >= kStageSize)
            deflateStage(false);
        return;
    }
    // Large enough to be compressed where it is, after what was staged before it.
    deflateStage(false);
    deflateInput(data, size, false);
}

void FrameWriter::deflateStage(bool last)
{
    deflateInput(stage_.data(), stage_.size(), last);
    stage_.clear();
}

void FrameWriter::deflateInput(const char* data, std::size_t size, bool last)
{
    if (!deflater_) {
        deflater_ = deflaters.take();
        out_.assign(5, '\0');
        out_[0] = static_cast<char>(kDeflatedHeader);
    }
    isal_zstream& z = deflater_->stream;
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
    z.avail_in = static_cast<std::uint32_t>(size);
    z.end_of_stream = last ? 1 : 0;
    // Through a buffer of its own, so the body holds only what was produced (no spare room made
    // ahead), with room for more than the input.
    const std::size_t room = std::clamp(2 * size + 1024, kLeastRoom, kMostRoom);
    if (room > roomSize_) {
        room_ = std::make_unique<std::uint8_t[]>(room);
        roomSize_ = room;
    }
    while (true) {
        z.next_out = room_.get();
        z.avail_out = static_cast<std::uint32_t>(roomSize_);
        if (isal_deflate(&z) != COMP_OK)
            throw std::runtime_error("deflate: compression failed");
        out_.append(reinterpret_cast<const char*>(room_.get()), roomSize_ - z.avail_out);
        if (last ? z.internal_state.state == ZSTATE_END : z.avail_in == 0)
            break;
    }
}

std::string FrameWriter::finish()
{
    if (compression_ == Compression::Never) {
        if (out_.empty())
            out_.push_back(static_cast<char>(kPlainHeader));
        return std::move(out_);
    }
    if (!deflater_ && total_ < kCompressFrom) {
        std::string body;
        body.reserve(1 + stage_.size());
        body.push_back(static_cast<char>(kPlainHeader));
        body += stage_;
        return body;
    }
    deflateStage(true);
    const auto n = static_cast<std::uint32_t>(total_);
    out_[1] = static_cast<char>(n >> 24);
    out_[2] = static_cast<char>(n >> 16);
    out_[3] = static_cast<char>(n >> 8);
    out_[4] = static_cast<char>(n);
    return std::move(out_);
}

std::string_view openFrame(std::string_view body, std::string& storage, const DecodeLimits& limits)
{
    if (body.empty())
        throw DecodeError("empty body");
    const auto header = static_cast<std::uint8_t>(body[0]);
    if (header == kPlainHeader)
        return body.substr(1);
    if (header != kDeflatedHeader)
        throw DecodeError("unknown header byte");
    if (body.size() < 5)
        throw DecodeError("truncated length");
    const auto* b = reinterpret_cast<const unsigned char*>(body.data());
    const std::size_t declared
        = (std::size_t {b[1]} << 24) | (std::size_t {b[2]} << 16) | (std::size_t {b[3]} << 8) | b[4];
    if (declared > kMaxDeclared || declared > limits.maxInflated || declared > limits.decodedBudget(body.size()))
        throw DecodeError("declared length over the limit");

    struct Taken {
        std::unique_ptr<inflate_state> state = inflaters.take();
        ~Taken() { inflaters.giveBack(std::move(state)); }
    } taken;
    inflate_state& z = *taken.state;
    z.next_in = const_cast<std::uint8_t*>(b + 5);
    z.avail_in = static_cast<std::uint32_t>(body.size() - 5);
    // Trust the declared length only as far as the body could possibly inflate; one byte of
    // slack shows a stream that runs past it.
    storage.clear();
    storage.resize(std::min(declared, (body.size() - 5) * kMaxRatio + 64) + 1);
    int rc = ISAL_DECOMP_OK;
    while (true) {
        z.next_out = reinterpret_cast<std::uint8_t*>(storage.data() + z.total_out);
        z.avail_out = static_cast<std::uint32_t>(storage.size() - z.total_out);
        rc = isal_inflate(&z);
        if (rc != ISAL_DECOMP_OK || z.block_state == ISAL_BLOCK_FINISH || z.total_out > declared)
            break;
        if (z.avail_out != 0)
            break; // input used up before the stream ended
        storage.resize(std::min(declared + 1, storage.size() * 2));
    }
    const std::size_t produced = z.total_out;
    // Bytes read ahead past the stream's end wait in the bit buffer.
    const bool trailing = z.avail_in != 0 || z.read_in_length >= 8;
    if (rc != ISAL_DECOMP_OK || z.block_state != ISAL_BLOCK_FINISH) {
        if (produced > declared)
            throw DecodeError("inflates past its declared length");
        throw DecodeError("broken or truncated zlib stream");
    }
    if (produced != declared)
        throw DecodeError("inflates to another length than declared");
    if (trailing)
        throw DecodeError("bytes after the zlib stream");
    storage.resize(produced);
    return storage;
}

} // namespace tarvix::remote
