/*
 * Turns the text of a control file into checked entries and back. Parse tests the signature before
 * it looks at an entry, then runs each line through parseEntry, which checks the fields one by one
 * and throws UpdateRefused at the first fault, so a caller gets a complete manifest or none.
 * Render writes the same form for publishing. TargetProblem is the shared rule for paths: the
 * publisher and the journal apply it too, so a change there affects which journals can still be
 * read.
 */
#include "launcher/update/updatemanifest.h"

#include "platform/text/inifile.h"

#include <charconv>
#include <set>

namespace tarvix::launcher {

namespace {

constexpr std::string_view kUpdate = "Update";
constexpr std::string_view kFiles = "Files";
constexpr std::string_view kLauncher = "Launcher";

// Folds ASCII letters only, whatever the locale; bytes of other characters must match exactly. The
// whole text is compared, so setup.ini in a subfolder does not match the launcher's own.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Returns at least one part and keeps empty ones: "a//b" gives "a", "" and "b". The parts are
// views into the caller's text, which has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

// Twenty digits are enough for the largest 64-bit value, 18446744073709551615; a larger number of
// that length fails in from_chars. The test of the end pointer refuses trailing text such as
// "12a".
std::optional<std::uint64_t> parseSize(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Upper-case digits are folded because digests are later compared as plain strings.
std::optional<std::string> parseSha256(std::string_view text)
{
    if (text.size() != 64)
        return std::nullopt;
    std::string hex(text);
    for (char& c : hex) {
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    return hex;
}

// Permission bits only: an update never makes a set-user-id program.
std::optional<unsigned> parseMode(std::string_view text)
{
    // Four characters allow the usual leading zero, as in 0755. For "755" the value runs 7, 61,
    // 493. "1000" fits the length but gives 512, above 0777 (511), and is refused.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '7')
            return std::nullopt;
        value = value * 8 + unsigned(c - '0');
    }
    if (value > 0777)
        return std::nullopt;
    return value;
}

// Splits at the first '=', so a source may contain one but a target cannot. Two to four fields are
// accepted; a missing source stays empty and sourcePath falls back to the target.
UpdateEntry parseEntry(std::string_view line)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        throw UpdateRefused("升级控制文件的行无法识别：" + std::string(line));
    UpdateEntry entry;
    entry.target = std::string(line.substr(0, eq));
    if (const std::string problem = TUpdateManifest::TargetProblem(entry.target); !problem.empty())
        throw UpdateRefused("升级文件 " + entry.target + " 的位置不安全：" + problem);
    const auto fields = split(line.substr(eq + 1), ';');
    if (fields.size() < 2 || fields.size() > 4)
        throw UpdateRefused("升级文件 " + entry.target + " 的说明应为 大小;校验值;来源;权限：" +
                            std::string(line.substr(eq + 1)));
    const auto size = parseSize(fields[0]);
    if (!size)
        throw UpdateRefused("升级文件 " + entry.target + " 的大小无效：" + std::string(fields[0]));
    entry.size = *size;
    const auto sha = parseSha256(fields[1]);
    if (!sha)
        throw UpdateRefused("升级文件 " + entry.target + " 的校验值无效：" + std::string(fields[1]));
    entry.sha256 = *sha;
    if (fields.size() > 2) {
        entry.source = std::string(fields[2]);
        for (unsigned char c : entry.source)
            if (c < ' ')
                throw UpdateRefused("升级文件 " + entry.target + " 的来源含有控制字符");
    }
    // An empty field leaves the mode unset, which differs from a mode of 0.
    if (fields.size() > 3 && !fields[3].empty()) {
        const auto mode = parseMode(fields[3]);
        if (!mode)
            throw UpdateRefused("升级文件 " + entry.target + " 的权限无效：" + std::string(fields[3]));
        entry.mode = mode;
    }
    return entry;
}

// Writes the separators even for empty fields: a 5-byte file without source or mode ends in ";;"
// after its digest, which parseEntry reads as four fields, the last two empty.
std::string renderEntry(const UpdateEntry& e)
{
    std::string line = e.target + "=" + std::to_string(e.size) + ";" + e.sha256 + ";" + e.source + ";";
    if (e.mode) {
        char octal[8];
        // to_chars adds no terminating zero, so the end pointer bounds the append.
        const auto [end, ec] = std::to_chars(octal, octal + sizeof octal, *e.mode, 8);
        line.append(octal, end);
    }
    return line + "\r\n";
}

} // namespace

std::string TUpdateManifest::TargetProblem(std::string_view target)
{
    if (target.empty())
        return "位置为空";
    if (target.front() == '/')
        return "不能是绝对路径";
    // Unsigned, because the bytes of non-ASCII names could be negative as plain char and would
    // then pass for control characters.
    for (unsigned char c : target) {
        if (c < ' ' || c == 0x7F)
            return "含有控制字符";
        if (c == '\\')
            return "应以 / 分隔目录";
    }
    // A prefix test, so names such as .wupdate2 are refused as well.
    if (target.starts_with(".wupdate"))
        return "不能写入升级程序的工作目录";
    // Each part is tested alone, so a..b is a valid name while a/../b is not. A trailing slash
    // leaves an empty last part and is refused too.
    for (std::string_view part : split(target, '/')) {
        if (part.empty() || part == ".")
            return "含有空的目录名";
        if (part == "..")
            return "不能含有 ..";
    }
    // The launcher's own files: settings are the user's, the log is the launcher's.
    if (equalsIgnoringCase(target, "setup.ini") || equalsIgnoringCase(target, "WUPDATE.LOG"))
        return "不能替换 " + std::string(target);
    return {};
}

TUpdateManifest TUpdateManifest::Parse(std::string_view utf8Text)
{
    text::IniFile ini;
    ini.setText(utf8Text);
    const std::string signature = ini.readString(kUpdate, "Signature", "");
    if (signature.empty())
        throw UpdateRefused("升级控制文件没有签名");
    if (signature != Signature)
        throw UpdateRefused("升级控制文件的签名不符：" + signature);

    TUpdateManifest manifest;
    manifest.Version = ini.readString(kUpdate, "Version", "");
    manifest.Date = ini.readString(kUpdate, "Date", "");
    // One set covers both sections, so the launcher's file cannot also be listed under [Files].
    std::set<std::string> targets;
    auto take = [&](std::string_view line) {
        UpdateEntry entry = parseEntry(line);
        if (!targets.insert(entry.target).second)
            throw UpdateRefused("升级文件 " + entry.target + " 重复出现");
        return entry;
    };
    const text::StringList files = ini.readSectionValues(kFiles);
    for (std::size_t i = 0; i < files.count(); ++i)
        manifest.Files.push_back(take(files[i]));
    const text::StringList launcher = ini.readSectionValues(kLauncher);
    if (launcher.count() > 1)
        throw UpdateRefused("升级控制文件的 [Launcher] 只能有一项");
    if (launcher.count() == 1)
        manifest.Launcher = take(launcher[0]);
    return manifest;
}

std::string TUpdateManifest::Render() const
{
    std::string text = "[Update]\r\nSignature=" + std::string(Signature) + "\r\nVersion=" + Version +
                       "\r\nDate=" + Date + "\r\n\r\n[Files]\r\n";
    for (const UpdateEntry& e : Files)
        text += renderEntry(e);
    if (Launcher)
        text += "\r\n[Launcher]\r\n" + renderEntry(*Launcher);
    return text;
}

} // namespace tarvix::launcher
