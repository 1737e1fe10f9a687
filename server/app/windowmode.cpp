#include "server/app/windowmode.h"

#include "database/procedures.h"
#include "server/app/connectionsettings.h"
#include "server/app/fmdbserver.h"
#include "platform/desktop/toolkitlanguage.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <iostream>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tarvix::server {

namespace {

// The session ending (SIGTERM, or SIGINT from a terminal) closes the program as "&退出服务"
// would, stopping the listener and saving Setup.ini; SIGHUP empties the caches. The signals are
// blocked before any thread starts and read on the window's thread.
class ControlSignals {
public:
    ControlSignals()
    {
        sigemptyset(&set_);
        sigaddset(&set_, SIGTERM);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        fd_ = ::signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~ControlSignals()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void watch(ServerCore& core)
    {
        if (fd_ < 0)
            return;
        auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, [this, &core] {
            signalfd_siginfo info {};
            while (::read(fd_, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGHUP)
                    core.clearCaches();
                else
                    QCoreApplication::exit(
                        0); // not quit(): the window refuses close events while it lives on in the tray
            }
        });
    }

private:
    sigset_t set_;
    int fd_ = -1;
};

} // namespace

int runWindowMode(int argc, char** argv, const std::filesystem::path& programFile, const ServiceIdentity& service)
{
    ControlSignals controlSignals;
    desktop::PrepareToolkitLanguage();
    QApplication app(argc, argv);
    desktop::InstallToolkitLanguage(app);
    // The window lives on in the tray while hidden, and closing a message must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    const std::filesystem::path folder = programFile.parent_path();
    try {
        const ServerSettings settings = ServerSettings::load(folder / kSetupIniName);
        const db::ProcedureRegistry procedures = database::systemProcedures({.navFolder = folder / "Proc"});
        ServerCore core(CoreSettingsOf(settings, folder), &procedures);
        TFmDBServer window(core, {folder, programFile, service});
        window.setBackupHook([&core](const std::filesystem::path& backupFolder, std::string& error) {
            return core.backupNow(backupFolder, error);
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &TFmDBServer::releaseOnQuit);
        controlSignals.watch(core);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("Tarvix_应用服务器精简版"), QString::fromStdString(e.what()));
        return 1;
    }
}

} // namespace tarvix::server
