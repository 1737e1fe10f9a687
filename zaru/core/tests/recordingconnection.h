/*
 * Lets a test run code that writes through IConnection without a database, then look at the SQL it
 * sent. The code under test calls ExecSQL, the text is added to statements, and the test compares
 * the list; setting failing makes the same call throw instead. The other methods mostly return
 * false, zero, null or an empty text and leave their output arguments as the caller set them. Code
 * that opens a query on its way, as TSystemOptions::GetInstance does when it loads the options,
 * ends in the exception from OpenQuery.
 */
#pragma once

// A connection that records the statements it is asked to execute and answers everything else
// with nothing (the dataset calls raise: nothing here asks for rows); ExecSQL can be told to fail.

#include "zaru/core/interfaces/databaseinterface.h"

#include <stdexcept>
#include <string>
#include <vector>

// Implements only QueryInterface of the basic interface methods and leaves any reference counting
// to its base.
class RecordingConnection final : public HostSingleton<IConnection> {
 public:
  // Holds the statements in call order with their exact text, so a comparison has to include
  // details such as a leading blank. The list grows until the test clears it.
  std::vector<std::string> statements;
  // Can be switched during a test, for example to let a first statement pass and the second one
  // fail.
  bool failing = false;

  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<IConnection>(this, iid, obj);
  }

  bool ExecSQL(const std::string& SQL) override {
    // Thrown before the statement is added, so the list holds only statements that succeeded. An
    // exception also reaches callers that ignore the returned bool.
    if (failing) throw std::runtime_error("ExecSQL: 无法连接服务器.");
    statements.push_back(SQL);
    return true;
  }

  std::string GetRemoteCasher() override { return ""; }
  // Reports a refused login and leaves the dataset pointer unchanged.
  bool RemoteLogin(TDataSet*&, const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&, const std::string&) override {
    return false;
  }
  bool RemoteLogout() override { return false; }
  // Raises instead of returning null, because callers use the dataset at once, as LoadOptions does
  // with first(). The logic_error tells an unexpected query apart from the runtime_error of a
  // failing ExecSQL.
  std::unique_ptr<TClientDataSet> OpenQuery(const std::string&) override { throw std::logic_error("OpenQuery"); }
  // Unlike OpenQuery this does not raise: the caller's pointer keeps its value, so it must have
  // been initialised.
  void OpenQueryInto(TClientDataSet*&, const std::string&) override {}
  // Gives null, so code that uses the new dataset without a check cannot run against this class.
  TClientDataSet* NewClientDataSet(TComponent*) override { return nullptr; }
  bool OpenPageQuery(TClientDataSet*, const std::string&, const std::string&, const std::string&, std::int32_t,
                     std::int32_t) override {
    return false;
  }
  // The last argument is not written either, so a caller reading it after false sees its own
  // starting value.
  bool OpenPageQueryEx(TClientDataSet*, const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&, std::int32_t, std::int32_t, std::int32_t&) override {
    return false;
  }
  void RefreshQuery(TClientDataSet*, const std::string&) override {}
  void CopyClientData(TDataSet*, TDataSet*) override {}
  bool FileBaseExists(const std::string&) override { return false; }
  void SaveToFileBase(const std::string&, const std::string&, TStream&) override {}
  void LoadFromFileBase(std::string&, const std::string&, TStream&) override {}
  bool SetDataRight(const std::string&, const std::string&, const std::string&, bool, const std::string&,
                    std::string&) override {
    return false;
  }
  bool GetDataRight(const std::string&, const std::string&, const std::string&, std::string&, bool&, std::string&,
                    std::string&) override {
    return false;
  }
  // Does a real copy, so code that moves strings through the connection still gets its text.
  void AssignString(const std::string& Source, std::string& Dest) override { Dest = Source; }
  void* GetInnerConnection() override { return nullptr; }
  void DelegatedProc1() override {}
  void DelegatedProc2() override {}
  void DelegatedProc3() override {}
  // Neither the buffers nor their lengths are filled, so the false has to be looked at before they
  // are read.
  bool GetUserInfo(std::int32_t&, char*, std::int32_t&, char*, std::int32_t&) override { return false; }
  std::int32_t ShowAssignDataTo(const char*, const char*, const char*) override { return 0; }
  bool ShowTransDataTo(const char*, const char*, const char*) override { return false; }
  std::int32_t ShowChangeShareState(const char*, const char*, const char*) override { return 0; }
  bool GetDataRightFilter(char*, std::int32_t&) override { return false; }
  bool GetLastGroup(char*, std::int32_t&) override { return false; }
  bool DoPost(TDataSet*, const char*, const char*, bool) override { return false; }
  bool DeleteWithLog(TDataSet*, const char*, const char*) override { return false; }
  std::int32_t DoDeleteEx(const char*, const char*, const char*, const char*, std::int32_t) override { return 0; }
  std::int32_t DoPostMasterDetail(TDataSet*, TDataSet*, const char*, const char*, const char*, const char*, const char*,
                                  std::int32_t&) override {
    return 0;
  }
  // The identity argument stays as passed in, and GetLastIdentity gives 0, so no new record number
  // can be learned here.
  bool DoPostWithIdentity(TDataSet*, const char*, const char*, std::int32_t&) override { return false; }
  std::int32_t GetLastIdentity() override { return 0; }
  std::int32_t ExecWithIdentity(const std::string&, std::int32_t&) override { return 0; }
  void SaveStreamComm(const std::string&, const std::string&, const std::string&, TStream&) override {}
  void LoadStreamComm(const std::string&, const std::string&, const std::string&, TStream&) override {}
  void GetIniText(const std::string&, std::string&) override {}
  bool GetUserMsg(TDataSet*, std::int32_t) override { return false; }
  bool DelUserMsg(std::int32_t) override { return false; }
  void SendSMS(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
               const std::string&, const std::string&, bool, bool, std::string&) override {}
  bool ClearMem() override { return false; }
  // Raises for the same reason as OpenQuery: there are no rows to hand out.
  std::unique_ptr<TClientDataSet> GetGlobalData(const QString&, const std::string&) override {
    throw std::logic_error("GetGlobalData");
  }
  // Gives a default-constructed date and not the clock's, so results that depend on it are the
  // same on each run.
  TDateTime GetServerDate() override { return {}; }
};
