#pragma once

#include "launcher/update/updatemanifest.h"

#include <filesystem>
#include <string>

namespace tarvix::launcher {

// The control file for a folder tree to be put on a web server as it is: every file with its
// size and SHA-256, programs (any execute bit) with their mode. The control file itself, the
// launcher's work files, its log and setup.ini at the top are left out.
class TUpdatePublisher {
public:
    // launcher: a file inside the folder published as the launcher's own entry; empty for none.
    // Throws UpdateRefused for a file the launcher would refuse or cannot read.
    static TUpdateManifest Scan(const std::filesystem::path& folder, const std::filesystem::path& launcher,
                                std::string version, std::string date);
    // folder/update.inf in GB18030; throws text::TextFileError.
    static void Write(const std::filesystem::path& folder, const TUpdateManifest& manifest);
};

} // namespace tarvix::launcher
