#pragma once

// The client's connection to the application server and the factory a provider library hands out.

#include "zaru/core/interfaces/iinterface.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

// The one connection of the client process; the provider's connection object does not count
// references. Operations 1-18 and 37-43 are native, 19-36 standard.
class ZARU_EXPORT IConnection : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{2334BD8C-FD05-48C6-BA14-C845DFE8B3F0}");
  using Parent = IInterface;

  virtual std::string GetRemoteCasher() = 0;
  virtual bool RemoteLogin(TDataSet*& DataSet, const std::string& ServerAddr, const std::string& UserName,
                           const std::string& Password, const std::string& ComputerName,
                           const std::string& MacAddress, const std::string& ClientDate) = 0;
  virtual bool RemoteLogout() = 0;
  virtual std::unique_ptr<TClientDataSet> OpenQuery(const std::string& SQL) = 0;
  // Refills DataSet, or creates it (owned by the caller) when it is none.
  virtual void OpenQueryInto(TClientDataSet*& DataSet, const std::string& SQL) = 0;
  // Freed by AOwner; by the caller when AOwner is none.
  virtual TClientDataSet* NewClientDataSet(TComponent* AOwner) = 0;
  virtual bool OpenPageQuery(TClientDataSet* DataSet, const std::string& Qry, const std::string& OrderField,
                             const std::string& OrderType, std::int32_t StartID, std::int32_t RecordCount) = 0;
  // Total receives the row count only when it is 0 on entry.
  virtual bool OpenPageQueryEx(TClientDataSet* DataSet, const std::string& FunctionName,
                               const std::string& TableName, const std::string& OrderField,
                               const std::string& OrderType, const std::string& Params, std::int32_t StartID,
                               std::int32_t RecordCount, std::int32_t& Total) = 0;
  virtual void RefreshQuery(TClientDataSet* DataSet, const std::string& SQL) = 0;
  virtual void CopyClientData(TDataSet* Source, TDataSet* Dest) = 0;
  virtual bool FileBaseExists(const std::string& FileName) = 0;
  virtual void SaveToFileBase(const std::string& Owner, const std::string& FileName, TStream& Stream) = 0;
  virtual void LoadFromFileBase(std::string& Owner, const std::string& FileName, TStream& Stream) = 0;
  virtual bool SetDataRight(const std::string& TableName, const std::string& KeyField, const std::string& KeyValue,
                            bool Share, const std::string& AllowedUsers, std::string& Description) = 0;
  virtual bool GetDataRight(const std::string& TableName, const std::string& KeyField, const std::string& KeyValue,
                            std::string& Owner, bool& Share, std::string& AllowedUsers,
                            std::string& Description) = 0;
  virtual void AssignString(const std::string& Source, std::string& Dest) = 0;
  virtual bool ExecSQL(const std::string& SQL) = 0;
  // Whatever a provider wraps for operations 19-21; the remote provider has none.
  virtual void* GetInnerConnection() = 0;

  virtual void DelegatedProc1() = 0;
  virtual void DelegatedProc2() = 0;
  virtual void DelegatedProc3() = 0;
  virtual bool GetUserInfo(std::int32_t& UserNo, char* UserName, std::int32_t& UserNameLen, char* Name,
                           std::int32_t& NameLen) = 0;
  // KeyValues: one key, or several separated by ",".
  virtual std::int32_t ShowAssignDataTo(const char* TableName, const char* KeyField, const char* KeyValues) = 0;
  virtual bool ShowTransDataTo(const char* TableName, const char* KeyField, const char* KeyValues) = 0;
  virtual std::int32_t ShowChangeShareState(const char* TableName, const char* KeyField, const char* KeyValues) = 0;
  virtual bool GetDataRightFilter(char* Dest, std::int32_t& Len) = 0;
  virtual bool GetLastGroup(char* Dest, std::int32_t& Len) = 0;
  virtual bool DoPost(TDataSet* DataSet, const char* TableName, const char* KeyField, bool Multi) = 0;
  virtual bool DeleteWithLog(TDataSet* DataSet, const char* TableName, const char* KeyField) = 0;
  virtual std::int32_t DoDeleteEx(const char* TableMaster, const char* TableDetail, const char* KeyField,
                                  const char* LinkField, std::int32_t KeyValue) = 0;
  virtual std::int32_t DoPostMasterDetail(TDataSet* Master, TDataSet* Detail, const char* TableMaster,
                                          const char* TableDetail, const char* KeyFieldMaster,
                                          const char* KeyFieldDetail, const char* LinkField,
                                          std::int32_t& LocateNo) = 0;
  virtual bool DoPostWithIdentity(TDataSet* DataSet, const char* TableName, const char* KeyField,
                                  std::int32_t& Identity) = 0;
  virtual std::int32_t GetLastIdentity() = 0;
  virtual std::int32_t ExecWithIdentity(const std::string& SQL, std::int32_t& Identity) = 0;
  virtual void SaveStreamComm(const std::string& TableName, const std::string& FieldName, const std::string& Where,
                              TStream& Stream) = 0;
  virtual void LoadStreamComm(const std::string& TableName, const std::string& FieldName, const std::string& Where,
                              TStream& Stream) = 0;

  virtual void GetIniText(const std::string& FileName, std::string& Text) = 0;
  virtual bool GetUserMsg(TDataSet* DataSet, std::int32_t iNo) = 0;
  virtual bool DelUserMsg(std::int32_t iNo) = 0;
  virtual void SendSMS(const std::string& CustKind, const std::string& CustTable, const std::string& Custlist,
                       const std::string& Params, const std::string& Mobiles, const std::string& Msg,
                       const std::string& Operator, bool bCust, bool bContact, std::string& Reply) = 0;
  virtual bool ClearMem() = 0;
  virtual std::unique_ptr<TClientDataSet> GetGlobalData(const QString& ID, const std::string& Filter) = 0;
  virtual TDateTime GetServerDate() = 0;

 protected:
  ~IConnection() = default;
};

// What a connection may offer beyond IConnection, asked for with QueryInterface (Supports). Native.
class ZARU_EXPORT IConnectionEx : public IConnection {
 public:
  static constexpr TGUID IID = MakeGUID("{2C2F31B6-2DC2-4BEB-8ADD-3E328DDE7F2C}");
  using Parent = IConnection;

  // The rows of SQL, run only when the database judges no statement of it to change data; a text
  // that may is refused unrun, raising the server's message, and one that fails raises the
  // database's. For texts that come from elsewhere than the program itself, such as a link in a
  // message.
  virtual std::unique_ptr<TClientDataSet> OpenReadOnlyQuery(const std::string& SQL) = 0;

 protected:
  ~IConnectionEx() = default;
};

// Returned by a provider library's factory export. CheckConnection is native, the others standard.
class ZARU_EXPORT IConnProvider : public IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{71041C3C-11E2-49EE-8081-0204B5E05A81}");
  using Parent = IInterface;

  // 1 is the remote provider.
  virtual std::int32_t GetConnectionType() = 0;
  virtual void CreateConnection(const char* Server, const char* Port, const char* Catalog, const char* UserName,
                                const char* Password, InterfacePtr<IConnection>& Result) = 0;
  virtual void CheckConnection(const char* Server, const char* Port) = 0;

 protected:
  ~IConnProvider() = default;
};

class IServicesInterface;

// The provider library's one export, looked up by the name "CreateConnProvider": it answers a
// new provider through the first parameter. The application object and the host services are
// handed over for the provider's own use.
using TCreateConnProviderFunc = void (*)(IConnProvider** Provider, QObject* Application,
                                         IServicesInterface* Services);
