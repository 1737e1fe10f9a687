#pragma once

// The client's local settings, setup.ini in the installation root (shared with the update
// launcher, which reads [WebUpdate] and [MainApp]). One INI object holds the whole file, so a
// save keeps every section and key it does not know, and the login's download records
// ([UpdateRecord]) go through the same object instead of a second one that would overwrite them.

#include "platform/text/inifile.h"
#include "platform/text/stringlist.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class TSetupInfo {
 public:
  // Reads [Login], [LoginUserList] and [Current] with their defaults when the file exists (its
  // name found without regard to letter case); a missing file reads nothing.
  explicit TSetupInfo(const std::filesystem::path& Root);

  // Writes the seven Login keys, the first fifteen recent users under "0" to "14" in list order
  // (lines under higher numbers stay, after them) and the three Current keys. A missing file is created, with the provider
  // and the connection kind at their defaults when nothing set them.
  void Save();
  // Checks the file again.
  bool SetupFileExists();
  bool FileExists() const { return FFileExists; }
  const std::filesystem::path& GetFileName() const { return FFileName; }

  // The name at the top of the recent users unless it is among them already.
  void AddRecentUser(const std::string& Name);

  // [UpdateRecord]: the date text of the client file last downloaded under Key, "" when none.
  std::string UpdateRecord(std::string_view Key) const;
  // Records it and writes the file at once, so a later failure keeps what was downloaded.
  void SetUpdateRecord(std::string_view Key, std::string_view DateText);

  std::string LoginType;
  std::string DllName;
  std::string Server;     // plain, or scrambled with ServerKey
  std::string ServerKey;
  std::int32_t Port = 0;
  std::string Casher;
  std::string UserName;
  tarvix::text::StringList UserList;  // recent user names, newest first
  std::int32_t CurrentLoginType = 0;
  std::string CurrentServer;
  std::int32_t CurrentPort = 0;

 private:
  void WriteRecentUsers();
  // Lines written to the file since it was read stay (an administrator's [WebUpdate] address set
  // while the login window was open, another client's recent users): the file is read again
  // before the client's own keys go over it.
  void ReadFileAgain();

  std::filesystem::path FFileName;
  bool FFileExists = false;
  tarvix::text::IniFile FIni;
};
