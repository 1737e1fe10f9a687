#pragma once

// What the tests of the framework's data services stand on: the real server on loopback over a
// fresh database, reached through the real Brellin that TGlobal loads by its stored file name, a
// user logged in as the login window does it, and an installation root of the test's own.

#include "database/procedures.h"
#include "platform/dataset/clientdataset.h"
#include "server/testing/testserver.h"
#include "tests/support/brellinsession.h"
#include "tests/support/scratchfolder.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/tests/testapp.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class ServerTest : public testing::Test {
 protected:
  ServerTest() : procedures_(tarvix::database::systemProcedures({})), server_(&procedures_) {
    TestApp();
    sParDir = scratch_.path.string() + "/";
    connection_ = tarvix::test::connectThroughBrellin(global_, server_.port(), TARVIX_CLIENT_BIN_DIR);
    previousHook_ = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages_.push_back(r.Msg);
      return mrOk;
    });
    login("admin", "admin");
  }

  ~ServerTest() override {
    TSystemOptions::ReleaseInstance();
    TDataEnvironment::ReleaseInstance();
    global_.SetConnection(connection_);
    tarvix::test::dropKeptLink(global_, connection_);
    SetMessageDialogHook(previousHook_);
    TGlobal::ReleaseInstance();
    TGlobal::SetProgramFolder("");
    sParDir.clear();
  }

  void login(const std::string& user, const std::string& password) {
    ASSERT_TRUE(tarvix::test::loginThroughBrellin(global_, connection_, user, password));
  }

  tarvix::db::ResultSet rows(const std::string& sql) { return *server_.dm().Query(sql); }
  tarvix::db::Value scalar(const std::string& sql) { return rows(sql).rows.at(0).at(0); }

  tarvix::test::ScratchFolder scratch_;
  tarvix::db::ProcedureRegistry procedures_;
  tarvix::server::test::TestServer server_;
  TGlobal& global_ = *TGlobal::GetInstance();
  IConnection* connection_ = nullptr;
  std::vector<std::string> messages_;
  TMessageDialogHook previousHook_;
};
