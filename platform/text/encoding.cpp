#include "platform/text/encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvix::text {

namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::string_view kGb18030Replacement = "\x84\x31\xA4\x37"; // U+FFFD
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One iconv descriptor per direction and thread, reused across calls.
class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::system_error(
                errno, std::generic_category(), std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // `euroByte`: read a lone 0x80 as the euro sign, as GBK files written on Windows hold it.
    Conversion run(std::string_view in, std::string_view replacement, bool euroByte = false)
    {
        Conversion out;
        out.text.reserve(in.size() + in.size() / 2);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[4096];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.text.append(buf, static_cast<size_t>(dst - buf));
            if (r != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // Invalid sequence (EILSEQ) or one cut short at the end (EINVAL): mark it and go on
            // with the next byte, so nothing after it is lost.
            if (euroByte && static_cast<unsigned char>(*src) == 0x80) {
                out.text.append("\xE2\x82\xAC");
            } else {
                out.text.append(replacement);
                ++out.badSequences;
            }
            ++src;
            --left;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buf;
        size_t room = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.text.append(buf, static_cast<size_t>(dst - buf));
        return out;
    }

private:
    iconv_t cd_;
};

Conversion sanitizeUtf8(std::string_view s)
{
    Conversion out;
    out.text.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = utf8SequenceLength(s, i);
        if (len == 0) {
            out.text.append(kUtf8Replacement);
            ++out.badSequences;
            ++i;
        } else {
            out.text.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string describe(const char* what, const std::filesystem::path& file, int err)
{
    return std::string(what) + file.string() + "（" + std::strerror(err) + "）";
}

} // namespace

Conversion gb18030ToUtf8(std::string_view bytes)
{
    thread_local Converter converter("UTF-8", "GB18030");
    return converter.run(bytes, kUtf8Replacement, true);
}

Conversion utf8ToGb18030(std::string_view text)
{
    thread_local Converter converter("GB18030", "UTF-8");
    return converter.run(text, kGb18030Replacement);
}

std::string fromGb18030(std::string_view bytes, bool* clean)
{
    Conversion c = gb18030ToUtf8(bytes);
    if (clean)
        *clean = c.clean();
    return std::move(c.text);
}

std::string toGb18030(std::string_view text, bool* clean)
{
    Conversion c = utf8ToGb18030(text);
    if (clean)
        *clean = c.clean();
    return std::move(c.text);
}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t len = utf8SequenceLength(text, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0; // overlong
        else if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F; // above U+10FFFF
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return len;
}

Conversion readGb18030File(const std::filesystem::path& file)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw TextFileError(describe("无法读取文件：", file, EISDIR));
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw TextFileError(describe("无法读取文件：", file, errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw TextFileError(describe("无法读取文件：", file, errno));
    if (std::string_view(bytes).starts_with(kUtf8Bom))
        return sanitizeUtf8(std::string_view(bytes).substr(kUtf8Bom.size()));
    return gb18030ToUtf8(bytes);
}

void writeFileReplacing(const std::filesystem::path& file, std::string_view bytes, bool ownerOnly)
{
    std::filesystem::path temp = file;
    temp += ".tmp~";
    struct stat old { };
    const bool replacing = ::stat(file.c_str(), &old) == 0;
    const auto fail = [&](int fd, int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        throw TextFileError(describe("无法写入文件：", file, err));
    };
    // A temporary file left by an interrupted write would lend its mode to this one.
    ::unlink(temp.c_str());
    // Private while its bytes are written when it replaces a file or must stay private; a new
    // file of anyone's gets the mode the process makes files with.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing || ownerOnly ? 0600 : 0666);
    if (fd < 0)
        fail(fd, errno);
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(fd, errno);
        written += static_cast<std::size_t>(n);
    }
    if (replacing) {
        // The file replaced keeps its owner where this process may give it (root may; another
        // user keeps the file as their own, or its group where they belong to it), then its mode.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            fail(fd, errno);
    }
    if (::close(fd) != 0)
        fail(-1, errno);
    if (::rename(temp.c_str(), file.c_str()) != 0)
        fail(-1, errno);
}

bool writeGb18030File(const std::filesystem::path& file, std::string_view text, bool ownerOnly)
{
    const Conversion bytes = utf8ToGb18030(text);
    writeFileReplacing(file, bytes.text, ownerOnly);
    return bytes.clean();
}

} // namespace tarvix::text
