/*
 * Updates an installed folder in two halves: everything is first fetched into the work folder and
 * checked there, and only then are files renamed into place. A journal, written before the first
 * change below the root and removed after the last one, marks a swap as unfinished. While it
 * exists, the work folder holds the replaced files and must not be cleared. Run and Recover both
 * take the folder lock and undo a leftover journal before anything else. Refusals while fetching
 * and planning travel as UpdateRefused up to Run, which logs them and reports Failed.
 */
#include "launcher/update/updater.h"

#include "launcher/update/filehash.h"
#include "launcher/update/updatelog.h"
#include "platform/text/encoding.h"

#include <QLockFile>

#include <set>

namespace tarvix::launcher {

namespace fs = std::filesystem;

// One launcher at a time works on the folder: a second one started meanwhile would take the
// first one's swap for an interrupted one.
class TUpdater::Lock {
public:
    // The lock file lies beside the work folder, not in it, so clearWork can delete that folder
    // while the lock is held.
    explicit Lock(const fs::path& root)
        : file_(qtPath(root / ".wupdate.lock"))
    {
        file_.setStaleLockTime(0); // a slow download is no stale lock; a dead owner is
        // A timeout of 0 waits for nobody: a second launcher learns at once that the folder is
        // taken.
        held_ = file_.tryLock(0);
    }
    bool held() const { return held_; }

private:
    QLockFile file_;
    bool held_ = false;
};

namespace {

std::string fileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The source is a path, not a URL text: '#', '?' and blanks in file names are taken literally.
QUrl sourceUrl(const QUrl& controlUrl, const std::string& source)
{
    QString path = QString::fromStdString(source);
    // The "./" keeps a colon in the first folder name from being read as the end of a URL scheme.
    // A source with a leading slash counts from the server's root instead.
    if (!path.startsWith(u'/'))
        path.prepend(QStringLiteral("./"));
    QUrl relative;
    relative.setPath(path, QUrl::DecodedMode);
    // resolved() replaces the last part of the control URL's path. With a control file at
    // /up/update.inf, the source data/a.txt becomes /up/data/a.txt, while /data/a.txt stays as it
    // is.
    return controlUrl.resolved(relative);
}

} // namespace

// work_ is built from options_, and journal_ from both, so the class must go on declaring these
// members in this order.
TUpdater::TUpdater(UpdaterOptions options, TUpdateLog& log)
    : options_(std::move(options))
    , log_(log)
    , work_(options_.root / WorkFolderName)
    , journal_(options_.root, work_)
    , transfer_(options_.transferTimeoutMs)
{
}

QUrl TUpdater::ControlUrl(const std::string& setting)
{
    const QString text = QString::fromStdString(setting);
    if (text.startsWith(u'/'))
        return QUrl::fromLocalFile(text);
    // The second test is for an address such as file:/srv/update.inf, which has no "://" but is a
    // complete URL all the same.
    if (!text.contains(QStringLiteral("://")) && !text.startsWith(QStringLiteral("file:")))
        return QUrl(QStringLiteral("http://") + text);
    return QUrl(text);
}

bool TUpdater::Recover()
{
    std::error_code ec;
    // Without a work folder there is no swap to undo, and the start goes on without taking the
    // lock. symlink_status looks at the entry itself, so a dangling link of that name counts as
    // present.
    if (!fs::exists(fs::symlink_status(work_, ec)))
        return true;
    const Lock lock(options_.root);
    if (!lock.held()) {
        log_.Add("另一个升级程序正在处理此目录，本次不升级");
        return false;
    }
    return recoverLocked();
}

// The caller must hold the lock. A journal found here belongs to a swap that was neither committed
// nor fully undone, so its steps are rolled back. Without one, the work folder holds only
// leftovers and can go.
bool TUpdater::recoverLocked()
{
    if (journal_.Exists()) {
        std::vector<TUpdateJournal::Step> steps;
        try {
            steps = journal_.Read();
        } catch (const UpdateRefused& e) {
            log_.Add(std::string("上次升级未完成，其记录无法读取，目录 .wupdate 保留待查：") + e.what());
            return false;
        }
        log_.Add("上次升级在替换文件时中断，回滚");
        const auto problems = journal_.Rollback(steps, [this](std::string_view line) { log_.Add(line); });
        if (!problems.empty()) {
            for (const std::string& p : problems)
                log_.Add(p);
            log_.Add("回滚未能完成，目录 .wupdate 保留，下次启动再试");
            return false;
        }
        // The journal goes before the work folder is cleared. The other way round, a break in
        // between could leave a journal whose backups are already deleted.
        journal_.Remove();
        log_.Add("回滚完成，已安装的文件恢复为升级前的样子");
    }
    clearWork();
    return true;
}

void TUpdater::clearWork()
{
    std::error_code ec;
    fs::remove_all(work_, ec);
    if (ec)
        log_.Add("无法清理 " + work_.string() + "：" + ec.message());
}

UpdateOutcome TUpdater::Run(const QUrl& controlUrl)
{
    const Lock lock(options_.root);
    if (!lock.held()) {
        log_.Add("另一个升级程序正在处理此目录，本次不升级");
        return UpdateOutcome::Failed;
    }
    if (!recoverLocked())
        return UpdateOutcome::Failed;
    // Stays Failed unless a line below sets it, which covers both a refusal and a swap that was
    // rolled back.
    UpdateOutcome outcome = UpdateOutcome::Failed;
    try {
        const QString scheme = controlUrl.scheme();
        if (!controlUrl.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"file"))
            throw UpdateRefused("不支持的升级地址：" + controlUrl.toDisplayString().toStdString());
        std::error_code ec;
        fs::create_directories(work_ / "files", ec);
        if (ec)
            throw UpdateRefused("无法创建 " + work_.string() + "：" + ec.message());

        const TUpdateManifest manifest = fetchManifest(controlUrl);
        log_.Add("升级控制文件 " + controlUrl.toDisplayString().toStdString() + "：版本 " + manifest.Version +
                 "，日期 " + manifest.Date);
        const TUpdatePlan plan = TUpdatePlan::Make(manifest, options_.root, options_.launcherFile, options_.selfUpdate);
        if (plan.LauncherLeftOut)
            log_.Add("启动程序在本次启动中已更新过一次，不再更新（请检查发布的启动程序）");
        // download() is an argument of swap(), so every file has been fetched and verified before
        // the first installed one is touched.
        if (plan.Fetches.empty()) {
            log_.Add("文件都已是最新");
            outcome = UpdateOutcome::Unchanged;
        } else if (swap(plan.Fetches, download(controlUrl, plan.Fetches))) {
            log_.Add("升级完成：" + std::to_string(plan.Fetches.size()) + " 个文件");
            // Only the last fetch is looked at, so the plan has to put the launcher's own entry at
            // the end for the restart to be reported.
            outcome = plan.Fetches.back().launcher ? UpdateOutcome::LauncherReplaced : UpdateOutcome::Updated;
        }
    } catch (const UpdateRefused& e) {
        log_.Add(std::string("升级未进行：") + e.what() + "；已安装的文件没有改动");
    }
    // A journal still present means the rollback failed; the next run needs the backups in the
    // work folder.
    if (!journal_.Exists())
        clearWork();
    return outcome;
}

TUpdateManifest TUpdater::fetchManifest(const QUrl& controlUrl)
{
    const fs::path file = work_ / TUpdateManifest::FileName;
    const std::string name = controlUrl.fileName().toStdString();
    // No size is known beforehand for the control file, so a fixed limit of 4 MiB applies. The
    // transfer reports an unknown total as -1, which SetProgress callers expect as 0.
    transfer_.Fetch(controlUrl, file, ControlFileLimit, [&](std::int64_t done, std::int64_t total) {
        if (progress_)
            progress_(name, done, total < 0 ? 0 : total);
    });
    try {
        return TUpdateManifest::Parse(text::readGb18030File(file).text);
    } catch (const text::TextFileError& e) {
        throw UpdateRefused(e.what());
    }
}

std::vector<fs::path> TUpdater::download(const QUrl& controlUrl, const std::vector<PlannedFile>& files)
{
    std::vector<fs::path> downloads;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const UpdateEntry& entry = files[i].entry;
        // Files are stored under their index, so equal names from different folders cannot
        // collide. downloads[i] belongs to files[i], and swap() relies on that.
        const fs::path file = work_ / "files" / std::to_string(i);
        const std::string name = fileNameOf(entry.target);
        // The expected size is also the limit: a longer body is cut off during the transfer, and
        // the size check below catches a shorter one.
        transfer_.Fetch(sourceUrl(controlUrl, entry.sourcePath()), file, entry.size,
                        [&](std::int64_t done, std::int64_t) {
                            if (progress_)
                                progress_(name, done, std::int64_t(entry.size));
                        });
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (ec || size != entry.size)
            throw UpdateRefused("升级文件 " + entry.target + " 不完整：应有 " + std::to_string(entry.size) +
                                " 字节，收到 " + std::to_string(ec ? 0 : size) + " 字节");
        if (sha256OfFile(file) != entry.sha256)
            throw UpdateRefused("升级文件 " + entry.target + " 的校验值不符，文件已损坏");
        downloads.push_back(file);
    }
    return downloads;
}

// Plans every step from what is on disk, writes the plan to the journal, then carries it out. A
// refusal before the steps begin goes up to Run; one during them is caught here and rolled back.
bool TUpdater::swap(const std::vector<PlannedFile>& files, const std::vector<fs::path>& downloads)
{
    using Kind = TUpdateJournal::Kind;
    std::vector<TUpdateJournal::Step> steps;
    std::vector<std::size_t> fileOfStep; // the planned file a Replaced or New step puts in place
    std::set<fs::path> folders;
    std::error_code ec;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path target = files[i].destination.lexically_relative(options_.root);
        if (!TUpdateManifest::TargetProblem(target.string()).empty())
            throw UpdateRefused("文件 " + files[i].destination.string() + " 不在安装目录中");
        fs::path folder;
        // Visits the parent folders only, outermost first: data/maps/a.txt gives data, then
        // data/maps. The set keeps a missing folder shared by several files from being planned
        // twice.
        for (auto part = target.begin(); std::next(part) != target.end(); ++part) {
            folder /= *part;
            if (!fs::exists(fs::symlink_status(options_.root / folder, ec)) && folders.insert(folder).second) {
                steps.push_back({Kind::Folder, folder, {}, {}});
                // A folder step has no file; the entry only keeps fileOfStep in step with steps.
                fileOfStep.push_back(files.size());
            }
        }
        if (fs::exists(fs::symlink_status(files[i].destination, ec)))
            steps.push_back({Kind::Replaced, target, fs::path("backup") / std::to_string(i), {}});
        else
            steps.push_back({Kind::New, target, {}, files[i].entry.sha256});
        fileOfStep.push_back(i);
    }
    fs::create_directories(work_ / "backup", ec);
    if (ec)
        throw UpdateRefused("无法创建 " + (work_ / "backup").string() + "：" + ec.message());
    journal_.Write(steps);

    try {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            const TUpdateJournal::Step& step = steps[s];
            const fs::path destination = options_.root / step.target;
            const std::string name = step.target.string();
            if (step.kind == Kind::Folder) {
                if (!fs::create_directory(destination, ec) || ec)
                    throw UpdateRefused("无法创建目录 " + name + "：" + (ec ? ec.message() : "已有同名文件"));
                continue;
            }
            const PlannedFile& planned = files[fileOfStep[s]];
            const fs::path& download = downloads[fileOfStep[s]];
            // The mode of the manifest wins, then that of the regular file being replaced. If
            // neither is known, the download keeps the mode it has. A replaced symbolic link lends
            // none.
            fs::perms mode = fs::perms::unknown;
            if (step.kind == Kind::Replaced) {
                const fs::file_status old = fs::symlink_status(destination, ec);
                if (fs::is_directory(old))
                    throw UpdateRefused("无法替换 " + name + "：那里是一个目录");
                if (fs::is_regular_file(old))
                    mode = old.permissions();
                fs::rename(destination, work_ / step.backup, ec);
                if (ec)
                    throw UpdateRefused("无法移开 " + name + "：" + ec.message());
            }
            if (planned.entry.mode)
                mode = fs::perms(*planned.entry.mode);
            if (mode != fs::perms::unknown)
                fs::permissions(download, mode & fs::perms::mask, ec);
            // When no mode was set, ec is still clear from the last successful call, so this test
            // cannot report an old error.
            if (ec)
                throw UpdateRefused("无法设置 " + name + " 的权限：" + ec.message());
            fs::rename(download, destination, ec);
            if (ec)
                throw UpdateRefused("无法放入 " + name + "：" + ec.message());
            log_.Add((step.kind == Kind::Replaced ? "已更新 " : "已新增 ") + name);
        }
        journal_.Remove(); // the commit: from here on the new files stay
        return true;
    } catch (const UpdateRefused& e) {
        log_.Add(std::string("替换文件失败：") + e.what() + "；回滚");
    }
    // The whole list goes in, including steps the loop never reached.
    const auto problems = journal_.Rollback(steps, [this](std::string_view line) { log_.Add(line); });
    for (const std::string& p : problems)
        log_.Add(p);
    // The journal is removed only after a rollback without problems. Otherwise it stays, Run
    // leaves the work folder alone, and recoverLocked() repeats the rollback on the next start.
    if (problems.empty()) {
        try {
            journal_.Remove();
            log_.Add("回滚完成，已安装的文件没有改动");
            return false;
        } catch (const UpdateRefused& e) {
            log_.Add(e.what());
        }
    }
    log_.Add("回滚未能完成，目录 .wupdate 保留，下次启动再试");
    return false;
}

} // namespace tarvix::launcher
