/*
 * Parses INI text into an ordered list of sections, each holding its lines in a StringList,
 * answers typed reads from that list and renders it back to text. Loading decodes the file and
 * hands it to setText; saving encodes what text() returns. Values are kept only as text, so the
 * integer, boolean and float accessors all pass through readString and writeString. Writes change
 * memory alone until save or saveToFile is called. Text that does not parse as the wanted type
 * gives the caller's default, not an error.
 */
#include "platform/text/inifile.h"

#include "platform/text/encoding.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace tarvix::text {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Scans once from the left: blanks, one sign, an optional hex mark, then digits up to the end. A
// trailing blank or other stray character refuses the whole text.
std::optional<std::int32_t> parseInteger(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A sign or hex mark with no digits behind it, such as "-" or "0x", is no number.
    if (i == s.size())
        return std::nullopt;
    std::uint64_t value = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i, ++digits) {
        const int d = hex ? hexDigit(s[i]) : ((s[i] >= '0' && s[i] <= '9') ? s[i] - '0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
        // Checked after each digit, so value stays within 32 bits before the next multiplication
        // and the 64-bit variable cannot overflow, however long the text is.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        // Negation is done unsigned because "-$80000000" has no positive signed counterpart; it
        // wraps back to -2147483648, and "-$1" gives -1.
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(wrapped)) : wrapped;
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not. The
    // negation below runs in 64 bits for the same reason.
    if (value > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

IniFile::IniFile(std::filesystem::path file)
    : fileName_(std::move(file))
{
    // The error_code overload keeps a failing lookup from throwing. Once the file is found,
    // loadFromFile may still throw TextFileError out of the constructor.
    std::error_code ec;
    if (std::filesystem::exists(fileName_, ec))
        loadFromFile(fileName_);
}

void IniFile::loadFromFile(const std::filesystem::path& file)
{
    Conversion c = readGb18030File(file);
    setText(c.text);
    // Must follow setText, which resets clean_ to true and would wipe out the result of the
    // conversion.
    clean_ = c.clean();
}

void IniFile::saveToFile(const std::filesystem::path& file, bool ownerOnly) const
{
    writeGb18030File(file, text(), ownerOnly);
}

void IniFile::save() const
{
    if (fileName_.empty())
        throw TextFileError("无法写入文件：没有文件名");
    saveToFile(fileName_);
}

// Replaces all sections. Comment lines are not stored, so loading a file and saving it again
// writes it without them.
void IniFile::setText(std::string_view text)
{
    StringList lines;
    lines.setText(text);
    sections_.clear();
    clean_ = true;
    Section* current = nullptr;
    for (std::size_t i = 0; i < lines.count(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;
        // The length test keeps a lone "[" from counting as a head. A line such as "[name" without
        // the closing bracket is treated as an ordinary line.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Adding a section may move the vector's elements, but current is set anew from each
            // findOrAdd call, so it does not dangle.
            current = &findOrAdd(trimmed(line.substr(1, line.size() - 2)));
            continue;
        }
        if (!current)
            continue;
        // Only the first '=' splits, so " path = a=b " is stored as "path=a=b".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            current->lines.add(std::string(line));
            continue;
        }
        std::string entry(trimmed(line.substr(0, eq)));
        entry += '=';
        entry += trimmed(line.substr(eq + 1));
        current->lines.add(std::move(entry));
    }
}

std::string IniFile::text() const
{
    std::string out;
    for (const Section& s : sections_) {
        out.append("[").append(s.name).append("]\r\n");
        out.append(s.lines.text());
        out.append("\r\n");
    }
    return out;
}

const IniFile::Section* IniFile::find(std::string_view name) const
{
    for (const Section& s : sections_)
        if (sameText(s.name, name))
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::find(std::string_view name)
{
    return const_cast<Section*>(std::as_const(*this).find(name));
}

// The only place that adds a section, and it looks for the name first; this keeps names unique
// without regard to case. The reference holds only until sections_ next changes.
IniFile::Section& IniFile::findOrAdd(std::string_view name)
{
    if (Section* s = find(name))
        return *s;
    sections_.push_back({std::string(name), {}});
    return sections_.back();
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    if (const Section* s = find(section)) {
        const long i = s->lines.indexOfName(key);
        if (i >= 0)
            return s->lines.valueFromIndex(static_cast<std::size_t>(i));
    }
    return std::string(defaultValue);
}

// The whole line is rebuilt, so an existing key takes on the spelling passed here. Key and value
// are stored untrimmed, but blanks around them are lost once the text is rendered and read again
// by setText.
void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    StringList& lines = findOrAdd(section).lines;
    std::string line(key);
    line += '=';
    line += value;
    const long i = lines.indexOfName(key);
    if (i >= 0)
        lines.set(static_cast<std::size_t>(i), std::move(line));
    else
        lines.add(std::move(line));
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    // Text that parseInteger refuses, such as "12abc", gives defaultValue, while "$10" reads as
    // 16.
    return parseInteger(readString(section, key, "")).value_or(defaultValue);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    writeString(section, key, std::to_string(value));
}

// Any nonzero integer counts as true, so "2" is true; a word such as "yes" is no integer and gives
// the default.
bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

double IniFile::readFloat(std::string_view section, std::string_view key, double defaultValue) const
{
    const std::string raw = readString(section, key, "");
    std::string_view t = trimmed(raw);
    // from_chars does not accept a leading '+', so it is removed here.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    // from_chars would also take "inf" and "nan", which are no numbers here.
    const std::string_view digits = (!t.empty() && t.front() == '-') ? t.substr(1) : t;
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
        return defaultValue;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // A number followed by anything else, as in "1.5x", is refused as a whole, as is one outside
    // the range of double.
    if (ec != std::errc() || end != t.data() + t.size())
        return defaultValue;
    return value;
}

void IniFile::writeFloat(std::string_view section, std::string_view key, double value)
{
    // The shortest text that reads back to the same double takes at most 24 characters, so the
    // buffer is large enough.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    writeString(section, key, std::string_view(buf, static_cast<size_t>(end - buf)));
}

std::vector<std::string> IniFile::readSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* s = find(section)) {
        for (std::size_t i = 0; i < s->lines.count(); ++i)
            if (s->lines[i].find('=') != std::string::npos)
                keys.push_back(s->lines.nameAt(i));
    }
    return keys;
}

std::vector<std::string> IniFile::readSections() const
{
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

StringList IniFile::readSectionValues(std::string_view section) const
{
    const Section* s = find(section);
    // Returns a copy, so changing the result leaves the section untouched.
    return s ? s->lines : StringList();
}

bool IniFile::sectionExists(std::string_view section) const
{
    return find(section) != nullptr;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    const Section* s = find(section);
    return s && s->lines.indexOfName(key) >= 0;
}

void IniFile::eraseSection(std::string_view section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (sameText(it->name, section)) {
            sections_.erase(it);
            // Erasing invalidates the iterator, so the loop must end here; names are unique, so no
            // second match can follow.
            return;
        }
    }
}

void IniFile::deleteKey(std::string_view section, std::string_view key)
{
    if (Section* s = find(section)) {
        const long i = s->lines.indexOfName(key);
        if (i >= 0)
            s->lines.remove(static_cast<std::size_t>(i));
    }
}

} // namespace tarvix::text
