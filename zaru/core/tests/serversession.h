#pragma once

// What the tests of the framework's data services stand on: the real server on loopback over a
// fresh database, reached through the real Brellin that TGlobal loads by its stored file name, a
// user logged in as the login window does it, and an installation root of the test's own.

#include "database/procedures.h"
#include "platform/dataset/clientdataset.h"
#include "server/testing/testserver.h"
#include "tests/support/scratchfolder.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/tests/testapp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class ServerTest : public testing::Test {
 protected:
  ServerTest() : procedures_(tarvix::database::systemProcedures({})), server_(&procedures_) {
    TestApp();
    sParDir = scratch_.path.string() + "/";
    TGlobal::SetProgramFolder(TARVIX_CLIENT_BIN_DIR);
    global_.SetDllFileName("Brellin.dll");
    global_.Server = "127.0.0.1";
    global_.Port = std::to_string(server_.port());
    global_.CreateConnection();
    connection_ = global_.GetConnection();
    previousHook_ = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages_.push_back(r.Msg);
      return mrOk;
    });
    login("admin", "admin");
  }

  ~ServerTest() override {
    TSystemOptions::ReleaseInstance();
    TDataEnvironment::ReleaseInstance();
    // The connection is never freed; pointed elsewhere it lets go of its kept-alive link, so the
    // server stopping need not wait for that link to idle out.
    global_.SetConnection(connection_);
    global_.Port = std::to_string(0);
    try {
      connection_->GetRemoteCasher();
    } catch (const std::exception&) {
    }
    SetMessageDialogHook(previousHook_);
    TGlobal::ReleaseInstance();
    TGlobal::SetProgramFolder("");
    sParDir.clear();
  }

  // As the login window does: the user's data from the login dataset into the context.
  void login(const std::string& user, const std::string& password) {
    TDataSet* data = connection_->NewClientDataSet(nullptr);
    ASSERT_TRUE(connection_->RemoteLogin(data, global_.Server, user, password, "PC1", "", "2026-03-05"));
    global_.UserName = data->fieldByName("vUserName").asString();
    global_.Name = data->fieldByName("vName").asString();
    global_.DepartCode = data->fieldByName("vDepartCode").asString();
    global_.Department = data->fieldByName("vDepartment").asString();
    std::string group = data->fieldByName("vGroup").asString();
    group.erase(std::remove(group.begin(), group.end(), ';'), group.end());
    global_.Group = group;
    global_.ControlDepart = data->fieldByName("vControlDepart").asString();
    UserNoVar = data->fieldByName("iUserNo").asInteger();
    UserNameVar = global_.Name;
    szUserCode = global_.UserName;
    delete data;
  }

  tarvix::db::ResultSet rows(const std::string& sql) { return server_.dm().QueryRows(sql); }
  tarvix::db::Value scalar(const std::string& sql) { return rows(sql).rows.at(0).at(0); }

  tarvix::test::ScratchFolder scratch_;
  tarvix::db::ProcedureRegistry procedures_;
  tarvix::server::test::TestServer server_;
  TGlobal& global_ = *TGlobal::GetInstance();
  IConnection* connection_ = nullptr;
  std::vector<std::string> messages_;
  TMessageDialogHook previousHook_;
};
