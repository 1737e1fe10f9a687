/*
 * Holds the login settings as public members over one INI object. The constructor fills the
 * members from the file, callers change them, and Save reloads the file, lays the members over it
 * and writes it back. The reload refreshes only the INI object, never the members, so the client's
 * own values win for the keys it writes while other keys keep what is on disk.
 */
#include "client/setupinfo.h"

#include "platform/text/pathresolver.h"

#include <algorithm>

namespace {

constexpr std::size_t RecentUsersKept = 15;
constexpr std::string_view DefaultLoginType = "广域网";
constexpr std::string_view DefaultDllName = "Brellin.dll";

}  // namespace

TSetupInfo::TSetupInfo(const std::filesystem::path& Root)
    : FFileName(tarvix::text::PathResolver(Root).resolve("setup.ini")) {
  // Without a file the members keep their initial values, so Port is 0 here, whereas a file that
  // lacks the key gives 80.
  if (!SetupFileExists()) return;
  FIni.loadFromFile(FFileName);
  LoginType = FIni.readString("Login", "LoginType", DefaultLoginType);
  DllName = FIni.readString("Login", "DllName", DefaultDllName);
  Server = FIni.readString("Login", "Server", "127.0.0.1");
  ServerKey = FIni.readString("Login", "ServerKey", "");
  Port = FIni.readInteger("Login", "Port", 80);
  Casher = FIni.readString("Login", "Casher", "");
  UserName = FIni.readString("Login", "UserName", "admin");
  // Only the values count, whatever the keys are.
  const tarvix::text::StringList lines = FIni.readSectionValues("LoginUserList");
  for (std::size_t i = 0; i < lines.count(); ++i)
    if (std::string name = lines.valueFromIndex(i); !name.empty()) UserList.add(std::move(name));
  CurrentLoginType = FIni.readInteger("Current", "LoginType", 0);
  CurrentServer = FIni.readString("Current", "Server", "");
  CurrentPort = FIni.readInteger("Current", "Port", 0);
}

bool TSetupInfo::SetupFileExists() {
  std::error_code ec;
  // The error code form answers false instead of throwing when the path cannot be examined. The
  // result is remembered for FileExists and Save.
  FFileExists = std::filesystem::is_regular_file(FFileName, ec);
  return FFileExists;
}

void TSetupInfo::ReadFileAgain() {
  if (SetupFileExists()) FIni.loadFromFile(FFileName);
}

void TSetupInfo::Save() {
  ReadFileAgain();
  if (!FFileExists) {
    // A file made here must let the next start find its provider.
    if (DllName.empty()) DllName = DefaultDllName;
    if (LoginType.empty()) LoginType = DefaultLoginType;
  }
  FIni.writeString("Login", "LoginType", LoginType);
  FIni.writeString("Login", "DllName", DllName);
  FIni.writeString("Login", "Server", Server);
  FIni.writeString("Login", "ServerKey", ServerKey);
  FIni.writeInteger("Login", "Port", Port);
  FIni.writeString("Login", "Casher", Casher);
  FIni.writeString("Login", "UserName", UserName);
  WriteRecentUsers();
  FIni.writeInteger("Current", "LoginType", CurrentLoginType);
  FIni.writeString("Current", "Server", CurrentServer);
  FIni.writeInteger("Current", "Port", CurrentPort);
  FIni.saveToFile(FFileName);
  FFileExists = true;
}

void TSetupInfo::WriteRecentUsers() {
  // Sixteen names in the list write fifteen, under "0" to "14"; the last one is left out.
  const std::size_t written = std::min(UserList.count(), RecentUsersKept);
  // Lines under higher numbers stay, after the ones written; lines under other keys were read
  // into the list and are written under their numbers now.
  const tarvix::text::StringList old = FIni.readSectionValues("LoginUserList");
  std::vector<std::pair<std::string, std::string>> higher;
  for (std::size_t i = 0; i < old.count(); ++i) {
    const std::string key = old.nameAt(i);
    const auto number = tarvix::text::parseInteger(key);
    // With two names written, old keys "0" and "1" are replaced, "2" is kept and "x" is dropped.
    // The digit test also turns away signed forms such as "+5".
    if (number && *number >= static_cast<std::int32_t>(written) && key.find_first_not_of("0123456789") == std::string::npos)
      higher.emplace_back(key, old.valueFromIndex(i));
  }
  // The old lines must be collected before this erase, which also lets the new numbers come first
  // in the section.
  FIni.eraseSection("LoginUserList");
  for (std::size_t i = 0; i < written; ++i) FIni.writeString("LoginUserList", std::to_string(i), UserList[i]);
  for (const auto& [key, value] : higher) FIni.writeString("LoginUserList", key, value);
}

void TSetupInfo::AddRecentUser(const std::string& Name) {
  // A name already in the list keeps its place and is not moved to the top.
  if (UserList.indexOf(Name) < 0) UserList.insert(0, Name);
}

// Answers from the INI object in memory, so a record another process wrote shows only after the
// next reload.
std::string TSetupInfo::UpdateRecord(std::string_view Key) const { return FIni.readString("UpdateRecord", Key, ""); }

void TSetupInfo::SetUpdateRecord(std::string_view Key, std::string_view DateText) {
  // Only the record is added to the reloaded file; changed members such as Server wait for Save.
  ReadFileAgain();
  FIni.writeString("UpdateRecord", Key, DateText);
  FIni.saveToFile(FFileName);
  FFileExists = true;
}
