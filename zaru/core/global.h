#pragma once

// The logged-in user's context: who is logged in, where the server is, the one connection of
// the process, and what every window shares (the basic datasets, dictionary datasets, the
// server's configuration texts, system variables, user properties, published datasets). It also
// loads the connection provider by file name.

#include "platform/text/inifile.h"
#include "platform/text/stringlist.h"
#include "platform/text/textcompare.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/zaru_global.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QObject;
class IServicesInterface;

namespace tarvix::dataset {
class DataSource;
}

// Keeps one loaded library. Libraries are never unloaded while the client runs (their code may
// still be referenced by objects they made), so the destructor leaves them loaded.
class ZARU_EXPORT TInstallDll {
 public:
  // Loads the library and looks up the export; true when the library loaded (proc is null when
  // the export is missing). The loader's message of a failed load is kept in error().
  bool InstallDLL(const std::string& FileName, const std::string& ProcName, void*& Proc);
  bool UninstallDLL(void* Handle);
  void* handle() const { return handle_; }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The library file a stored provider name means: a name ending in ".dll" (any case) stands for
// the shared library of that stem in the same folder ("Brellin.dll" -> "libBrellin.so"), so the
// settings written for the original client keep working.
ZARU_EXPORT std::string SharedLibraryFileFor(const std::string& fileName);

class ZARU_EXPORT TGlobal {
 public:
  // The singleton, made on first use.
  static TGlobal* GetInstance();
  // Frees it (the main window closing); the connection and the provider library live on.
  static void ReleaseInstance();

  std::string Server;
  std::string Port;
  std::string Catalog;
  std::string LoginType;
  std::string UserName;
  std::string Name;
  std::string Password;
  std::string Group;  // role codes run together, two characters each
  std::string DepartCode;
  std::string Department;
  std::string ControlDepart;

  const std::string& DllFileName() const { return dllFileName_; }
  // A name that already holds the program's folder (letter case aside) stays; any other is
  // taken as relative to that folder.
  void SetDllFileName(const std::string& Name);
  // The folder of the running program with its trailing separator; tests may point it
  // elsewhere.
  static std::string ProgramFolder();
  static void SetProgramFolder(std::string folder);

  // Loads the provider library and keeps a new provider from its export; throws when the
  // library or the export is missing.
  void CreateProvider();
  std::int32_t GetConnectionType();
  void CreateConnection();
  void CheckConnection();
  void SetConnection(IConnection* connection);
  // The connection; throws when there is none yet (before login).
  IConnection* GetConnection() const;
  bool HasConnection() const { return connection_ != nullptr; }
  // What the provider export is handed: the application object and the host services (the
  // function registry unless set).
  void SetProviderHost(QObject* application, IServicesInterface* services);

  // The basic datasets: opened on first use, refilled in place when Refresh is true, at the
  // first record. TGlobal owns them.
  TClientDataSet* GetGroupDataset(bool Refresh);
  TClientDataSet* GetDepartmentDataset(bool Refresh);
  TClientDataSet* GetUserDataset(bool Refresh);
  TClientDataSet* GetMenuDataset(bool Refresh);
  // Opened once per key (letter case aside); a failure to open answers none and caches nothing.
  TClientDataSet* GetDictDataset(const QString& Key, const std::string& SQL);
  // Reads a cached dictionary again into the same dataset (holders keep a valid pointer), so
  // what is filled from it later sees new rows; opened as GetDictDataset when not cached.
  // Errors reach the caller.
  TClientDataSet* RefreshDictDataset(const QString& Key, const std::string& SQL);

  // Published datasets stay their publisher's; one freed by it answers none.
  bool RegisterDataset(TDataSet* DataSet, QString& Name);
  bool UnRegisterDataset(const QString& Name);
  TDataSet* GetDataset(const QString& Name) const;

  void UpdateUserProperties();
  void AddProperty(const std::string& Name, const std::string& Value);
  std::string GetUserProperties(const std::string& Name) const;
  tarvix::text::StringList& GetProperties() { return properties_; }

  QString GetVariables(const QString& Name) const;
  // An empty value removes the variable.
  void SetVariables(const QString& Name, const std::string& Value);

  // A configuration text of the server, fetched once per name and parsed; callers share it.
  tarvix::text::IniFile* GetMemini(const std::string& Name);

 private:
  TGlobal();
  ~TGlobal();
  TClientDataSet* basicDataset(std::unique_ptr<TClientDataSet>& dataset, const char* sql, bool refresh);

  std::string dllFileName_;
  InterfacePtr<IConnProvider> provider_;
  IConnection* connection_ = nullptr;
  QObject* application_ = nullptr;
  IServicesInterface* services_ = nullptr;

  std::unique_ptr<TClientDataSet> groups_, departments_, users_, menu_;
  tarvix::text::StringList variables_;
  tarvix::text::StringList properties_;
  std::int32_t datasetCounter_ = 0;
  std::map<std::string, std::unique_ptr<tarvix::dataset::DataSource>> published_;
  std::map<std::string, std::unique_ptr<TClientDataSet>, tarvix::text::TextLess> dictionaries_;
  std::map<std::string, std::unique_ptr<tarvix::text::IniFile>, tarvix::text::TextLess> iniTexts_;
};

// What the function registry asks the user context for (the installation root, the user, user
// properties, system variables, published datasets), answered by TGlobal and sParDir. The
// registry's own default; tests may install another through TCRMFunctions::SetHostContext.
ZARU_EXPORT TCRMFunctions::HostContext GlobalHostContext();

// The host services' connection slot as the shell installs it (SetGetConnectionProc): TGlobal's
// connection for any name, and none before there is one (before login), where GetConnection
// would throw into the plug-in asking.
ZARU_EXPORT TGetConnectionFunc GlobalConnectionProc();

// Filled by the login.
ZARU_EXPORT extern std::int32_t UserNoVar;
ZARU_EXPORT extern std::string UserNameVar;
ZARU_EXPORT extern std::string szUserCode;
ZARU_EXPORT extern std::string ZTName;
ZARU_EXPORT extern std::string Glob_Transdate;
// The installation root with its trailing separator; local files are found below it.
ZARU_EXPORT extern std::string sParDir;
