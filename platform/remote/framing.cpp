#include "platform/remote/framing.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace tarvix::remote {

namespace {
// Fast level: the wire is usually a LAN or loopback, where time matters more than bytes.
constexpr int kLevel = Z_BEST_SPEED;
constexpr std::size_t kMaxDeclared = 256u << 20;
constexpr std::size_t kStageSize = 64u << 10;
constexpr std::size_t kKeepAfter = 1u << 20; // payloads from which the compressor is not kept
constexpr char kTooLarge[] = "数据超过256 MiB，无法传送";
// deflate cannot expand more than about 1032:1, so a declared length beyond that is a lie
// and is not worth allocating for.
constexpr std::size_t kMaxRatio = 1032;
} // namespace

namespace {

// zlib streams kept per thread and reset for each body: setting one up (a quarter megabyte for
// deflate, cleared) costs more than compressing a small reply. Reset streams give the bytes
// fresh ones give. A stream in use is taken out, so nested users get their own.
template <class Traits> class StreamCache {
public:
    ~StreamCache()
    {
        if (free_) {
            Traits::end(free_);
            delete free_;
        }
    }
    z_stream* take()
    {
        if (z_stream* z = std::exchange(free_, nullptr)) {
            Traits::reset(z);
            return z;
        }
        auto* z = new z_stream {};
        if (!Traits::init(z)) {
            delete z;
            return nullptr;
        }
        return z;
    }
    void giveBack(z_stream* z)
    {
        if (!free_) {
            free_ = z;
            return;
        }
        Traits::end(z);
        delete z;
    }

private:
    z_stream* free_ = nullptr;
};

struct DeflateTraits {
    static bool init(z_stream* z) { return deflateInit(z, kLevel) == Z_OK; }
    static void reset(z_stream* z) { deflateReset(z); }
    static void end(z_stream* z) { deflateEnd(z); }
};
struct InflateTraits {
    static bool init(z_stream* z) { return inflateInit(z) == Z_OK; }
    static void reset(z_stream* z) { inflateReset(z); }
    static void end(z_stream* z) { inflateEnd(z); }
};

thread_local StreamCache<DeflateTraits> deflaters;
thread_local StreamCache<InflateTraits> inflaters;

} // namespace

FrameWriter::FrameWriter()
{
    stage_.reserve(kStageSize + 256);
}

FrameWriter::~FrameWriter()
{
    if (!z_)
        return;
    auto* z = static_cast<z_stream*>(z_);
    // Setting one up is nothing beside compressing a large body: a thread that rarely sends
    // one does not keep the memory for it.
    if (total_ < kKeepAfter) {
        deflaters.giveBack(z);
        return;
    }
    deflateEnd(z);
    delete z;
}

void FrameWriter::write(const char* data, std::size_t size)
{
    total_ += size;
    if (total_ > kMaxDeclared)
        throw std::length_error(kTooLarge);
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
    if (!z_) {
        z_ = deflaters.take();
        if (!z_)
            throw std::runtime_error("zlib: cannot start compression");
        out_.assign(5, '\0');
        out_[0] = static_cast<char>(kDeflatedHeader);
    }
    auto* z = static_cast<z_stream*>(z_);
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z->avail_in = static_cast<uInt>(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    // Through a small buffer, so the body holds only what was produced (no spare room made ahead).
    char chunk[16384];
    while (true) {
        z->next_out = reinterpret_cast<Bytef*>(chunk);
        z->avail_out = sizeof chunk;
        const int rc = deflate(z, flush);
        out_.append(chunk, sizeof chunk - z->avail_out);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw std::runtime_error("zlib: compression failed");
        if (!last && z->avail_in == 0 && z->avail_out != 0)
            break;
    }
}

std::string FrameWriter::finish()
{
    if (!z_ && total_ < kCompressFrom) {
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
        z_stream* stream = inflaters.take();
        ~Taken()
        {
            if (stream)
                inflaters.giveBack(stream);
        }
    } taken;
    if (!taken.stream)
        throw DecodeError("zlib: cannot start inflating");
    z_stream& z = *taken.stream;
    z.next_in = const_cast<Bytef*>(b + 5);
    z.avail_in = static_cast<uInt>(body.size() - 5);
    // Trust the declared length only as far as the body could possibly inflate; one byte of
    // slack shows a stream that runs past it.
    storage.clear();
    storage.resize(std::min(declared, (body.size() - 5) * kMaxRatio + 64) + 1);
    int rc = Z_OK;
    while (true) {
        z.next_out = reinterpret_cast<Bytef*>(storage.data() + z.total_out);
        z.avail_out = static_cast<uInt>(storage.size() - z.total_out);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || z.total_out > declared)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            break;
        if (z.avail_out != 0)
            break; // input used up before the stream ended
        storage.resize(std::min(declared + 1, storage.size() * 2));
    }
    const std::size_t produced = z.total_out;
    const bool trailing = z.avail_in != 0;
    if (rc != Z_STREAM_END) {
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
