#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvix::text {

// A program named the Windows way in a settings file ("bin\Moxbel.exe", "..\Tarvix.exe") as
// the file name it has here: a trailing ".exe" (any letter case) is dropped and every '\'
// becomes '/'. Names without either come back as they are.
std::string programFileName(std::string_view windowsName);

// The running program's file, links resolved (argv[0] made absolute where /proc is missing).
// Read it before anything may replace the file: afterwards the system names the old, deleted one.
std::filesystem::path runningProgramFile(const char* argv0);

} // namespace tarvix::text
