// Tarvix: what users start. Brings the client files up to date, then starts the client.

#include "launcher/fmwebupdate.h"
#include "launcher/update/updatelog.h"
#include "platform/desktop/programicon.h"
#include "platform/desktop/toolkitlanguage.h"
#include "platform/sysinfo/runlock.h"
#include "platform/text/programname.h"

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

} // namespace

int main(int argc, char** argv)
{
    using namespace tarvix::launcher;
    tarvix::sysinfo::holdRunLock();
    // Read before the update may replace the file: executing /proc/self/exe afterwards would run
    // the old, deleted program again.
    const std::filesystem::path program = tarvix::text::runningProgramFile(argv[0]);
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
    tarvix::desktop::PrepareToolkitLanguage();
    QApplication app(qtArgc, qtArgs.data());
    tarvix::desktop::InstallToolkitLanguage(app);
    QApplication::setWindowIcon(tarvix::desktop::ProgramIcon());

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
