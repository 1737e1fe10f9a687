#pragma once

#include "server/app/modedecision.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarvix::server {

// The unit /install writes: the program run with --service from its own folder, restarted
// when it fails, started with the machine once enabled.
std::string UnitText(const ServiceIdentity& service, const std::filesystem::path& program);

// Runs a command (program looked up on PATH, then its arguments); answers its exit status,
// or 127 when it could not be run.
using CommandRunner = std::function<int(const std::vector<std::string>& command)>;
int RunCommand(const std::vector<std::string>& command);

// The system's systemd as install and uninstall reach it.
struct SystemdHost {
    bool running = false; // systemd is the init system
    std::filesystem::path unitFolder; // where installed units are written
    std::vector<std::filesystem::path> searchFolders; // where installed units are found
    CommandRunner run;
};
SystemdHost LocalSystemd();

// The installed unit's text when systemd runs and one of its folders holds the unit.
UnitLookup SystemUnitLookup(const SystemdHost& host);

struct ServiceCommandResult {
    int status = 0; // the program's exit status
    std::string message;
};

// Writes the unit, reloads systemd and enables the unit.
ServiceCommandResult InstallService(
    const ServiceIdentity& service, const std::filesystem::path& program, const SystemdHost& host);
// Disables and stops the unit, removes its file and reloads systemd.
ServiceCommandResult UninstallService(const ServiceIdentity& service, const SystemdHost& host);

} // namespace tarvix::server
