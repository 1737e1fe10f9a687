#include "platform/remote/framing.h"

#include <zlib.h>

#include <algorithm>

namespace tarvix::remote {

namespace {
// Fast level: the wire is usually a LAN or loopback, where time matters more than bytes.
constexpr int kLevel = Z_BEST_SPEED;
constexpr std::size_t kMaxDeclared = 256u << 20;

std::string deflatePayload(std::string_view payload) {
  z_stream z{};
  if (deflateInit(&z, kLevel) != Z_OK) throw std::runtime_error("zlib: cannot start compression");
  std::string out(5 + deflateBound(&z, static_cast<uLong>(payload.size())), '\0');
  const auto n = static_cast<std::uint32_t>(payload.size());
  out[0] = static_cast<char>(kDeflatedHeader);
  out[1] = static_cast<char>(n >> 24);
  out[2] = static_cast<char>(n >> 16);
  out[3] = static_cast<char>(n >> 8);
  out[4] = static_cast<char>(n);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
  z.avail_in = static_cast<uInt>(payload.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data() + 5);
  z.avail_out = static_cast<uInt>(out.size() - 5);
  const int rc = deflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out;
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib: compression failed");
  out.resize(5 + produced);
  return out;
}
}  // namespace

std::string finishFrame(std::string buffer) {
  const std::size_t payload = buffer.size() - 1;
  if (payload < kCompressFrom) {
    buffer[0] = static_cast<char>(kPlainHeader);
    return buffer;
  }
  if (payload > kMaxDeclared) throw std::length_error("message larger than 256 MiB");
  return deflatePayload(std::string_view(buffer).substr(1));
}

std::string_view openFrame(std::string_view body, std::string& storage, const DecodeLimits& limits) {
  if (body.empty()) throw DecodeError("empty body");
  const auto header = static_cast<std::uint8_t>(body[0]);
  if (header == kPlainHeader) return body.substr(1);
  if (header != kDeflatedHeader) throw DecodeError("unknown header byte");
  if (body.size() < 5) throw DecodeError("truncated length");
  const auto* b = reinterpret_cast<const unsigned char*>(body.data());
  const std::size_t declared = (std::size_t{b[1]} << 24) | (std::size_t{b[2]} << 16) | (std::size_t{b[3]} << 8) | b[4];
  if (declared > kMaxDeclared || declared > limits.maxInflated) throw DecodeError("declared length over the limit");

  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw DecodeError("zlib: cannot start inflating");
  z.next_in = const_cast<Bytef*>(b + 5);
  z.avail_in = static_cast<uInt>(body.size() - 5);
  // Grow with the actual output rather than trusting the declared length; one byte of slack
  // shows a stream that runs past it.
  storage.clear();
  storage.resize(std::min(declared + 1, std::max<std::size_t>(body.size() * 4, 64u << 10)));
  int rc = Z_OK;
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(storage.data() + z.total_out);
    z.avail_out = static_cast<uInt>(storage.size() - z.total_out);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END || z.total_out > declared) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    if (z.avail_out != 0) break;  // input used up before the stream ended
    storage.resize(std::min(declared + 1, storage.size() * 2));
  }
  const std::size_t produced = z.total_out;
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    if (produced > declared) throw DecodeError("inflates past its declared length");
    throw DecodeError("broken or truncated zlib stream");
  }
  if (produced != declared) throw DecodeError("inflates to another length than declared");
  if (trailing) throw DecodeError("bytes after the zlib stream");
  storage.resize(produced);
  return storage;
}

}  // namespace tarvix::remote
