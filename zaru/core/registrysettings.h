#pragma once

// The registry's part of the local settings file "REDAV\Setting.ini" under the installation root.

#include "platform/text/stringlist.h"
#include "zaru/core/zaru_global.h"

#include <filesystem>

struct ZARU_EXPORT TRegistrySettings {
  bool Dialect = false;                  // label captions of new forms are replaced through DialectList
  bool Log = false;                      // openings and closings of function windows go to Sys_Log
  tarvix::text::StringList DialectList;  // caption=replacement lines, read only while Dialect is on

  // Folder and file names match in any letter case. A missing or unreadable file leaves both
  // switches off: the client must start without it.
  static TRegistrySettings Read(const std::filesystem::path& installRoot);
};
