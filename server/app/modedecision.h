#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::server {

// The program file's name without folder and extension.
std::string GetAppName(const std::filesystem::path& program);

// The systemd unit the program installs as: the name is the application name with every blank
// made "_" (bytes a unit name cannot hold are escaped as systemd-escape does), the display name
// keeps the blanks.
struct ServiceIdentity {
    std::string name;
    std::string displayName;
    std::string unitFileName() const { return name + ".service"; }
};
ServiceIdentity ServiceIdentityOf(std::string_view appName);

enum class ServerMode { Window, Service, Install, Uninstall };

// What the decision looks at, gathered once at start-up.
struct ModeFacts {
    std::vector<std::string> arguments; // after the program name
    bool startedBySystemd = false; // INVOCATION_ID in the environment
    bool hasDisplay = false; // DISPLAY or WAYLAND_DISPLAY
    std::string currentUser;
};

// The text of the installed unit of that file name, nothing when there is none.
using UnitLookup = std::function<std::optional<std::string>(const std::string& unitFileName)>;

// The account a unit's service runs under: its last [Service] User=, "root" when it names none
// (systemd's default, as LocalSystem is the service manager's).
std::string UnitUser(std::string_view unitText);

// install/uninstall switches ("-", "--", "/" or "\" before them, any letter case) manage the
// unit; "--service", or a start by systemd without a display, is service mode; so is an
// installed unit of this service that runs under the current user (names compared without
// regard to case); anything else is window mode.
ServerMode InitServiceMode(const ServiceIdentity& service, const ModeFacts& facts, const UnitLookup& lookup);
inline bool IsServiceMode(ServerMode mode)
{
    return mode != ServerMode::Window;
}

// This process's facts.
ModeFacts CurrentModeFacts(int argc, char** argv);

} // namespace tarvix::server
