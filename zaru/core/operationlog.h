#pragma once

// The operation log: one Sys_Log row for each opening or closing of a function window, written
// while the local settings switch logging on.

#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/zaru_global.h"

#include <string>

class ZARU_EXPORT TLogManage {
 public:
  // Logging never interrupts the user's work: without a connection nothing is written, and any
  // failure loses the row quietly.
  static void AddMessage(IConnection* Connection, const std::string& WindowsName, const std::string& Operation,
                         const std::string& UserName, const std::string& FunctionName, const std::string& AppLink);

  // Captions and link parameters come from HTML pages and messages, so every value is quoted.
  static std::string InsertStatement(const std::string& WindowsName, const std::string& Operation,
                                     const std::string& ComputerName, const std::string& ComputerIP,
                                     const std::string& UserName, const std::string& FunctionName,
                                     const std::string& AppLink);

  // The first IPv4 address of a host as "%d.%d.%d.%d"; empty when the name does not resolve.
  static std::string NameToIP(const std::string& HostName);
};
