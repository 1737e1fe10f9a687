#pragma once

#include "server/app/modedecision.h"

#include <filesystem>

namespace tarvix::server {

// Runs the server with its window: settings from Setup.ini beside the program, listening when
// the user clicks "启动". Answers the process exit status.
int runWindowMode(int argc, char** argv, const std::filesystem::path& programFile, const ServiceIdentity& service);

} // namespace tarvix::server
