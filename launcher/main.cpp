// Tarvix: what users start. Brings the client files up to date, then starts the client.

#include "launcher/fmwebupdate.h"
#include "launcher/update/updatelog.h"

#include <QApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Set in the environment of a launcher that restarted after replacing itself; it never replaces
// itself again, so a broken publication cannot restart it for ever. Not passed to the client,
// so the next start (a re-login) may update the launcher again.
constexpr char kRestartMarker[] = "TARVIX_LAUNCHER_RESTARTED";

// Read before anything replaces the program: afterwards /proc/self/exe names the old, deleted
// file, and executing it would run the old program again.
std::filesystem::path programFile(const char* argv0)
{
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(argv0) : self;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tarvix::launcher;
    const std::filesystem::path program = programFile(argv[0]);
    const bool restarted = std::getenv(kRestartMarker) != nullptr;

    // Without a display the update still runs and messages go to standard error.
    std::vector<char*> qtArgs(argv, argv + argc);
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        qtArgs.push_back(platformOption);
        qtArgs.push_back(offscreen);
    }
    int qtArgc = int(qtArgs.size());
    qtArgs.push_back(nullptr);
    QApplication app(qtArgc, qtArgs.data());

    LauncherOptions options;
    options.folder = program.parent_path();
    options.programFile = program;
    options.restarted = restarted;
    options.clientEnvironment.remove(QString::fromLatin1(kRestartMarker));
    if (const char* path = std::getenv("PATH"))
        options.searchPath = path;
    TFmWebUpdate form(options);
    if (!form.LoadSetupAndUpdate())
        return 1;
    if (form.LauncherReplaced()) {
        TUpdateLog(options.folder).Add("启动程序已更新，重新启动");
        ::setenv(kRestartMarker, "1", 1);
        ::execv(program.c_str(), argv);
        // The new program is in place for the next start; this one starts the client now.
        TUpdateLog(options.folder).Add("无法重新启动 " + program.string() + "：" + std::strerror(errno));
    }
    return form.StartMainApp() ? 0 : 1;
}
