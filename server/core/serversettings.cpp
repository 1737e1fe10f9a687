/*
 * Carries the server's settings between a ServerSettings struct and its Ini file. load starts from
 * a struct holding the defaults and passes each member as the fallback for its own key; save
 * writes the members back under the same section and key names, so a key renamed in one must be
 * renamed in the other. The backup times are a list in memory but a single string in the file,
 * joined by save and taken apart by splitTimes.
 */
#include "server/core/serversettings.h"

#include "platform/text/inifile.h"
#include "platform/text/stringlist.h"

namespace tarvix::server {

namespace {

// Cuts at semicolons and line breaks, trims spaces from each piece and drops blank ones: "01:00;
// 13:30;" gives "01:00" and "13:30".
std::vector<std::string> splitTimes(const std::string& text)
{
    std::vector<std::string> times;
    std::string current;
    // The appended semicolon flushes the last piece, which would otherwise be left in current and
    // lost.
    for (char c : text + ";") {
        if (c == ';' || c == '\r' || c == '\n') {
            auto first = current.find_first_not_of(' ');
            if (first != std::string::npos)
                times.push_back(current.substr(first, current.find_last_not_of(' ') - first + 1));
            current.clear();
        } else {
            current += c;
        }
    }
    return times;
}

} // namespace

ServerSettings ServerSettings::load(const std::filesystem::path& file)
{
    const text::IniFile ini(file);
    ServerSettings s;
    s.server = ini.readString("CONN", "SERVER", s.server);
    s.dbPassword = ini.readString("CONN", "DBPSD", s.dbPassword);
    s.port = ini.readInteger("CONN", "SERVERPORT", s.port);
    s.casher = ini.readString("CONN", "CASHER", s.casher);
    s.dbType = ini.readString("CONN", "DBTYPE", s.dbType);
    s.threads = ini.readInteger("CONN", "THREADS", s.threads);
    s.sqlTimeout = ini.readInteger("CONN", "SQLTIMEOUT", s.sqlTimeout);
    s.listenAddress = ini.readString("CONN", "LISTEN", s.listenAddress);
    s.backupStart = ini.readBool("BACKUP", "START", s.backupStart);
    // The default list is replaced only when the key exists, so a TIME of just ";" means no times
    // at all instead of falling back to 01:00.
    if (ini.valueExists("BACKUP", "TIME"))
        s.backupTimes = splitTimes(ini.readString("BACKUP", "TIME", ""));
    s.backupPath = ini.readString("BACKUP", "PATH", s.backupPath);
    s.queryPageRemote = ini.readBool("QUERY", "REMOTE", s.queryPageRemote);
    return s;
}

void ServerSettings::save(const std::filesystem::path& file) const
{
    // Opening the existing file first is what lets keys not written below survive the save.
    text::IniFile ini(file);
    ini.writeString("CONN", "SERVER", server);
    ini.writeString("CONN", "DBUSER", kDatabaseUser);
    ini.writeString("CONN", "DBPSD", dbPassword);
    ini.writeInteger("CONN", "SERVERPORT", port);
    ini.writeString("CONN", "CASHER", casher);
    ini.writeString("CONN", "DBTYPE", dbType);
    ini.writeInteger("CONN", "THREADS", threads);
    ini.writeInteger("CONN", "SQLTIMEOUT", sqlTimeout);
    ini.writeString("CONN", "LISTEN", listenAddress);
    ini.writeBool("BACKUP", "START", backupStart);
    std::string times;
    // Every time gets a semicolon, the last one too ("01:00;13:30;"); splitTimes drops the blank
    // piece this leaves.
    for (const auto& t : backupTimes)
        times += t + ";";
    ini.writeString("BACKUP", "TIME", times);
    ini.writeString("BACKUP", "PATH", backupPath);
    ini.saveToFile(file, true);
}

} // namespace tarvix::server
