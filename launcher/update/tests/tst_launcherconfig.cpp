/*
 * Writes small settings files in GB18030 into a scratch folder and loads them back by folder
 * alone, so that finding the file, decoding it and matching its sections and keys are checked in
 * one pass.
 */
#include "launcher/update/launcherconfig.h"

#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

using namespace tarvix;
using launcher::TLauncherConfig;

TEST(LauncherConfig, ReadsTheThreeKeysWithoutRegardToCase)
{
    test::ScratchFolder scratch;
    // The file name is in capitals, and the sections and keys mix cases, with blanks around one
    // '='. The quotes in PARAM stay in the value, since splitting comes later.
    text::writeGb18030File(scratch.path / "SETUP.INI", "[Login]\r\nServer=127.0.0.1\r\n"
                                                       "[webupdate]\r\nurl = http://update.corp/tarvix/update.inf\r\n"
                                                       "[MAINAPP]\r\nappname=bin\\Moxbel.exe\r\n"
                                                       "PARAM=令牌 /msg \"升级 完成\"\r\n");
    const auto config = TLauncherConfig::Load(scratch.path);
    EXPECT_TRUE(config.Exists);
    EXPECT_EQ(config.File, scratch.path / "SETUP.INI");
    EXPECT_EQ(config.URL, "http://update.corp/tarvix/update.inf");
    EXPECT_EQ(config.AppName, "bin\\Moxbel.exe");
    EXPECT_EQ(config.Param, "令牌 /msg \"升级 完成\"");
}

TEST(LauncherConfig, MissingKeysAreEmptyAndAMissingFileIsSaidSo)
{
    test::ScratchFolder scratch;
    EXPECT_FALSE(TLauncherConfig::Load(scratch.path).Exists);

    // An unrelated section makes the file exist while the three keys are absent.
    text::writeGb18030File(scratch.path / "setup.ini", "[Login]\r\nUserName=admin\r\n");
    const auto config = TLauncherConfig::Load(scratch.path);
    EXPECT_TRUE(config.Exists);
    EXPECT_EQ(config.URL, "");
    EXPECT_EQ(config.AppName, "");
    EXPECT_EQ(config.Param, "");
}
