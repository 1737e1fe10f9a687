/*
 * Keeps the undo list of a file swap on disk and plays it back. Write turns the steps into
 * tab-separated lines in GB18030, Read parses and checks them again, and Rollback takes the parsed
 * steps and reverses them against the install. The order matters: Write comes before the first
 * file is touched, and Remove comes only once the swap is complete or undone, because a journal
 * still present is what marks a swap as unfinished. Rollback itself leaves the journal in place,
 * so removing it is the caller's step.
 */
#include "launcher/update/updatejournal.h"

#include "launcher/update/filehash.h"
#include "launcher/update/updatemanifest.h"
#include "platform/text/encoding.h"

#include <QSaveFile>

namespace tarvix::launcher {

namespace fs = std::filesystem;

namespace {

// First field of each journal line, shared by Write and Read. A changed word makes a journal left
// by an interrupted swap unreadable, so that swap can no longer be undone.
constexpr std::string_view kFolder = "folder";
constexpr std::string_view kReplaced = "replaced";
constexpr std::string_view kNew = "new";

} // namespace

TUpdateJournal::TUpdateJournal(fs::path root, fs::path work)
    : root_(std::move(root))
    , work_(std::move(work))
{
}

bool TUpdateJournal::Exists() const
{
    // symlink_status looks at the entry itself, so a link counts as a journal even when its target
    // is gone.
    std::error_code ec;
    return fs::exists(fs::symlink_status(file(), ec));
}

void TUpdateJournal::Write(const std::vector<Step>& steps) const
{
    // The local name does not hide the namespace: before :: the compiler looks only for namespaces
    // and types, so text::toGb18030 below still resolves.
    std::string text;
    for (const Step& s : steps) {
        switch (s.kind) {
        case Kind::Folder:
            text += std::string(kFolder) + "\t" + s.target.string() + "\n";
            break;
        case Kind::Replaced:
            text += std::string(kReplaced) + "\t" + s.target.string() + "\t" + s.backup.string() + "\n";
            break;
        case Kind::New:
            text += std::string(kNew) + "\t" + s.target.string() + "\t" + s.sha256 + "\n";
            break;
        }
    }
    const std::string bytes = text::toGb18030(text);
    // QSaveFile flushes the data to disk before it renames.
    QSaveFile out(qtPath(file()));
    // The order of the tests matters: commit runs only after a complete write. Otherwise QSaveFile
    // drops its temporary file when it goes out of scope, and an earlier journal stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !out.commit())
        throw UpdateRefused("无法写入升级记录 " + file().string() + "：" + out.errorString().toStdString());
}

// One bad line refuses the whole journal, so Rollback never gets a partial list. An empty file
// gives no steps, a blank line is refused, and the last line may lack its line feed.
std::vector<TUpdateJournal::Step> TUpdateJournal::Read() const
{
    std::string text;
    try {
        text = text::readGb18030File(file()).text;
    } catch (const text::TextFileError& e) {
        throw UpdateRefused(e.what());
    }
    std::vector<Step> steps;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> f;
        // Splits at tabs and keeps empty fields, so the field counts tested below are exact:
        // "new", a target and a trailing tab still make three fields, the last one empty.
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        auto bad = [&] { return UpdateRefused("升级记录 " + file().string() + " 有无法识别的行：" + line); };
        // Rollback renames and deletes at these paths, so they pass the same test as a control
        // file's targets: a line naming ../x stops here, before anything on disk changes.
        if (f.size() < 2 || !TUpdateManifest::TargetProblem(f[1]).empty())
            throw bad();
        Step s;
        s.target = f[1];
        if (f[0] == kFolder && f.size() == 2) {
            s.kind = Kind::Folder;
        } else if (f[0] == kReplaced && f.size() == 3 && TUpdateManifest::TargetProblem(f[2]).empty()) {
            s.kind = Kind::Replaced;
            s.backup = f[2];
        } else if (f[0] == kNew && f.size() == 3) {
            s.kind = Kind::New;
            s.sha256 = f[2];
        } else {
            throw bad();
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

void TUpdateJournal::Remove() const
{
    // An absent file is no error for fs::remove, so removing twice succeeds.
    std::error_code ec;
    fs::remove(file(), ec);
    if (ec)
        throw UpdateRefused("无法删除升级记录 " + file().string() + "：" + ec.message());
}

std::vector<std::string> TUpdateJournal::Rollback(const std::vector<Step>& steps,
                                                  const std::function<void(std::string_view)>& note) const
{
    std::vector<std::string> problems;
    // Backwards, so that contents go before their folder. With the steps Folder a, Folder a/b, New
    // a/b/x, the file goes first, then a/b, then a, each folder being empty by its turn. A failed
    // rename or removal of a file is collected and the remaining steps still run.
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        const fs::path destination = root_ / s->target;
        const std::string name = s->target.string();
        std::error_code ec;
        switch (s->kind) {
        case Kind::Folder:
            // Only an empty folder goes: whatever else landed in it stays.
            if (fs::is_directory(fs::symlink_status(destination, ec)) && fs::is_empty(destination, ec) &&
                fs::remove(destination, ec))
                note("已删除新建的目录 " + name);
            break;
        case Kind::Replaced: {
            const fs::path backup = work_ / s->backup;
            if (!fs::exists(fs::symlink_status(backup, ec)))
                break; // never moved aside, or already back
            // The rename also replaces a new file already standing at the destination. It cannot
            // cross file systems, so the work folder has to share one with the install.
            fs::rename(backup, destination, ec);
            if (ec)
                problems.push_back("无法恢复 " + name + "：" + ec.message());
            else
                note("已恢复 " + name);
            break;
        }
        case Kind::New:
            if (!fs::is_regular_file(fs::symlink_status(destination, ec)))
                break;
            // The name alone does not prove the file came from the swap. One with another digest
            // is kept, with a note but not as a problem.
            if (sha256OfFile(destination) != s->sha256) {
                note("保留 " + name + "：不是本次升级放入的文件");
                break;
            }
            if (fs::remove(destination, ec))
                note("已删除新增的 " + name);
            else
                problems.push_back("无法删除新增的 " + name + "：" + ec.message());
            break;
        }
    }
    return problems;
}

} // namespace tarvix::launcher
