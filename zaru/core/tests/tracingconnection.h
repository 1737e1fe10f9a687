/*
 * Wraps one connection and forwards to it, keeping lists of what went through. Calls that carry
 * SQL text, the extended page request and the blob load are noted before they are forwarded, so an
 * attempt that throws is still on record. The remaining calls pass without a trace. A few public
 * fields let a test replace the delete answer or make a blob transfer throw; as first set, they
 * change nothing. The lists grow until the test clears them.
 */
#pragma once

// A connection that passes every call to the real one and notes the statements and page
// conditions sent, so a test can tell what an operation sent, or that it sent nothing. It notes
// the blobs fetched too, and can lose the link while a blob is on its way either way, which a real
// server does not do on request.

#include "zaru/core/interfaces/databaseinterface.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Stands in wherever an IConnection is expected. A test that wants to look at one operation clears
// the lists just before it, since earlier calls through the same object are still in them.
class TracingConnection final : public HostSingleton<IConnection> {
 public:
  // Keeps the bare pointer and does not take ownership: nothing here deletes it, so the inner
  // connection must outlive this object.
  explicit TracingConnection(IConnection* inner) : inner_(inner) {}

  // SQL texts in the order of the calls, unchanged. Opening, refreshing and executing share this
  // one list, so a text alone does not tell which method sent it.
  std::vector<std::string> statements;
  // The where conditions of the page requests, with whether each one asked for a count.
  std::vector<std::pair<std::string, bool>> pageRequests;
  std::vector<std::string> streamsLoaded;  // the conditions of LoadStreamComm
  std::string brokenStreamWhere;           // LoadStreamComm with this condition fails
  bool brokenStreamSave = false;           // SaveStreamComm fails, as a link lost on the way would
  // DoDeleteEx answers this without asking the server (a server that does not confirm).
  std::optional<std::int32_t> deleteAnswer;

  // Answers with this object, not with the inner connection. If the call were forwarded, code that
  // asks for the interface again would get the real connection and its later statements would be
  // missed.
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IConnection>(this, iid, obj);
  }

  // The note comes before the call, here and in the four methods below, so a statement the server
  // refuses is listed as well.
  std::unique_ptr<TClientDataSet> OpenQuery(const std::string& SQL) override {
    statements.push_back(SQL);
    return inner_->OpenQuery(SQL);
  }
  // DataSet is passed on by reference, so a pointer the inner connection changes reaches the
  // caller directly.
  void OpenQueryInto(TClientDataSet*& DataSet, const std::string& SQL) override {
    statements.push_back(SQL);
    inner_->OpenQueryInto(DataSet, SQL);
  }
  // A refresh counts as a statement too: opening a dataset and refreshing it once with the same
  // text leaves two equal entries.
  void RefreshQuery(TClientDataSet* DataSet, const std::string& SQL) override {
    statements.push_back(SQL);
    inner_->RefreshQuery(DataSet, SQL);
  }
  bool ExecSQL(const std::string& SQL) override {
    statements.push_back(SQL);
    return inner_->ExecSQL(SQL);
  }
  // Identity is filled by the inner connection; only the text is noted, not the resulting number.
  std::int32_t ExecWithIdentity(const std::string& SQL, std::int32_t& Identity) override {
    statements.push_back(SQL);
    return inner_->ExecWithIdentity(SQL, Identity);
  }

  // From here on most methods just forward. An empty list of statements therefore shows that no
  // SQL text was sent through the noted methods, not that the server was left alone.
  std::string GetRemoteCasher() override { return inner_->GetRemoteCasher(); }
  bool RemoteLogin(TDataSet*& DataSet, const std::string& ServerAddr, const std::string& UserName,
                   const std::string& Password, const std::string& ComputerName, const std::string& MacAddress,
                   const std::string& ClientDate) override {
    return inner_->RemoteLogin(DataSet, ServerAddr, UserName, Password, ComputerName, MacAddress, ClientDate);
  }
  bool RemoteLogout() override { return inner_->RemoteLogout(); }
  TClientDataSet* NewClientDataSet(TComponent* AOwner) override { return inner_->NewClientDataSet(AOwner); }
  // Not noted, unlike the extended form below: Qry appears neither in statements nor in
  // pageRequests.
  bool OpenPageQuery(TClientDataSet* DataSet, const std::string& Qry, const std::string& OrderField,
                     const std::string& OrderType, std::int32_t StartID, std::int32_t RecordCount) override {
    return inner_->OpenPageQuery(DataSet, Qry, OrderField, OrderType, StartID, RecordCount);
  }
  bool OpenPageQueryEx(TClientDataSet* DataSet, const std::string& FunctionName, const std::string& TableName,
                       const std::string& OrderField, const std::string& OrderType, const std::string& Params,
                       std::int32_t StartID, std::int32_t RecordCount, std::int32_t& Total) override {
    // Total goes in and comes out through the same reference, so it has to be looked at before the
    // call, which may overwrite it. A call with Total 0 is noted as (Params, true), one with Total
    // 57 as (Params, false).
    pageRequests.emplace_back(Params, Total == 0);
    return inner_->OpenPageQueryEx(DataSet, FunctionName, TableName, OrderField, OrderType, Params, StartID,
                                   RecordCount, Total);
  }
  void CopyClientData(TDataSet* Source, TDataSet* Dest) override { inner_->CopyClientData(Source, Dest); }
  bool FileBaseExists(const std::string& FileName) override { return inner_->FileBaseExists(FileName); }
  // File transfers are not noted and not affected by the broken-stream switches, which act on
  // SaveStreamComm and LoadStreamComm.
  void SaveToFileBase(const std::string& Owner, const std::string& FileName, TStream& Stream) override {
    inner_->SaveToFileBase(Owner, FileName, Stream);
  }
  void LoadFromFileBase(std::string& Owner, const std::string& FileName, TStream& Stream) override {
    inner_->LoadFromFileBase(Owner, FileName, Stream);
  }
  bool SetDataRight(const std::string& TableName, const std::string& KeyField, const std::string& KeyValue, bool Share,
                    const std::string& AllowedUsers, std::string& Description) override {
    return inner_->SetDataRight(TableName, KeyField, KeyValue, Share, AllowedUsers, Description);
  }
  bool GetDataRight(const std::string& TableName, const std::string& KeyField, const std::string& KeyValue,
                    std::string& Owner, bool& Share, std::string& AllowedUsers, std::string& Description) override {
    return inner_->GetDataRight(TableName, KeyField, KeyValue, Owner, Share, AllowedUsers, Description);
  }
  void AssignString(const std::string& Source, std::string& Dest) override { inner_->AssignString(Source, Dest); }
  // Hands out what lies beneath the inner connection, so work done directly on that pointer does
  // not pass through this class and leaves no trace.
  void* GetInnerConnection() override { return inner_->GetInnerConnection(); }
  void DelegatedProc1() override { inner_->DelegatedProc1(); }
  void DelegatedProc2() override { inner_->DelegatedProc2(); }
  void DelegatedProc3() override { inner_->DelegatedProc3(); }
  // The lengths are references and go through untouched, so a caller that passes buffer sizes in
  // and reads lengths back deals with the inner connection's own rules.
  bool GetUserInfo(std::int32_t& UserNo, char* UserName, std::int32_t& UserNameLen, char* Name,
                   std::int32_t& NameLen) override {
    return inner_->GetUserInfo(UserNo, UserName, UserNameLen, Name, NameLen);
  }
  std::int32_t ShowAssignDataTo(const char* TableName, const char* KeyField, const char* KeyValues) override {
    return inner_->ShowAssignDataTo(TableName, KeyField, KeyValues);
  }
  bool ShowTransDataTo(const char* TableName, const char* KeyField, const char* KeyValues) override {
    return inner_->ShowTransDataTo(TableName, KeyField, KeyValues);
  }
  std::int32_t ShowChangeShareState(const char* TableName, const char* KeyField, const char* KeyValues) override {
    return inner_->ShowChangeShareState(TableName, KeyField, KeyValues);
  }
  bool GetDataRightFilter(char* Dest, std::int32_t& Len) override { return inner_->GetDataRightFilter(Dest, Len); }
  bool GetLastGroup(char* Dest, std::int32_t& Len) override { return inner_->GetLastGroup(Dest, Len); }
  // Posting a dataset leaves no entry. A test that must prove nothing was written has to look at
  // the stored rows, not at statements.
  bool DoPost(TDataSet* DataSet, const char* TableName, const char* KeyField, bool Multi) override {
    return inner_->DoPost(DataSet, TableName, KeyField, Multi);
  }
  bool DeleteWithLog(TDataSet* DataSet, const char* TableName, const char* KeyField) override {
    return inner_->DeleteWithLog(DataSet, TableName, KeyField);
  }
  // With deleteAnswer set, the rows stay in the database whatever number the caller is told, so a
  // test can check what the caller does with a refusal.
  std::int32_t DoDeleteEx(const char* TableMaster, const char* TableDetail, const char* KeyField,
                          const char* LinkField, std::int32_t KeyValue) override {
    // Tests whether a value is present, not whether it is non-zero, so 0 can be given as an answer
    // too.
    if (deleteAnswer) return *deleteAnswer;
    return inner_->DoDeleteEx(TableMaster, TableDetail, KeyField, LinkField, KeyValue);
  }
  std::int32_t DoPostMasterDetail(TDataSet* Master, TDataSet* Detail, const char* TableMaster,
                                  const char* TableDetail, const char* KeyFieldMaster, const char* KeyFieldDetail,
                                  const char* LinkField, std::int32_t& LocateNo) override {
    return inner_->DoPostMasterDetail(Master, Detail, TableMaster, TableDetail, KeyFieldMaster, KeyFieldDetail,
                                      LinkField, LocateNo);
  }
  bool DoPostWithIdentity(TDataSet* DataSet, const char* TableName, const char* KeyField,
                          std::int32_t& Identity) override {
    return inner_->DoPostWithIdentity(DataSet, TableName, KeyField, Identity);
  }
  std::int32_t GetLastIdentity() override { return inner_->GetLastIdentity(); }
  void SaveStreamComm(const std::string& TableName, const std::string& FieldName, const std::string& Where,
                      TStream& Stream) override {
    // Thrown before forwarding, so the inner connection receives nothing and the stored blob keeps
    // its old content. The switch stays on until the test resets it.
    if (brokenStreamSave) throw std::runtime_error("SaveStreamComm: 连接已断开.");
    inner_->SaveStreamComm(TableName, FieldName, Where, Stream);
  }
  void LoadStreamComm(const std::string& TableName, const std::string& FieldName, const std::string& Where,
                      TStream& Stream) override {
    // Noted ahead of the failure check, so a load that breaks is counted like one that succeeds
    // and a retry shows up as a second entry.
    streamsLoaded.push_back(Where);
    // An empty brokenStreamWhere means no load fails. The comparison is exact, so a condition that
    // differs by one space still goes through, and loads with other conditions keep working. The
    // stream is left as the caller passed it when this throws.
    if (!brokenStreamWhere.empty() && Where == brokenStreamWhere) throw std::runtime_error("LoadStreamComm: 连接已断开.");
    inner_->LoadStreamComm(TableName, FieldName, Where, Stream);
  }
  void GetIniText(const std::string& FileName, std::string& Text) override { inner_->GetIniText(FileName, Text); }
  bool GetUserMsg(TDataSet* DataSet, std::int32_t iNo) override { return inner_->GetUserMsg(DataSet, iNo); }
  bool DelUserMsg(std::int32_t iNo) override { return inner_->DelUserMsg(iNo); }
  void SendSMS(const std::string& CustKind, const std::string& CustTable, const std::string& Custlist,
               const std::string& Params, const std::string& Mobiles, const std::string& Msg,
               const std::string& Operator, bool bCust, bool bContact, std::string& Reply) override {
    inner_->SendSMS(CustKind, CustTable, Custlist, Params, Mobiles, Msg, Operator, bCust, bContact, Reply);
  }
  bool ClearMem() override { return inner_->ClearMem(); }
  // The filter is not noted: this call does not count among the page requests, although it fetches
  // rows.
  std::unique_ptr<TClientDataSet> GetGlobalData(const QString& ID, const std::string& Filter) override {
    return inner_->GetGlobalData(ID, Filter);
  }
  TDateTime GetServerDate() override { return inner_->GetServerDate(); }

 private:
  // Not owned and not checked for null; the forwarding methods use it directly.
  IConnection* inner_;
};
