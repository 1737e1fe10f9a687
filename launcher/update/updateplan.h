#pragma once

#include "launcher/update/updatemanifest.h"

#include <filesystem>
#include <vector>

namespace tarvix::launcher {

// A file the update brings: its entry and where it goes.
struct PlannedFile {
    UpdateEntry entry;
    std::filesystem::path destination;
    bool launcher = false; // the running program itself
};

// What an update fetches: every file that is missing or whose SHA-256 differs from the
// control file's. The launcher's own entry comes last, when it is let in at all.
class TUpdatePlan {
public:
    // root: the launcher's folder; launcherFile: the running program, which the [Launcher]
    // entry replaces whatever its name. Throws UpdateRefused when a target would leave the
    // root through a link.
    static TUpdatePlan Make(const TUpdateManifest& manifest, const std::filesystem::path& root,
                            const std::filesystem::path& launcherFile, bool withLauncher);

    std::vector<PlannedFile> Fetches;
    // The launcher differs from the published one but was left out.
    bool LauncherLeftOut = false;
};

} // namespace tarvix::launcher
