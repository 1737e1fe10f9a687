#pragma once

#include <string>
#include <string_view>

namespace tarvix::text {

// A program named the Windows way in a settings file ("bin\Moxbel.exe", "..\Tarvix.exe") as
// the file name it has here: a trailing ".exe" (any letter case) is dropped and every '\'
// becomes '/'. Names without either come back as they are.
std::string programFileName(std::string_view windowsName);

} // namespace tarvix::text
