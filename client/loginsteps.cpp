/*
 * Carries out the login without any window: finds the provider file, reaches the server, reads the
 * account sets and logs the user in. ApplyProviderSettings must come first, then
 * RefreshAccountSets, which puts the address into TGlobal, creates the connection and fills
 * FAccountSets; DoLogin relies on all three. A successful login spreads the returned row over the
 * global variables, TGlobal and the system variables. FSetup holds the stored settings, whose
 * server address is scrambled when ServerKey is set.
 */
#include "client/loginsteps.h"

#include "client/setupinfo.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/trim.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/global.h"
#include "zaru/core/utils.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

void SetSystemVariable(const std::string& Name, const std::string& Value) {
  GuardedCheck(TCRMFunctions::GetInstance()->SetSystemVariable(QString::fromStdString(Name),
                                                                QString::fromStdString(Value)));
}

std::string Trimmed(const std::string& text) { return std::string(tarvix::text::trimmed(text)); }

}  // namespace

void ApplyLoginRow(const TDataSet& Row, const std::string& Password, const std::string& Database) {
  TGlobal& global = *TGlobal::GetInstance();
  // Beware of the two names: vUserName is the login name and goes to szUserCode, global.UserName
  // and the system variable UserCode, while vName goes to UserNameVar, global.Name and the system
  // variable UserName.
  const auto text = [&Row](const char* name) { return Row.fieldByName(name).asString(); };
  UserNoVar = Row.fieldByName("iUserNo").asInteger();
  szUserCode = text("vUserName");
  UserNameVar = text("vName");
  global.Catalog = Database;
  global.UserName = text("vUserName");
  global.Name = text("vName");
  global.Password = Password;
  global.DepartCode = text("vDepartCode");
  global.Department = text("vDepartment");
  // The group and controlled-department columns may be absent, hence findField. The matching
  // TGlobal field then keeps its earlier value and no property is added.
  const bool hasGroup = Row.findField("vGroup") != nullptr;
  if (hasGroup) {
    std::string group = text("vGroup");
    // Drops every semicolon, so "sales;" becomes "sales" and "A;B" becomes "AB".
    group.erase(std::remove(group.begin(), group.end(), ';'), group.end());
    global.Group = group;
  }
  const bool hasControlDepart = Row.findField("vControlDepart") != nullptr;
  if (hasControlDepart) global.ControlDepart = text("vControlDepart");
  global.AddProperty("UserName", text("vUserName"));
  global.AddProperty("Password", Password);
  global.AddProperty("DepartCode", text("vDepartCode"));
  global.AddProperty("Department", text("vDepartment"));
  global.AddProperty("UserKey", text("vKey"));
  if (hasGroup) global.AddProperty("Group", global.Group);
  if (hasControlDepart) global.AddProperty("ControlDepart", global.ControlDepart);
  SetSystemVariable("UserCode", szUserCode);
  SetSystemVariable("UserName", UserNameVar);
  SetSystemVariable("UserPassword", Password);
  SetSystemVariable("DBName", Database);
}

TAccountSets ParseAccountSets(const std::string& Text) {
  std::string lines = Text;
  // Turns the reply into one pair per line: "Casher=Main;DBName=crm" gives the name "Main" and the
  // database "crm". At most one name results, and none when Casher is missing or empty.
  std::replace(lines.begin(), lines.end(), ';', '\n');
  TStringList pairs;
  pairs.setText(lines);
  TAccountSets sets;
  if (std::string casher = pairs.value("Casher"); !casher.empty()) sets.Names.push_back(std::move(casher));
  sets.DBName = pairs.value("DBName");
  return sets;
}

void TLoginSteps::ApplyProviderSettings() {
  TGlobal& global = *TGlobal::GetInstance();
  global.SetDllFileName(FSetup.DllName);
  global.LoginType = FSetup.LoginType;
}

bool TLoginSteps::CheckProviderFile() const {
  std::error_code ec;
  // With the error code overload a path that cannot be examined counts as missing and raises
  // nothing.
  return std::filesystem::is_regular_file(SharedLibraryFileFor(TGlobal::GetInstance()->DllFileName()), ec);
}

std::string TLoginSteps::MissingProviderText() const {
  return "没有找到连接文件 " + std::filesystem::path(TGlobal::GetInstance()->DllFileName()).filename().string();
}

TLoginSteps::TRefresh TLoginSteps::InitConnection(std::int32_t PortOverride) {
  // 0 means no override. The port changes in memory only; this method does not save it.
  if (PortOverride != 0) FSetup.Port = PortOverride;
  return RefreshAccountSets();
}

TLoginSteps::TRefresh TLoginSteps::RefreshAccountSets() {
  // Checked before the provider is asked for anything.
  if (!CheckProviderFile()) return TRefresh::NoProviderFile;
  TGlobal& global = *TGlobal::GetInstance();
  // Keeps the low seven bits: 0x83 gives 0x03.
  FSetup.CurrentLoginType = global.GetConnectionType() & 0x7F;
  std::string address;
  try {
    address = FSetup.ServerKey.empty() ? FSetup.Server : TUtils::UnEncryptString(FSetup.Server, FSetup.ServerKey);
  } catch (const std::exception&) {
    // A scrambled address that does not unscramble cannot be reached: let the user type it.
    return TRefresh::NeedsNetwork;
  }
  // Set even when no setup file exists, and before the connection is used, because the connection
  // reads the address from here.
  global.Server = address;
  global.Port = std::to_string(FSetup.Port);
  FSetup.CurrentServer = global.Server;
  if (!FSetup.SetupFileExists()) return TRefresh::NoSetupFile;
  try {
    // One connection for the process: it takes the address anew from TGlobal at this call, so
    // a refresh needs no new one (which would keep the old one's link open).
    if (!global.HasConnection()) global.CreateConnection();
    // Assigned only after a complete reply, so a failed refresh keeps the earlier account sets.
    FAccountSets = ParseAccountSets(global.GetConnection()->GetRemoteCasher());
  } catch (const std::exception&) {
    return TRefresh::NeedsNetwork;
  }
  return TRefresh::Listed;
}

std::string TLoginSteps::PlainServer() const {
  if (FSetup.ServerKey.empty()) return FSetup.Server;
  try {
    return TUtils::UnEncryptString(FSetup.Server, FSetup.ServerKey);
  } catch (const std::exception&) {
    // An address that cannot be unscrambled shows as empty, so the user can type a new one.
    return {};
  }
}

void TLoginSteps::StoreNetworkSettings(const std::string& Server, std::int32_t Port) {
  // Stores the address in the form PlainServer reads back: scrambled with a key, as typed without
  // one.
  FSetup.Server = FSetup.ServerKey.empty() ? Server : TUtils::EncryptString(Server, FSetup.ServerKey);
  FSetup.Port = Port;
  FSetup.Save();
}

bool TLoginSteps::TestConnection(const std::string& Server, std::int32_t Port) {
  TGlobal& global = *TGlobal::GetInstance();
  // The tried address stays in TGlobal afterwards, also on failure, until RefreshAccountSets
  // writes the stored one back. FSetup is not touched.
  global.Server = Server;
  global.Port = std::to_string(Port);
  try {
    if (!global.HasConnection()) global.CreateConnection();
    global.GetConnection()->GetRemoteCasher();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TLoginSteps::RememberLogin(const std::string& Casher, const std::string& UserName) {
  FSetup.Casher = Casher;
  FSetup.UserName = UserName;
  FSetup.AddRecentUser(UserName);
  FSetup.Save();
}

bool TLoginSteps::DoLogin(const std::string& UserName, const std::string& Password, const std::string& ClientDate) {
  TGlobal& global = *TGlobal::GetInstance();
  IConnection* connection = global.GetConnection();
  std::unique_ptr<TDataSet> row(connection->NewClientDataSet(nullptr));
  TDataSet* data = row.get();
  // The trimmed password is both sent and later kept in TGlobal, so the two agree.
  const std::string password = Trimmed(Password);
  // RemoteLogin receives the empty dataset that ApplyLoginRow then reads. On refusal nothing
  // global has been changed here.
  if (!connection->RemoteLogin(data, global.Server, Trimmed(UserName), password, TUtils::GetUserComputerName(),
                               TUtils::GetUserMacAddress(), ClientDate))
    return false;
  // The database name comes from the last successful refresh.
  ApplyLoginRow(*data, password, FAccountSets.DBName);
  global.UpdateUserProperties();
  return true;
}
