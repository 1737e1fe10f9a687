#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::launcher {

// The record of a swap, written and flushed to disk before the first file is touched, so a swap
// cut short (a failure, a crash, a power cut) can be undone: at once, or at the next start.
// Paths are kept relative to the launcher's folder and the work folder, so a moved install
// still rolls back.
class TUpdateJournal {
public:
    enum class Kind {
        Folder,   // a folder the swap creates
        Replaced, // a file moved aside into the backup folder, then replaced
        New,      // a file new to the install
    };
    struct Step {
        Kind kind = Kind::New;
        std::filesystem::path target; // below the launcher's folder
        std::filesystem::path backup; // Replaced: below the work folder
        std::string sha256;           // New: the file put there, so only that file is removed
    };

    // root: the launcher's folder; work: its .wupdate folder.
    TUpdateJournal(std::filesystem::path root, std::filesystem::path work);

    std::filesystem::path file() const { return work_ / "journal"; }
    bool Exists() const;
    // Through a temporary file flushed to disk and renamed: the journal is whole or absent.
    // Throws UpdateRefused.
    void Write(const std::vector<Step>& steps) const;
    // Throws UpdateRefused when the journal cannot be read.
    std::vector<Step> Read() const;
    // Removing it commits the swap.
    void Remove() const;

    // Undoes the steps, last first. Each step looks at what is on disk, so steps never reached
    // and steps already undone change nothing, and a rollback may run again. Returns what could
    // not be undone (empty: all was); notes what it did through `note`.
    std::vector<std::string> Rollback(const std::vector<Step>& steps,
                                      const std::function<void(std::string_view)>& note) const;

private:
    std::filesystem::path root_;
    std::filesystem::path work_;
};

} // namespace tarvix::launcher
