#pragma once

// What the login window does, without the window: it reads the settings, reaches the server
// through the connection provider, lists the account set, logs the user in and fills the user's
// context. Each step answers what happened; the window says it to the user.

#include "zaru/core/interfaces/platformtypes.h"

#include <cstdint>
#include <string>
#include <vector>

class TSetupInfo;

// The login row into the user's context: TGlobal, the process-wide variables, the user
// properties and the system variables. The password is the one the user typed (the login row
// does not carry it); Database is the database name received with the account sets.
void ApplyLoginRow(const TDataSet& Row, const std::string& Password, const std::string& Database);

// The text GetRemoteCasher answers, "Casher=…;DBName=…", as the account sets (none or the one
// the server offers) and the database name.
struct TAccountSets {
  std::vector<std::string> Names;
  std::string DBName;
};
TAccountSets ParseAccountSets(const std::string& Text);

class TLoginSteps {
 public:
  explicit TLoginSteps(TSetupInfo& Setup) : FSetup(Setup) {}

  // The provider file and the connection kind of the settings into TGlobal.
  void ApplyProviderSettings();
  // Whether the provider library (a name the Windows way mapped to it) is a file.
  bool CheckProviderFile() const;
  // "没有找到连接文件 " and the provider's file name.
  std::string MissingProviderText() const;

  enum class TRefresh {
    Listed,          // the account sets are in AccountSets()
    NoProviderFile,  // see MissingProviderText()
    NoSetupFile,     // without setup.ini nothing is tried
    NeedsNetwork,    // the server was not reached: the network settings should open
  };
  // The port override, when not 0, goes into the settings (the next save writes it); then
  // RefreshAccountSets.
  TRefresh InitConnection(std::int32_t PortOverride);
  TRefresh RefreshAccountSets();
  const TAccountSets& AccountSets() const { return FAccountSets; }

  // The stored server address as the user reads it: unscrambled with ServerKey when one is set,
  // empty when it does not unscramble.
  std::string PlainServer() const;
  // The typed address and port into the settings (the address scrambled again with the same
  // key when there is one), and setup.ini written.
  void StoreNetworkSettings(const std::string& Server, std::int32_t Port);
  // Asks the server at that address for its account sets.
  static bool TestConnection(const std::string& Server, std::int32_t Port);

  // The account set and the user name as typed into the settings, the name at the top of the
  // recent users unless it is there already, and setup.ini written.
  void RememberLogin(const std::string& Casher, const std::string& UserName);
  // Logs the user in with the trimmed name and password; false when the server refuses (the
  // connection has shown its message). On success the user's context is filled.
  bool DoLogin(const std::string& UserName, const std::string& Password, const std::string& ClientDate);

 private:
  TSetupInfo& FSetup;
  TAccountSets FAccountSets;
};
