/*
 * Decides how the program runs from its arguments, environment, user and installed unit.
 * CurrentModeFacts gathers the process's side, ServiceIdentityOf derives the unit name to look up,
 * and InitServiceMode weighs them in a fixed order, using UnitUser to read the account out of the
 * unit's text.
 */
#include "server/app/modedecision.h"
#include "platform/text/textcompare.h"

#include "platform/text/trim.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tarvix::server {

namespace {

// Strips one prefix and compares the whole rest: "/INSTALL" and "--install" match "install", while
// a bare "install" does not.
bool isSwitch(std::string_view argument, std::string_view name)
{
    if (argument.starts_with("--"))
        argument.remove_prefix(2);
    else if (!argument.empty() && (argument[0] == '-' || argument[0] == '/' || argument[0] == '\\'))
        argument.remove_prefix(1);
    else
        return false;
    return text::sameText(argument, name);
}

bool unitNameByte(unsigned char c, bool first)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':')
        return true;
    return c == '.' && !first;
}

} // namespace

std::string GetAppName(const std::filesystem::path& program)
{
    return program.stem().string();
}

// Works byte by byte, so each byte of a multi-byte character is escaped separately. "My App+1"
// becomes "My_App\x2b1", and ".app" becomes "\x2eapp" because a dot is not kept in first place.
ServiceIdentity ServiceIdentityOf(std::string_view appName)
{
    static constexpr char hex[] = "0123456789abcdef";
    ServiceIdentity id;
    id.displayName = appName;
    for (std::size_t i = 0; i < appName.size(); ++i) {
        const auto c = static_cast<unsigned char>(appName[i]);
        if (c == ' ')
            id.name += '_';
        else if (unitNameByte(c, i == 0))
            id.name += char(c);
        else
            id.name += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
    return id;
}

std::string UnitUser(std::string_view unitText)
{
    std::string user;
    bool inService = false;
    while (!unitText.empty()) {
        const auto end = unitText.find('\n');
        const std::string_view line = text::trimmed(unitText.substr(0, end));
        unitText = end == std::string_view::npos ? std::string_view() : unitText.substr(end + 1);
        // Each section header switches the flag, so User= lines under other sections are ignored.
        if (line.starts_with('['))
            inService = line == "[Service]";
        else if (inService && line.starts_with("User") && text::trimmed(line.substr(4)).starts_with('='))
            user = text::trimmed(text::trimmed(line.substr(4)).substr(1));
    }
    return user.empty() ? "root" : user;
}

ServerMode InitServiceMode(const ServiceIdentity& service, const ModeFacts& facts, const UnitLookup& lookup)
{
    // The first install or uninstall switch wins, and both outrank "--service" wherever they
    // stand.
    for (const auto& argument : facts.arguments) {
        if (isSwitch(argument, "install"))
            return ServerMode::Install;
        if (isSwitch(argument, "uninstall"))
            return ServerMode::Uninstall;
    }
    if (std::find(facts.arguments.begin(), facts.arguments.end(), "--service") != facts.arguments.end())
        return ServerMode::Service;
    if (facts.startedBySystemd && !facts.hasDisplay)
        return ServerMode::Service;
    // The unit is looked up only when neither arguments nor environment have settled the mode.
    const auto unit = lookup(service.unitFileName());
    if (unit && text::sameText(UnitUser(*unit), facts.currentUser))
        return ServerMode::Service;
    return ServerMode::Window;
}

ModeFacts CurrentModeFacts(int argc, char** argv)
{
    ModeFacts facts;
    // With argc 0 the range starts and ends at argv, giving no arguments.
    facts.arguments.assign(argv + std::min(argc, 1), argv + argc);
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as absent.
        return value && *value;
    };
    facts.startedBySystemd = set("INVOCATION_ID");
    facts.hasDisplay = set("DISPLAY") || set("WAYLAND_DISPLAY");
    // If the user has no passwd entry, currentUser stays empty and matches no unit, as UnitUser
    // never returns an empty name.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        facts.currentUser = pw->pw_name;
    return facts;
}

} // namespace tarvix::server
