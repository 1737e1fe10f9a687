/*
 * Installs and removes the program as a systemd service by writing a unit file and running
 * systemctl. The unit's text comes from the service's identity and the program's path, with the
 * characters special to systemd escaped. Folders and the command runner are passed in as a
 * SystemdHost, so install, uninstall and lookup act on whatever host they are given; LocalSystemd
 * describes the real one.
 */
#include "server/app/systemdunit.h"

#include "platform/sysinfo/largepages.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace tarvix::server {

namespace fs = std::filesystem;

namespace {

// '%' starts a specifier in every unit setting.
std::string escapeSpecifiers(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += '%';
        out += c;
    }
    return out;
}

// One word of ExecStart: quoted, so blanks stay inside it; '$' would expand a variable.
std::string execWord(std::string_view word)
{
    std::string out = "\"";
    // Specifiers are doubled first, then the quoting is added: a"b$5% comes out as "a\"b$$5%%".
    for (char c : escapeSpecifiers(word)) {
        if (c == '"' || c == '\\')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out + "\"";
}

std::string commandText(const std::vector<std::string>& command)
{
    std::string text;
    for (const auto& word : command)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

ServiceCommandResult failure(std::string message)
{
    return {1, std::move(message)};
}

const char* const kNoSystemd = "此系统没有运行 systemd，无法安装或卸载服务；请以 --service 参数直接运行程序。";

} // namespace

std::string UnitText(const ServiceIdentity& service, const fs::path& program)
{
    // systemd does not start the program from the folder the installer was called in, so a
    // relative path would not lead back to it.
    const fs::path absolute = fs::absolute(program).lexically_normal();
    std::string text;
    text += "[Unit]\n";
    text += "Description=" + escapeSpecifiers(service.displayName) + "\n";
    text += "After=network.target\n";
    text += "\n[Service]\n";
    text += "Type=simple\n";
    text += "ExecStart=" + execWord(absolute.string()) + " --service\n";
    text += std::string("Environment=") + sysinfo::kTunablesVariable + "=" + sysinfo::kLargePagesTunable + "\n";
    // Not quoted as in ExecStart: this setting takes the rest of the line as one path, blanks
    // included.
    text += "WorkingDirectory=" + escapeSpecifiers(absolute.parent_path().string()) + "\n";
    text += "Restart=on-failure\n";
    text += "\n[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

int RunCommand(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    // posix_spawnp asks for char* but leaves the strings unchanged; the pointers stay valid
    // because command outlives the call.
    for (const auto& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return 127;
    int status = 0;
    // A signal can interrupt the wait while the child still runs; only that case is tried again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 127;
    }
    // A child ended by a signal has no exit status, so it answers as a shell does: SIGKILL (9)
    // gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

SystemdHost LocalSystemd()
{
    SystemdHost host;
    std::error_code ec;
    // The error_code form answers false instead of throwing when the folder cannot be examined.
    host.running = fs::is_directory("/run/systemd/system", ec);
    host.unitFolder = "/etc/systemd/system";
    host.searchFolders = {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
        "/usr/lib/systemd/system", "/lib/systemd/system"};
    host.run = RunCommand;
    return host;
}

UnitLookup SystemUnitLookup(const SystemdHost& host)
{
    // Captures a copy of host, so the lookup may outlive the one passed in. The first folder
    // holding the file wins: a unit in /etc hides one of the same name in /usr/lib.
    return [host](const std::string& unitFileName) -> std::optional<std::string> {
        if (!host.running)
            return std::nullopt;
        for (const auto& folder : host.searchFolders) {
            std::ifstream in(folder / unitFileName, std::ios::binary);
            if (in) {
                std::ostringstream text;
                text << in.rdbuf();
                return text.str();
            }
        }
        return std::nullopt;
    };
}

ServiceCommandResult InstallService(const ServiceIdentity& service, const fs::path& program, const SystemdHost& host)
{
    if (!host.running)
        return failure(kNoSystemd);
    const fs::path file = host.unitFolder / service.unitFileName();
    // Written beside the target, so the rename stays on one file system and swaps the unit in
    // whole; a failed write leaves an already installed unit as it was.
    const fs::path side = file.string() + ".new";
    {
        std::ofstream out(side, std::ios::binary | std::ios::trunc);
        if (!out)
            return failure("无法写入 " + side.string() + "：" + std::strerror(errno));
        out << UnitText(service, program);
        // Closing flushes the buffer, so a full disk may show only in the check after it.
        out.close();
        if (!out)
            return failure("无法写入 " + side.string());
    }
    std::error_code ec;
    fs::permissions(side,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
        fs::perm_options::replace, ec);
    fs::rename(side, file, ec);
    if (ec) {
        fs::remove(side, ec);
        return failure("无法写入 " + file.string() + "：" + ec.message());
    }
    // The reload comes first so that systemd knows the new file before enabling it. The first
    // failure ends the loop and its status becomes the answer; the unit file stays.
    for (const std::vector<std::string>& command : {std::vector<std::string> {"systemctl", "daemon-reload"},
             std::vector<std::string> {"systemctl", "enable", service.unitFileName()}}) {
        if (const int status = host.run(command); status != 0)
            return {status, commandText(command) + " 失败（状态 " + std::to_string(status) + "）"};
    }
    return {0, "服务 " + service.name + " 已安装（systemctl start " + service.name + " 启动）"};
}

ServiceCommandResult UninstallService(const ServiceIdentity& service, const SystemdHost& host)
{
    if (!host.running)
        return failure(kNoSystemd);
    const fs::path file = host.unitFolder / service.unitFileName();
    if (!fs::exists(file))
        return failure("服务 " + service.name + " 没有安装（" + file.string() + " 不存在）");
    // Runs while the unit file still exists, as systemctl has to find the unit to stop and disable
    // it. On failure the file stays, so uninstalling can be repeated.
    const std::vector<std::string> disable {"systemctl", "disable", "--now", service.unitFileName()};
    if (const int status = host.run(disable); status != 0)
        return {status, commandText(disable) + " 失败（状态 " + std::to_string(status) + "）"};
    std::error_code ec;
    // remove answers false without an error when the file has already gone, which counts as
    // removed.
    if (!fs::remove(file, ec) && ec)
        return failure("无法删除 " + file.string() + "：" + ec.message());
    const std::vector<std::string> reload {"systemctl", "daemon-reload"};
    if (const int status = host.run(reload); status != 0)
        return {status, commandText(reload) + " 失败（状态 " + std::to_string(status) + "）"};
    return {0, "服务 " + service.name + " 已卸载"};
}

} // namespace tarvix::server
