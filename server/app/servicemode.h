#pragma once

#include <filesystem>

namespace tarvix::server {

// Runs the server without a window: settings from Setup.ini in programFolder, the database
// opened or created, listening at once, info lines on standard error. SIGTERM and SIGINT stop
// it, SIGHUP empties the caches; while the port is taken it tries again every 10 s.
// Answers the process exit status.
int runServiceMode(const std::filesystem::path& programFolder);

} // namespace tarvix::server
