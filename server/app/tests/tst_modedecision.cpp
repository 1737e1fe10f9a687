// The mode decision, the service's names and its systemd unit, install and uninstall against a
// unit folder of the test's own.

#include "server/app/modedecision.h"
#include "server/app/systemdunit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace tarvix::server;
namespace fs = std::filesystem;

namespace {

// Checks how the facts of a start lead to a server mode, how a program path becomes service names
// and unit text, and how install and uninstall deal with systemd. The tables feed one row after
// another to the functions under test and name the row or text in a failure. The install tests use
// FakeSystemd, whose host() offers a folder of its own and a runner that records commands instead
// of running them. The unit written there is read back through SystemUnitLookup, so the mode
// decision is also tested on an installed file.
struct ModeRow {
    const char* what;
    std::vector<std::string> arguments;
    bool startedBySystemd;
    bool hasDisplay;
    // No value means that no such unit is installed, which differs from a unit without a User=
    // line.
    std::optional<std::string> unit; // TarvixServiceExpress.service
    std::string currentUser;
    ServerMode expected;
};

// Names no user, so it stands for a service run by root: it matches the user "root" and not
// "alice".
const char* const kRootUnit = "[Unit]\nDescription=x\n\n[Service]\nExecStart=/x --service\n";

std::string readFile(const fs::path& file)
{
    // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened
    // gives "".
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ModeDecision, Table)
{
    // The rows fix an order of precedence. An install or uninstall switch comes first, even after
    // "--service"; then "--service" itself; then a start by systemd without a display; last, a
    // unit whose user is the current one. The switches take "/", "-", "\" or "--" in any letter
    // case but must be the whole word, so "/installer" opens the window. For the unit, the last
    // User= in [Service] decides: "bob" then "alice" gives alice, and an empty value goes back to
    // root.
    const ModeRow rows[] = {
        {"nothing", {}, false, true, std::nullopt, "alice", ServerMode::Window},
        {"slash install", {"/install"}, false, true, std::nullopt, "alice", ServerMode::Install},
        {"dash, upper case", {"-INSTALL"}, false, false, std::nullopt, "alice", ServerMode::Install},
        {"backslash, mixed case", {"\\InStAll"}, false, true, std::nullopt, "alice", ServerMode::Install},
        {"double dash", {"--install"}, false, true, std::nullopt, "alice", ServerMode::Install},
        {"slash uninstall", {"/uninstall"}, false, true, std::nullopt, "alice", ServerMode::Uninstall},
        {"dash uninstall, mixed case", {"-UnInstall"}, false, true, std::nullopt, "alice", ServerMode::Uninstall},
        {"switch after another argument", {"x", "/uninstall"}, false, true, std::nullopt, "alice",
            ServerMode::Uninstall},
        {"the first switch counts", {"/uninstall", "/install"}, false, true, std::nullopt, "alice",
            ServerMode::Uninstall},
        {"a switch wins over --service", {"--service", "/install"}, false, true, std::nullopt, "alice",
            ServerMode::Install},
        {"no switch character", {"install"}, false, true, std::nullopt, "alice", ServerMode::Window},
        {"longer word", {"/installer"}, false, true, std::nullopt, "alice", ServerMode::Window},
        {"--service", {"--service"}, false, true, std::nullopt, "alice", ServerMode::Service},
        {"one dash is not --service", {"-service"}, false, true, std::nullopt, "alice", ServerMode::Window},
        {"systemd without a display", {}, true, false, std::nullopt, "alice", ServerMode::Service},
        {"systemd with a display", {}, true, true, std::nullopt, "alice", ServerMode::Window},
        {"no display, not systemd", {}, false, false, std::nullopt, "alice", ServerMode::Window},
        {"unit without User= runs as root", {}, false, true, kRootUnit, "root", ServerMode::Service},
        {"root's unit, other user", {}, false, true, kRootUnit, "alice", ServerMode::Window},
        {"unit user, other case", {}, false, true, "[Service]\nUser=Alice\n", "alice", ServerMode::Service},
        {"blanks around =", {}, false, true, "[Service]\n  User = alice \n", "alice", ServerMode::Service},
        {"unit of another user", {}, false, true, "[Service]\nUser=bob\n", "alice", ServerMode::Window},
        {"User= outside [Service]", {}, false, true, "[Unit]\nUser=alice\n[Service]\nType=simple\n", "alice",
            ServerMode::Window},
        {"last User= counts", {}, false, true, "[Service]\nUser=bob\nUser=alice\n", "alice", ServerMode::Service},
        {"empty User= means root", {}, false, true, "[Service]\nUser=alice\nUser=\n", "root", ServerMode::Service},
        {"commented User=", {}, false, true, "[Service]\n#User=alice\n", "alice", ServerMode::Window},
        {"UserX= is another key", {}, false, true, "[Service]\nUserX=alice\n", "alice", ServerMode::Window},
    };
    const ServiceIdentity service = ServiceIdentityOf("TarvixServiceExpress");
    for (const auto& row : rows) {
        const ModeFacts facts {row.arguments, row.startedBySystemd, row.hasDisplay, row.currentUser};
        // Answers for the full unit name only. If another name were asked for, the rows that
        // expect Service because of their unit would fail.
        const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
            return name == "TarvixServiceExpress.service" ? row.unit : std::nullopt;
        };
        const ServerMode mode = InitServiceMode(service, facts, lookup);
        EXPECT_EQ(mode, row.expected) << row.what;
        // Install and Uninstall count as service modes too; Window alone does not.
        EXPECT_EQ(IsServiceMode(mode), row.expected != ServerMode::Window) << row.what;
    }
}

TEST(ModeDecision, LooksUpTheUnitOfTheServiceName)
{
    std::vector<std::string> asked;
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        asked.push_back(name);
        return std::nullopt;
    };
    // No arguments and no start by systemd, so nothing decides earlier and the unit has to be
    // looked up. The blanks of the name become underscores in the unit's name, and it is asked for
    // exactly once.
    InitServiceMode(ServiceIdentityOf("Tarvix Service Express"), ModeFacts {{}, false, true, "alice"}, lookup);
    EXPECT_EQ(asked, std::vector<std::string> {"Tarvix_Service_Express.service"});
}

TEST(ServiceNames, Table)
{
    // The application name is the last part of the path without its last extension:
    // "My.Server.bin" gives "My.Server". In the service name a blank becomes "_", while letters,
    // digits, "-", "_", ":" and "." stay. Other bytes are written as \x and two hex digits, so "+"
    // becomes \x2b and each Chinese character gives three escapes, one for each UTF-8 byte. A dot
    // at the start is escaped as well. The display name keeps the text unchanged.
    const struct {
        const char* program;
        const char* appName;
        const char* name;
        const char* displayName;
    } rows[] = {
        {"/opt/tarvix/server/TarvixServiceExpress", "TarvixServiceExpress", "TarvixServiceExpress",
            "TarvixServiceExpress"},
        {"/opt/Tarvix Service Express.exe", "Tarvix Service Express", "Tarvix_Service_Express",
            "Tarvix Service Express"},
        {"relative/My.Server.bin", "My.Server", "My.Server", "My.Server"},
        {"/srv/a-b_c:d", "a-b_c:d", "a-b_c:d", "a-b_c:d"},
        {"/srv/Tarvix 服务", "Tarvix 服务", "Tarvix_\\xe6\\x9c\\x8d\\xe5\\x8a\\xa1", "Tarvix 服务"},
        {"/srv/.hidden.bin", ".hidden", "\\x2ehidden", ".hidden"},
        {"/srv/a+b", "a+b", "a\\x2bb", "a+b"},
    };
    for (const auto& row : rows) {
        const std::string appName = GetAppName(row.program);
        EXPECT_EQ(appName, row.appName) << row.program;
        const ServiceIdentity id = ServiceIdentityOf(appName);
        EXPECT_EQ(id.name, row.name) << row.program;
        EXPECT_EQ(id.displayName, row.displayName) << row.program;
        EXPECT_EQ(id.unitFileName(), std::string(row.name) + ".service") << row.program;
    }
}

TEST(SystemdUnit, WholeText)
{
    // The unit passes "--service", so the program runs as a service whatever the display. It has
    // no User= line, which means root, and InstallThenUninstall relies on that. With on-failure,
    // systemd does not restart the program after a clean exit.
    EXPECT_EQ(UnitText(ServiceIdentityOf("TarvixServiceExpress"), "/opt/tarvix/server/TarvixServiceExpress"),
        "[Unit]\n"
        "Description=TarvixServiceExpress\n"
        "After=network.target\n"
        "\n[Service]\n"
        "Type=simple\n"
        "ExecStart=\"/opt/tarvix/server/TarvixServiceExpress\" --service\n"
        "Environment=GLIBC_TUNABLES=glibc.malloc.hugetlb=1\n"
        "WorkingDirectory=/opt/tarvix/server\n"
        "Restart=on-failure\n"
        "\n[Install]\n"
        "WantedBy=multi-user.target\n");
}

TEST(SystemdUnit, QuotingTable)
{
    // systemd expands "%" in all three values, so it is doubled in each: "/srv/100%" becomes
    // "/srv/100%%". Only ExecStart is parsed as a command line, so only there is "$" doubled and
    // are quotes and backslashes escaped. The last row shows that "." and ".." are resolved:
    // "/srv/./x/../s" becomes "/srv/s".
    const struct {
        const char* appName;
        const char* program;
        const char* description;
        const char* execStart;
        const char* workingDirectory;
    } rows[] = {
        {"Tarvix Service", "/opt/my tarvix/Tarvix Service", "Description=Tarvix Service",
            "ExecStart=\"/opt/my tarvix/Tarvix Service\" --service", "WorkingDirectory=/opt/my tarvix"},
        {"50% off", "/srv/100%/50% off", "Description=50%% off", "ExecStart=\"/srv/100%%/50%% off\" --service",
            "WorkingDirectory=/srv/100%%"},
        {"s", "/srv/$HOME/a\"b\\c/s", "Description=s", "ExecStart=\"/srv/$$HOME/a\\\"b\\\\c/s\" --service",
            "WorkingDirectory=/srv/$HOME/a\"b\\c"},
        {"s", "/srv/./x/../s", "Description=s", "ExecStart=\"/srv/s\" --service", "WorkingDirectory=/srv"},
    };
    for (const auto& row : rows) {
        const std::string text = UnitText(ServiceIdentityOf(row.appName), row.program);
        // The line breaks on both sides make the match cover a whole line, so a longer value with
        // the same beginning does not pass.
        EXPECT_NE(text.find(std::string("\n") + row.description + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + row.execStart + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + row.workingDirectory + "\n"), std::string::npos) << text;
    }
}

TEST(SystemdUnit, RelativeProgramBecomesAbsolute)
{
    const std::string text = UnitText(ServiceIdentityOf("s"), "bin/s");
    // systemd does not start the service in the folder the install was run from, so the path is
    // completed with the current folder when the text is made.
    EXPECT_NE(text.find("ExecStart=\"" + (fs::current_path() / "bin/s").string() + "\" --service"), std::string::npos)
        << text;
}

TEST(RunCommand, ExitStatusTable)
{
    EXPECT_EQ(RunCommand({"true"}), 0);
    EXPECT_EQ(RunCommand({"false"}), 1);
    // Each element is one argument, so "exit 7" reaches the shell as a single script.
    EXPECT_EQ(RunCommand({"sh", "-c", "exit 7"}), 7);
    // The status shells use for a command that is not found, so a missing program does not look
    // like success.
    EXPECT_EQ(RunCommand({"tarvix-no-such-program"}), 127);
}

namespace {

// A systemd that records what it is asked and answers each command with the status given.
struct FakeSystemd {
    // The process id and the test's name keep parallel runs apart. Several fakes in one test share
    // the folder, so one must be gone before the next is made.
    FakeSystemd()
        : folder(fs::path(testing::TempDir())
            / ("tarvix_units_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~FakeSystemd() { fs::remove_all(folder); }

    SystemdHost host()
    {
        SystemdHost h;
        // Copied when host() is called, so a test has to set running before that.
        h.running = running;
        h.unitFolder = folder;
        // The folder that install writes to is also the one searched, so an installed unit is
        // found again.
        h.searchFolders = {folder};
        // Holds this, so the host must not outlive the fake. Statuses are looked up when a command
        // runs, so they may still be set after host().
        h.run = [this](const std::vector<std::string>& command) {
            std::string line;
            for (const auto& w : command)
                line += (line.empty() ? "" : " ") + w;
            commands.push_back(line);
            const auto it = statuses.find(line);
            // A command without an entry succeeds, so a test lists only those that should fail.
            return it == statuses.end() ? 0 : it->second;
        };
        return h;
    }

    fs::path folder;
    bool running = true;
    std::vector<std::string> commands;
    // The key is the whole command with single blanks between its words, as it is recorded in
    // commands.
    std::map<std::string, int> statuses;
};

} // namespace

TEST(SystemdInstall, InstallThenUninstall)
{
    FakeSystemd systemd;
    const ServiceIdentity service = ServiceIdentityOf("Tarvix Service");
    const fs::path program = "/opt/tarvix/Tarvix Service";
    const fs::path unit = systemd.folder / "Tarvix_Service.service";

    const auto installed = InstallService(service, program, systemd.host());
    EXPECT_EQ(installed.status, 0) << installed.message;
    EXPECT_EQ(readFile(unit), UnitText(service, program));
    // Mode 0644: the owner may write, everyone may read.
    EXPECT_EQ(fs::status(unit).permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(fs::exists(unit.string() + ".new"));
    // The reload comes first so that systemd knows the new file when it is enabled. Without
    // "--now" the service is enabled but not started.
    EXPECT_EQ(systemd.commands,
        (std::vector<std::string> {"systemctl daemon-reload", "systemctl enable Tarvix_Service.service"}));
    // Now started as root (the unit names no user) the program is the service.
    EXPECT_EQ(InitServiceMode(service, ModeFacts {{}, false, true, "root"}, SystemUnitLookup(systemd.host())),
        ServerMode::Service);

    systemd.commands.clear();
    const auto removed = UninstallService(service, systemd.host());
    EXPECT_EQ(removed.status, 0) << removed.message;
    EXPECT_FALSE(fs::exists(unit));
    // The service is stopped and disabled while systemd still knows its unit; the reload then
    // makes systemd forget the removed file.
    EXPECT_EQ(systemd.commands,
        (std::vector<std::string> {"systemctl disable --now Tarvix_Service.service", "systemctl daemon-reload"}));
    // The same facts gave Service while the unit was installed, so the file alone made the
    // difference.
    EXPECT_EQ(InitServiceMode(service, ModeFacts {{}, false, true, "root"}, SystemUnitLookup(systemd.host())),
        ServerMode::Window);
}

TEST(SystemdInstall, WithoutSystemdNothingIsTouched)
{
    FakeSystemd systemd;
    systemd.running = false;
    const ServiceIdentity service = ServiceIdentityOf("TarvixServiceExpress");
    // Even a unit file lying there does not make the program a service.
    std::ofstream(systemd.folder / "TarvixServiceExpress.service") << kRootUnit;
    EXPECT_EQ(InitServiceMode(service, ModeFacts {{}, false, true, "root"}, SystemUnitLookup(systemd.host())),
        ServerMode::Window);

    // Both calls run, install first, before the loop looks at either result, so the checks below
    // cover the two together.
    for (const auto& result : {InstallService(service, "/opt/TarvixServiceExpress", systemd.host()),
             UninstallService(service, systemd.host())}) {
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.message.find("systemd"), std::string::npos) << result.message;
    }
    EXPECT_TRUE(systemd.commands.empty());
    EXPECT_EQ(readFile(systemd.folder / "TarvixServiceExpress.service"), kRootUnit);
}

TEST(SystemdInstall, FailuresTable)
{
    // Each block has its own fake, which clears the folder on leaving, so no unit or status
    // carries over.
    const ServiceIdentity service = ServiceIdentityOf("TarvixServiceExpress");
    {
        FakeSystemd systemd;
        auto host = systemd.host();
        // This folder is not created, so the unit cannot be written, and systemd must not be told
        // of it.
        host.unitFolder = systemd.folder / "missing";
        const auto result = InstallService(service, "/opt/TarvixServiceExpress", host);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.message.find("无法写入"), std::string::npos) << result.message;
        EXPECT_TRUE(systemd.commands.empty());
    }
    {
        FakeSystemd systemd;
        // The reload has no entry and succeeds, so the failure comes from enable, and its status 5
        // must be handed on unchanged.
        systemd.statuses["systemctl enable TarvixServiceExpress.service"] = 5;
        const auto result = InstallService(service, "/opt/TarvixServiceExpress", systemd.host());
        EXPECT_EQ(result.status, 5);
        EXPECT_NE(result.message.find("systemctl enable"), std::string::npos) << result.message;
    }
    {
        // The folder holds no unit, so uninstall has to refuse before it runs a command.
        FakeSystemd systemd;
        const auto result = UninstallService(service, systemd.host());
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.message.find("没有安装"), std::string::npos) << result.message;
        EXPECT_TRUE(systemd.commands.empty());
    }
    {
        FakeSystemd systemd;
        std::ofstream(systemd.folder / "TarvixServiceExpress.service") << kRootUnit;
        systemd.statuses["systemctl disable --now TarvixServiceExpress.service"] = 1;
        const auto result = UninstallService(service, systemd.host());
        EXPECT_EQ(result.status, 1);
        // A unit systemd could not stop stays in place, so it can still be managed.
        EXPECT_TRUE(fs::exists(systemd.folder / "TarvixServiceExpress.service"));
    }
}
