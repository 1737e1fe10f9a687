#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvix::text {

// Result of a conversion: the converted text and whether every input byte converted cleanly.
// Bad input never vanishes silently: each bad sequence becomes U+FFFD and is counted.
struct Conversion {
    std::string text;
    std::size_t badSequences = 0;

    bool clean() const { return badSequences == 0; }
};

// A file that cannot be opened, read or written; the text names the file and the reason.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// GB18030 bytes (a superset of GBK) to UTF-8. A lone byte 0x80 reads as the euro sign, as in
// the GBK of Windows.
Conversion gb18030ToUtf8(std::string_view bytes);
// UTF-8 to GB18030; lossless for valid UTF-8. Invalid UTF-8 bytes become U+FFFD.
Conversion utf8ToGb18030(std::string_view text);

// Shorthands that only report cleanliness when asked.
std::string fromGb18030(std::string_view bytes, bool* clean = nullptr);
std::string toGb18030(std::string_view text, bool* clean = nullptr);

// Valid UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF)?
bool isValidUtf8(std::string_view text);
// Length of the valid UTF-8 sequence starting at text[at], 0 when none starts there.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

// A whole text file in GB18030, converted to UTF-8. A file that starts with the UTF-8 byte-order
// mark was saved as UTF-8 by some editor and is read as UTF-8 instead. Throws TextFileError.
Conversion readGb18030File(const std::filesystem::path& file);
// Writes the bytes through a temporary file in the same folder renamed over the target, so an
// interrupted write leaves the old file whole, and a program or library running from the old
// file keeps its own copy. The new file keeps the mode and owner of the one it replaces (the
// owner where the process may give it: root may); a new file gets the process's mode for new
// files, or with ownerOnly is readable by its owner alone, from before its first byte. Throws
// TextFileError.
void writeFileReplacing(const std::filesystem::path& file, std::string_view bytes, bool ownerOnly = false);
// The same with UTF-8 text written as GB18030; answers false when some input bytes were not
// valid UTF-8 (they are written as U+FFFD).
bool writeGb18030File(const std::filesystem::path& file, std::string_view text, bool ownerOnly = false);

} // namespace tarvix::text
