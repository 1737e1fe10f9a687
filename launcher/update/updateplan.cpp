/*
 * Compares a manifest with the install and lists what has to be fetched, writing nothing itself.
 * Make resolves the root once, checks that each listed target still lies below it after links are
 * followed, and then keeps the files whose size or digest differs. The launcher's entry is
 * compared with the running program's own path instead.
 */
#include "launcher/update/updateplan.h"

#include "launcher/update/filehash.h"

namespace tarvix::launcher {

namespace {

namespace fs = std::filesystem;

// Compares whole path components, so /opt/app2 is not below /opt/app. The root itself does not
// count as below.
bool isBelow(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return p != path.end();
}

// The size is compared first, which spares hashing a file that differs anyway. A file that is
// missing or cannot be read counts as out of date.
bool upToDate(const UpdateEntry& entry, const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != entry.size || ec)
        return false;
    const auto sha = sha256OfFile(file);
    return sha && *sha == entry.sha256;
}

} // namespace

TUpdatePlan TUpdatePlan::Make(const TUpdateManifest& manifest, const fs::path& root, const fs::path& launcherFile,
                              bool withLauncher)
{
    std::error_code ec;
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec)
        throw UpdateRefused("无法访问目录 " + root.string() + "：" + ec.message());
    TUpdatePlan plan;
    for (const UpdateEntry& entry : manifest.Files) {
        // The link check runs even for files already up to date. weakly_canonical also accepts a
        // target that does not exist yet.
        const fs::path destination = root / entry.target;
        // A folder or the file itself linked elsewhere would carry the write out of the install.
        const fs::path real = fs::weakly_canonical(destination, ec);
        if (ec || !isBelow(real, realRoot))
            throw UpdateRefused("升级文件 " + entry.target + " 的位置不安全：经链接指向安装目录之外");
        if (!upToDate(entry, destination))
            plan.Fetches.push_back({entry, destination, false});
    }
    if (manifest.Launcher && !upToDate(*manifest.Launcher, launcherFile)) {
        if (withLauncher)
            plan.Fetches.push_back({*manifest.Launcher, launcherFile, true});
        else
            plan.LauncherLeftOut = true;
    }
    return plan;
}

} // namespace tarvix::launcher
