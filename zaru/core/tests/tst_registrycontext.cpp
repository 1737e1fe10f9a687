// The registry in a process that never wires it: the first GetInstance reads the settings file
// below the installation root and the registry answers from the logged-in user's context. A
// program of its own, so nothing made the registry before this test does.

#include "platform/text/encoding.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/global.h"
#include "zaru/core/tests/testapp.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

TEST(RegistryInAFreshProcess, ReadsTheSettingsBelowTheInstallRootAndAnswersTheLoggedInUser) {
  TestApp();
  QTemporaryDir root;
  const std::filesystem::path folder = std::filesystem::path(root.path().toStdString()) / "REDav";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(tarvix::text::writeGb18030File(folder / "Setting.ini",
                                             "[BASIC]\r\nDIALECT=1\r\nLOG=1\r\n[Dialect]\r\n用户=操作员\r\n"));
  sParDir = root.path().toStdString() + "/";
  TGlobal& global = *TGlobal::GetInstance();
  global.UserName = "张三";
  global.SetVariables("UserCode", "zs");
  global.AddProperty("Department", "销售部");

  TCRMFunctions* registry = TCRMFunctions::GetInstance();
  EXPECT_TRUE(registry->LogOn());
  EXPECT_TRUE(registry->DialectOn());
  EXPECT_EQ(registry->GetCurrentUser(), "张三");
  QString value;
  EXPECT_EQ(registry->GetSystemVariable("UserCode", value), S_OK);
  EXPECT_EQ(value, "zs");
  EXPECT_EQ(registry->GetUserProperties("Department"), "销售部");
  TDataSet* none = nullptr;
  EXPECT_EQ(registry->GetDataset("1", none), S_OK);
  EXPECT_EQ(none, nullptr);
}
