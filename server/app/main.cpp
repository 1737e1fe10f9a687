// TarvixServiceExpress: the application server program.

#include "platform/text/programname.h"
#include "server/app/modedecision.h"
#include "server/app/servicemode.h"
#include "server/app/systemdunit.h"
#include "server/app/windowmode.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

// Picks the run mode and returns its exit status. The program file's name yields the service
// identity, which is weighed with the process facts and the installed unit. Install and uninstall
// print their result and end; service mode is handed only the program's folder; what remains is
// window mode.
int main(int argc, char** argv)
{
    using namespace tarvix::server;
    const std::filesystem::path program = tarvix::text::runningProgramFile(argv[0]);
    const ServiceIdentity service = ServiceIdentityOf(GetAppName(program));
    const SystemdHost systemd = LocalSystemd();
    const ServerMode mode = InitServiceMode(service, CurrentModeFacts(argc, argv), SystemUnitLookup(systemd));
    if (mode == ServerMode::Install || mode == ServerMode::Uninstall) {
        const auto result = mode == ServerMode::Install ? InstallService(service, program, systemd)
                                                        : UninstallService(service, systemd);
        std::cerr << result.message << '\n';
        return result.status;
    }
    if (mode == ServerMode::Service)
        return runServiceMode(program.parent_path());
    // QT_QPA_PLATFORM counts too, since it can select a Qt platform that needs no display. With
    // none of the three set, the program ends here before any window code runs.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::cerr << "没有图形显示，无法打开窗口：请以 --service 参数无窗口运行（设置取自程序目录下的 Setup.ini）\n";
        return 2;
    }
    return runWindowMode(argc, argv, program, service);
}
