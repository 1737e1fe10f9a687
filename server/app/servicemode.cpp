/*
 * Runs the server without a window until a signal ends it. Settings are loaded and the database is
 * created once; starting is then retried until it works, and afterwards the main thread only waits
 * for signals. Log lines go to standard error.
 */
#include "server/app/servicemode.h"

#include "database/databasefile.h"
#include "database/procedures.h"
#include "server/app/connectionsettings.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"

#include <csignal>
#include <ctime>
#include <exception>
#include <iostream>
#include <mutex>

namespace tarvix::server {

namespace {

std::mutex logMutex;

void log(const std::string& line)
{
    // The server also gets this function as its observer and log sink; the lock keeps lines from
    // different threads whole.
    std::lock_guard lock(logMutex);
    std::cerr << line << std::endl;
}

// Signals are taken synchronously: blocked before any thread starts, so every worker
// inherits the mask, and waited for on the main thread.
sigset_t controlSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

// The next control signal, or 0 when the time-out (seconds, < 0 = none) passes first.
int waitSignal(const sigset_t& set, int seconds)
{
    for (;;) {
        int sig;
        if (seconds < 0) {
            sig = sigwaitinfo(&set, nullptr);
        } else {
            // A wait interrupted by another signal begins again with the full time-out.
            const timespec timeout {seconds, 0};
            sig = sigtimedwait(&set, nullptr, &timeout);
            if (sig < 0 && errno == EAGAIN)
                return 0;
        }
        if (sig > 0)
            return sig;
        // Any other error is reported as SIGTERM, so the caller shuts down instead of looping on a
        // failing wait.
        if (errno != EINTR)
            return SIGTERM;
    }
}

} // namespace

int runServiceMode(const std::filesystem::path& programFolder)
{
    const sigset_t signals = controlSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        const ServerSettings settings = ServerSettings::load(programFolder / kSetupIniName);
        ServerCoreSettings core = CoreSettingsOf(settings, programFolder);
        if (database::createDatabaseIfMissing(core.database))
            log("新建数据库：" + core.database.path);

        // The server is given a pointer to the registry, so the registry is declared first and
        // destroyed last.
        const db::ProcedureRegistry procedures = database::systemProcedures({.navFolder = programFolder / "Proc"});
        ServerCore server(std::move(core), &procedures);
        server.setInfoObserver(log);
        server.setBackupSettings({settings.backupStart, settings.backupTimes, settings.backupPath});
        server.dm().setLogSink(log);

        for (;;) {
            try {
                server.start();
                break;
            } catch (const std::exception& e) {
                log(e.what());
                // A failed start is tried again after 10 seconds, or at once on SIGHUP; SIGTERM
                // and SIGINT end the program with status 0.
                const int sig = waitSignal(signals, 10);
                if (sig == SIGTERM || sig == SIGINT)
                    return 0;
            }
        }
        for (;;) {
            // Without a time-out the result is never 0, so whatever is not SIGHUP means stop.
            const int sig = waitSignal(signals, -1);
            if (sig == SIGHUP) {
                server.clearCaches();
                continue;
            }
            server.stop();
            return 0;
        }
    } catch (const std::exception& e) {
        // Reached when loading the settings or creating the database throws, for instance; a
        // failing start is handled by the retry loop.
        log(e.what());
        return 1;
    }
}

} // namespace tarvix::server
