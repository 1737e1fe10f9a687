#pragma once

#include "platform/text/stringlist.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::text {

// The platform's integer text: optional blanks in front, a sign, then decimal digits, or hex
// digits after "$", "x" or "0x"; nothing after. Decimal must fit 32 bits; up to eight hex
// digits wrap into the signed range ("$FFFFFFFF" is -1).
std::optional<std::int32_t> parseInteger(std::string_view text);

// An INI text held in memory. Sections and keys are found without regard to letter case and
// keep their order. Text is read by one rule, shared by every INI text of the system:
// each line is trimmed; empty lines and lines starting with ';' are dropped; "[name]" opens
// a section (name trimmed); in a line holding '=' name and value are trimmed around the first
// '='; other lines are kept as they are; lines before the first section are dropped. A section
// head that comes again continues the section already opened.
// Rendering writes, for each section, "[" + name + "]", its lines and one empty line, all ending
// with CR LF.
class IniFile {
public:
    IniFile() = default;
    // Reads the file when it exists; a missing file gives an empty object with that file name.
    explicit IniFile(std::filesystem::path file);

    const std::filesystem::path& fileName() const { return fileName_; }
    void setFileName(std::filesystem::path file) { fileName_ = std::move(file); }

    // GB18030 files. loadFromFile replaces the content and keeps the file name; whether the
    // bytes converted cleanly is answered by clean(). Both throw TextFileError.
    void loadFromFile(const std::filesystem::path& file);
    // ownerOnly: see writeGb18030File (for files that hold a password).
    void saveToFile(const std::filesystem::path& file, bool ownerOnly = false) const;
    void save() const; // to fileName(); throws TextFileError when there is none
    bool clean() const { return clean_; }

    void setText(std::string_view text);
    std::string text() const;
    void clear() { sections_.clear(); }

    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Replaces the key's line where it stands, or appends it (and the section) when missing.
    // An empty value is written as "key=".
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    void writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void writeBool(std::string_view section, std::string_view key, bool value); // "1" or "0"
    // Decimal point, optional exponent; any other text gives the default.
    double readFloat(std::string_view section, std::string_view key, double defaultValue) const;
    void writeFloat(std::string_view section, std::string_view key, double value); // shortest exact text

    std::vector<std::string> readSection(std::string_view section) const; // key names, lines without '=' left out
    std::vector<std::string> readSections() const;
    StringList readSectionValues(std::string_view section) const; // the section's lines as they stand
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    void eraseSection(std::string_view section);
    void deleteKey(std::string_view section, std::string_view key);

private:
    struct Section {
        std::string name;
        StringList lines;
    };

    const Section* find(std::string_view name) const;
    Section* find(std::string_view name);
    Section& findOrAdd(std::string_view name);

    std::filesystem::path fileName_;
    std::vector<Section> sections_;
    bool clean_ = true;
};

} // namespace tarvix::text
