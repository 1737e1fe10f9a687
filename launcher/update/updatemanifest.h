#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::launcher {

// An update the launcher will not apply (bad control file, failed or damaged download); the
// text is the reason, as written to WUPDATE.LOG.
class UpdateRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One file of an update.
struct UpdateEntry {
    std::string target;           // below the launcher's folder, '/' separated
    std::uint64_t size = 0;
    std::string sha256;           // 64 lower-case hex digits
    std::string source;           // path relative to the control file's address; empty: the target
    std::optional<unsigned> mode; // permission bits (octal in the file)

    // The source to fetch: the target when none is given.
    const std::string& sourcePath() const { return source.empty() ? target : source; }
};

// The control file update.inf, an INI text (GB18030 on disk):
//   [Update]   Signature=<the product's constant>, Version=..., Date=yyyy-mm-dd hh:nn
//   [Files]    target=size;sha256;source;mode   (source and mode may be left empty)
//   [Launcher] the launcher's own entry, in the same form
// Parse refuses the whole file on the first entry that is not safe to apply.
class TUpdateManifest {
public:
    // The identity constant every control file must carry.
    static constexpr std::string_view Signature = "Tarvix.ClientUpdate.1";
    static constexpr std::string_view FileName = "update.inf";

    // Throws UpdateRefused with the reason.
    static TUpdateManifest Parse(std::string_view utf8Text);
    // The text Parse reads back, lines ending with CR LF.
    std::string Render() const;

    // Empty when the target may be written below the launcher's folder, else why not. Links
    // on the way are the plan's to check: this looks at the text only.
    static std::string TargetProblem(std::string_view target);

    std::string Version;
    std::string Date;
    std::vector<UpdateEntry> Files;
    std::optional<UpdateEntry> Launcher;
};

} // namespace tarvix::launcher
