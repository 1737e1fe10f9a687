/*
 * Records one operation as an insert statement run on the caller's connection. AddMessage takes
 * this machine's host name, has NameToIP turn it into an address and hands both, with the caller's
 * texts, to InsertStatement. Nothing is kept between calls.
 */
#include "zaru/core/operationlog.h"

#include "platform/text/sqlquote.h"

#include <QSysInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

using tarvix::text::quoted;

void TLogManage::AddMessage(IConnection* Connection, const std::string& WindowsName, const std::string& Operation,
                            const std::string& UserName, const std::string& FunctionName, const std::string& AppLink) {
  if (!Connection) return;
  // The try covers the name lookup and the building of the statement as well as ExecSQL, so no
  // exception from them reaches the caller.
  try {
    const std::string computer = QSysInfo::machineHostName().toStdString();
    Connection->ExecSQL(
        InsertStatement(WindowsName, Operation, computer, NameToIP(computer), UserName, FunctionName, AppLink));
  } catch (...) {
  }
}

std::string TLogManage::InsertStatement(const std::string& WindowsName, const std::string& Operation,
                                        const std::string& ComputerName, const std::string& ComputerIP,
                                        const std::string& UserName, const std::string& FunctionName,
                                        const std::string& AppLink) {
  return "insert into Sys_Log( vWindowsName, vOperation, vComputerName, vComputerIP, vLogUserName, vFunctionName "
         ",vApplink ) values(" +
         quoted(WindowsName) + "," + quoted(Operation) + "," + quoted(ComputerName) + "," + quoted(ComputerIP) + "," +
         quoted(UserName) + "," + quoted(FunctionName) + "," + quoted(AppLink) + " )";
}

std::string TLogManage::NameToIP(const std::string& HostName) {
  if (HostName.empty()) return "";
  addrinfo hints{};
  // Restricts the results to IPv4, which the cast to sockaddr_in and the size of the text buffer
  // rely on.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(HostName.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
  char text[INET_ADDRSTRLEN] = "";
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  // Freed only after inet_ntop has run, because address points into this list.
  freeaddrinfo(found);
  return ok ? text : "";
}
