#include "server/app/windowmode.h"

#include "database/procedures.h"
#include "server/app/connectionsettings.h"
#include "server/app/fmdbserver.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

namespace tarvix::server {

int runWindowMode(int argc, char** argv, const std::filesystem::path& programFile, const ServiceIdentity& service)
{
    QApplication app(argc, argv);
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
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("Tarvix_应用服务器精简版"), QString::fromStdString(e.what()));
        return 1;
    }
}

} // namespace tarvix::server
