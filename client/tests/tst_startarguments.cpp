// The client's command line: the start token, the port override and the "/msg" text; the staged
// setup.ini starts the client with the compiled token; the program without it ends silently.

#include "client/startarguments.h"
#include "platform/text/inifile.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>

TEST(StartArguments, TokenPortAndMessage) {
  const std::string token(StartToken);
  const struct {
    std::vector<std::string> arguments;
    bool accepted;
    int port;
    const char* message;
  } cases[] = {
      {{}, false, 0, ""},
      {{token}, true, 0, ""},
      {{token + "-suffix"}, true, 0, ""},
      {{"x" + token}, false, 0, ""},  // the token later in argument 1
      {{token, "8080"}, true, 8080, ""},
      {{token, "0"}, true, 0, ""},
      {{token, "abc"}, true, 0, ""},
      {{token, ""}, true, 0, ""},
      {{token, "70000"}, true, 0, ""},
      {{token, "/msg", "Hello"}, true, 0, "Hello"},
      {{token, "/msg Hello World"}, true, 0, "Hello=World"},
      {{token, "/MSG x"}, true, 0, "x"},
      {{token, "20800", "/msg", "升级完成"}, true, 20800, "升级完成"},
      {{token, "/other", "y"}, true, 0, ""},
  };
  for (const auto& c : cases) {
    const TStartArguments start = ReadStartArguments(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(start.Accepted, c.accepted) << shown;
    EXPECT_EQ(start.PortOverride, c.port) << shown;
    EXPECT_EQ(start.Message, c.message) << shown;
  }
}

TEST(StartArguments, TheStagedSettingsStartTheClientWithItsToken) {
  // The settings as shipped: the build's copy is the one ./tarvix run logs in with and writes to.
  tarvix::text::IniFile setup(std::filesystem::path(TARVIX_SOURCE_DIR) / "stage" / "tarvix" / "setup.ini");
  ASSERT_TRUE(setup.clean());
  EXPECT_EQ(setup.readString("MainApp", "Param", ""), StartToken);
  EXPECT_EQ(setup.readString("MainApp", "AppName", ""), "bin/Moxbel");
  EXPECT_EQ(setup.readString("Login", "DllName", ""), "Brellin.dll");
  EXPECT_EQ(setup.readString("Login", "Server", ""), "127.0.0.1");
  EXPECT_EQ(setup.readInteger("Login", "Port", 0), 20800);
  EXPECT_EQ(setup.readString("Login", "UserName", ""), "admin");
  EXPECT_EQ(StartToken.find_first_of("/= "), std::string_view::npos);
}

TEST(StartArguments, WithoutTheTokenTheProgramEndsAtOnce) {
  QProcess client;
  client.start(QString::fromStdString(TARVIX_CLIENT_PROGRAM), {"NotTheToken", "/msg", "x"});
  ASSERT_TRUE(client.waitForFinished(10000));
  EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_TRUE(client.readAllStandardError().isEmpty());
}
