/*
 * Builds a control file from a folder that holds a finished install. Scan walks the tree, skips
 * the launcher's own files at the top level, and has entryFor check, measure and hash each
 * remaining file; the launcher goes into its own entry, the others into a sorted list. Write then
 * stores the rendered manifest in a folder. A file that cannot be published stops the scan with
 * UpdateRefused instead of being dropped.
 */
#include "launcher/update/updatepublisher.h"

#include "launcher/update/filehash.h"
#include "platform/text/encoding.h"

#include <algorithm>

namespace tarvix::launcher {

namespace fs = std::filesystem;

namespace {

bool sameIgnoringCase(std::string a, std::string b)
{
    auto lower = [](std::string& s) {
        for (char& c : s)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    };
    lower(a);
    lower(b);
    return a == b;
}

// Applied to top-level names only, and skips them silently where TargetProblem would stop the
// scan. The control file is here because it cannot list its own digest.
bool leftOut(const std::string& target)
{
    return target.starts_with(".wupdate") || sameIgnoringCase(target, std::string(TUpdateManifest::FileName)) ||
           sameIgnoringCase(target, "setup.ini") || sameIgnoringCase(target, "WUPDATE.LOG");
}

UpdateEntry entryFor(const fs::path& file, const std::string& target)
{
    // The control file is an INI text: its reader trims names, takes ';' lines for comments and
    // splits at the first '='.
    std::string problem = TUpdateManifest::TargetProblem(target);
    if (problem.empty() && (target.find('=') != std::string::npos || target.front() == ';' ||
                            target.front() == ' ' || target.back() == ' '))
        problem = "名称不能含有 =，不能以 ; 开头，也不能以空格开头或结尾";
    if (!problem.empty())
        throw UpdateRefused("文件 " + target + " 不能发布：" + problem);
    std::error_code ec;
    UpdateEntry entry;
    entry.target = target;
    // The error code is tested after hashing, so one check covers both the size and the digest.
    entry.size = fs::file_size(file, ec);
    const auto sha = sha256OfFile(file);
    if (ec || !sha)
        throw UpdateRefused("无法读取文件 " + file.string());
    entry.sha256 = *sha;
    const fs::perms perms = fs::status(file, ec).permissions();
    constexpr fs::perms anyExec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Only executables carry a mode: 0755 has execute bits and is recorded, 0644 has none and
    // leaves the field unset.
    if ((perms & anyExec) != fs::perms::none)
        entry.mode = unsigned(perms & fs::perms::all);
    return entry;
}

} // namespace

TUpdateManifest TUpdatePublisher::Scan(const fs::path& folder, const fs::path& launcher, std::string version,
                                       std::string date)
{
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root))
        throw UpdateRefused("找不到目录 " + folder.string());
    fs::path launcherTarget;
    if (!launcher.empty()) {
        const fs::path real = fs::weakly_canonical(launcher, ec);
        // Both paths are resolved, so the relative form shows where the launcher lies: bin/run
        // inside the folder, a leading .. outside it. The folder itself gives "." and fails the
        // regular file test.
        launcherTarget = real.lexically_relative(root);
        if (ec || launcherTarget.empty() || *launcherTarget.begin() == ".." || !fs::is_regular_file(real))
            throw UpdateRefused("启动程序 " + launcher.string() + " 不是目录 " + folder.string() + " 中的文件");
    }

    TUpdateManifest manifest;
    manifest.Version = std::move(version);
    manifest.Date = std::move(date);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string target = it->path().lexically_relative(root).generic_string();
        if (it.depth() == 0 && leftOut(target)) {
            // Has to come before the iterator moves on, or the walk would descend into the work
            // folder.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            continue;
        if (!it->is_regular_file())
            throw UpdateRefused("文件 " + target + " 不能发布：不是普通文件（或是断开的链接）");
        // Without a launcher the path is empty and equals no target, so each file goes into the
        // list.
        if (target == launcherTarget.generic_string())
            manifest.Launcher = entryFor(it->path(), target);
        else
            manifest.Files.push_back(entryFor(it->path(), target));
    }
    // A failed step ends the loop like a normal finish; this test keeps a partial list from being
    // published.
    if (ec)
        throw UpdateRefused("无法读取目录 " + folder.string() + "：" + ec.message());
    // Directory order is unspecified; sorting gives the same list for the same tree.
    std::sort(manifest.Files.begin(), manifest.Files.end(),
              [](const UpdateEntry& a, const UpdateEntry& b) { return a.target < b.target; });
    return manifest;
}

void TUpdatePublisher::Write(const fs::path& folder, const TUpdateManifest& manifest)
{
    // The file may go into the scanned folder itself, since leftOut skips it in the next Scan.
    text::writeGb18030File(folder / TUpdateManifest::FileName, manifest.Render());
}

} // namespace tarvix::launcher
