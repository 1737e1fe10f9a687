// tarvix-mkupdate <folder> [--launcher <file>] [--version <text>]
// Writes update.inf for a folder tree that is then put on a web server as it is.

#include "launcher/update/updatepublisher.h"
#include "platform/text/encoding.h"

#include <QCoreApplication>
#include <QDateTime>

#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::cerr << "用法：tarvix-mkupdate <目录> [--launcher <启动程序>] [--version <版本>]\n";
    return 2;
}

// A launcher from elsewhere (the build's, say) is published from inside the folder.
fs::path launcherInside(const fs::path& folder, const fs::path& launcher)
{
    // Both paths are resolved first, so links and ".." parts do not mislead the comparison. With
    // folder /srv/pub, /srv/pub/bin/app gives "bin/app" and stays where it is, while /opt/app
    // gives "../../opt/app" and is copied.
    const fs::path relative = fs::weakly_canonical(launcher).lexically_relative(fs::weakly_canonical(folder));
    if (!relative.empty() && *relative.begin() != "..")
        return launcher;
    const fs::path copy = folder / launcher.filename();
    // Replaces a file of the same name at the top of the folder.
    fs::copy_file(launcher, copy, fs::copy_options::overwrite_existing);
    std::cout << "已复制启动程序到 " << copy.string() << '\n';
    return copy;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace tarvix::launcher;
    fs::path folder;
    fs::path launcher;
    std::string version;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value, falls through to the "-" test and ends in usage(),
        // as does a second folder.
        if (arg == "--launcher" && i + 1 < argc)
            launcher = argv[++i];
        else if (arg == "--version" && i + 1 < argc)
            version = argv[++i];
        else if (arg.starts_with("-") || !folder.empty())
            return usage();
        else
            folder = arg;
    }
    if (folder.empty())
        return usage();
    try {
        std::error_code ec;
        // The copy is made before Scan, which then gets a tree that already holds the launcher.
        // The ec overloads make a missing path count as false instead of throwing, and the
        // launcher is then passed on as given.
        if (!launcher.empty() && fs::is_regular_file(launcher, ec) && fs::is_directory(folder, ec))
            launcher = launcherInside(folder, launcher);
        // Also serves as the version when none is given, so two runs within one minute get the
        // same one.
        const std::string date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")).toStdString();
        const TUpdateManifest manifest =
            TUpdatePublisher::Scan(folder, launcher, version.empty() ? date : version, date);
        TUpdatePublisher::Write(folder, manifest);
        std::cout << "已写入 " << (folder / TUpdateManifest::FileName).string() << "：" << manifest.Files.size()
                  << " 个文件" << (manifest.Launcher ? "，启动程序 " + manifest.Launcher->target : std::string())
                  << '\n';
        return 0;
    } catch (const UpdateRefused& e) {
        std::cerr << e.what() << '\n';
    } catch (const tarvix::text::TextFileError& e) {
        std::cerr << e.what() << '\n';
    } catch (const fs::filesystem_error& e) {
        std::cerr << "无法复制启动程序：" << e.what() << '\n';
    }
    return 1;
}
