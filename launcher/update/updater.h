#pragma once

#include "launcher/update/updatejournal.h"
#include "launcher/update/updateplan.h"
#include "launcher/update/updatetransfer.h"

#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarvix::launcher {

class TUpdateLog;

struct UpdaterOptions {
    std::filesystem::path root;         // the launcher's folder
    std::filesystem::path launcherFile; // the running program, below root
    bool selfUpdate = true;             // off once the launcher restarted after replacing itself
    int transferTimeoutMs = TUpdateTransfer::DefaultTimeoutMs;
};

enum class UpdateOutcome {
    Unchanged,        // nothing to fetch
    Updated,          // files replaced
    LauncherReplaced, // files replaced, the running program among them: restart it
    Failed,           // refused, failed or rolled back: the installed files are as they were
};

// Brings the install up to date from a control file: fetch it, check it, fetch every changed
// file into .wupdate/ and verify its size and SHA-256, and only then replace the files, all or
// none. Every step worth knowing goes to the log.
class TUpdater {
public:
    // A transferred file by name (no folder), bytes so far and its size (0 when unknown).
    using Progress = std::function<void(const std::string& fileName, std::int64_t position, std::int64_t size)>;

    static constexpr std::string_view WorkFolderName = ".wupdate";
    static constexpr std::uint64_t ControlFileLimit = 4u << 20;

    TUpdater(UpdaterOptions options, TUpdateLog& log);

    // The address setup.ini gives: a URL, a local path ("/srv/update/update.inf") or a host and
    // path without a scheme, which means http.
    static QUrl ControlUrl(const std::string& setting);

    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // Rolls back a swap a previous run left unfinished and clears what it left behind. False
    // when that could not be done (or another launcher holds the folder): update nothing then.
    bool Recover();
    UpdateOutcome Run(const QUrl& controlUrl);

private:
    class Lock;

    bool recoverLocked();
    void clearWork();
    TUpdateManifest fetchManifest(const QUrl& controlUrl);
    std::vector<std::filesystem::path> download(const QUrl& controlUrl, const std::vector<PlannedFile>& files);
    // True when the files are in place; false when the swap failed and was rolled back.
    bool swap(const std::vector<PlannedFile>& files, const std::vector<std::filesystem::path>& downloads);

    UpdaterOptions options_;
    TUpdateLog& log_;
    std::filesystem::path work_;
    TUpdateJournal journal_;
    TUpdateTransfer transfer_;
    Progress progress_;
};

} // namespace tarvix::launcher
