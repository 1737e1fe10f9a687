#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvix::server {

// Setup.ini beside the server program (GB18030). Missing keys, or a missing file, give the
// defaults below; the database user is always "sa" and DBUSER is written but never read.
struct ServerSettings {
    std::string server = "127.0.0.1";
    std::string dbPassword = "1";
    int port = 20800;
    std::string casher; // account-set display name
    std::string dbType = "SQLite"; // our addition: the database backend
    int threads = 16; // our addition: worker threads of the listener
    int sqlTimeout = 60; // our addition, SQLTIMEOUT: seconds the statements of one call may run; 0: no limit
    std::string listenAddress = "0.0.0.0"; // our addition, LISTEN: the address listened on (all by default)
    bool backupStart = false;
    std::vector<std::string> backupTimes {"01:00"};
    std::string backupPath;
    bool queryPageRemote = false; // our addition, [QUERY] REMOTE: the query page answers other machines

    static ServerSettings load(const std::filesystem::path& file);
    // Keeps whatever else the file holds; the file is readable by its owner only (it holds the
    // database password). Throws text::TextFileError when it cannot be written.
    void save(const std::filesystem::path& file) const;
};

inline constexpr const char* kSetupIniName = "Setup.ini";
inline constexpr const char* kDatabaseUser = "sa";
inline constexpr const char* kDatabaseName = "Tarvix_Express";

} // namespace tarvix::server
