#pragma once

// What the client's window tests stand on: the real server on loopback over a fresh database,
// and an installation root of the test's own whose bin/ links the staged Brellin, with a
// setup.ini naming the server. Message boxes and modal windows are answered by the test.

#include "platform/text/encoding.h"
#include "server/testing/testserver.h"
#include "tests/support/brellinsession.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ShownMessage {
  std::string Caption;
  std::string Msg;
  friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ShownMessage& m) {
    return out << "[" << m.Caption << "] " << m.Msg;
  }
};

class ClientRootTest : public testing::Test {
 protected:
  ClientRootTest() {
    tarvix::test::testApplication();
    std::filesystem::create_directories(bin());
    std::filesystem::create_symlink(std::filesystem::path(TARVIX_CLIENT_BIN_DIR) / "libBrellin.so",
                                    bin() / "libBrellin.so");
    TGlobal::SetProgramFolder(bin().string());
    previousDialogs_ = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
      messages_.push_back({r.Caption, r.Msg});
      return answer_;
    });
    previousModal_ = SetModalHook([this](TForm* form) {
      modals_.push_back(form->objectName().toStdString());
      if (onModal_) onModal_(form);
    });
  }

  ~ClientRootTest() override {
    // The connection outlives a released context; its kept link must not hold the server up.
    TGlobal& global = *TGlobal::GetInstance();
    if (global.HasConnection()) connection_ = global.GetConnection();
    if (connection_) tarvix::test::dropKeptLink(global, connection_);
    SetModalHook(previousModal_);
    SetMessageDialogHook(previousDialogs_);
    TGlobal::ReleaseInstance();
    TGlobal::SetProgramFolder("");
    sParDir.clear();
  }

  std::filesystem::path root() const { return scratch_.path; }
  std::filesystem::path bin() const { return scratch_.path / "bin"; }

  // setup.ini as the launcher's install leaves it, pointing at the test server.
  void writeSetup(const std::string& extraLogin = "", int port = -1) {
    ASSERT_TRUE(tarvix::text::writeGb18030File(
        root() / "setup.ini", "[MainApp]\r\nAppName=bin/Moxbel\r\n[Login]\r\nDllName=Brellin.dll\r\nServer=127.0.0.1\r\nPort=" +
                                  std::to_string(port < 0 ? server_.port() : port) + "\r\nUserName=admin\r\n" +
                                  extraLogin));
  }

  tarvix::db::ResultSet rows(const std::string& sql) { return *server_.dm().Query(sql); }

  tarvix::test::ScratchFolder scratch_;
  IConnection* connection_ = nullptr;  // set by tests whose context is released before the end
  tarvix::server::test::TestServer server_{
      nullptr, [](tarvix::server::ServerCoreSettings& settings) { settings.casher = "Tarvix精简版"; }};
  std::vector<ShownMessage> messages_;
  std::vector<std::string> modals_;
  int answer_ = mrOk;
  int closed_ = 0;
  std::function<void(TForm*)> onModal_;
  TMessageDialogHook previousDialogs_;
  TModalHook previousModal_;
};
