/*
 * Checks the text form of the control file in both directions. A manifest filled in by hand has to
 * survive Render and Parse, differences in case and line ends have to be accepted, and a table of
 * bad texts has to be refused with the fitting reason. Nothing is fetched or written to disk, so
 * the hashes need not belong to real files.
 */
#include "launcher/update/updatemanifest.h"

#include <gtest/gtest.h>

using namespace tarvix::launcher;

namespace {

// 64 hex digits, the length of a SHA-256 written out.
const std::string kSha(64, 'a');
// A valid head, so that a row built on it is refused for the entry under test and not for its
// signature.
const std::string kSigned = "[Update]\r\nSignature=" + std::string(TUpdateManifest::Signature) + "\r\n";

std::string withFiles(const std::string& lines)
{
    return kSigned + "[Files]\r\n" + lines;
}

} // namespace

TEST(UpdateManifest, ReadsWhatItWrites)
{
    TUpdateManifest m;
    m.Version = "5.3.1";
    m.Date = "2026-03-01 10:00";
    // The values are target, size, hash, source and mode. An empty source means that the file is
    // fetched under its target's own path, as sourcePath() shows below.
    m.Files.push_back({"bin/Moxbel", 1234, kSha, "", 0755});
    // A blank, a '#' and Chinese characters in the name must survive the trip, as must a size of
    // 0. The absent mode has to come back absent, not as 0.
    m.Files.push_back({"Ico/项目 #1.ico", 0, std::string(64, 'b'), "mirror/项目.ico", std::nullopt});
    m.Launcher = UpdateEntry{"Tarvix", 99, std::string(64, 'c'), "", 0750};

    const TUpdateManifest back = TUpdateManifest::Parse(m.Render());
    EXPECT_EQ(back.Version, "5.3.1");
    EXPECT_EQ(back.Date, "2026-03-01 10:00");
    ASSERT_EQ(back.Files.size(), 2u);
    EXPECT_EQ(back.Files[0].target, "bin/Moxbel");
    EXPECT_EQ(back.Files[0].size, 1234u);
    EXPECT_EQ(back.Files[0].mode, 0755u);
    EXPECT_EQ(back.Files[0].sourcePath(), "bin/Moxbel");
    EXPECT_EQ(back.Files[1].target, "Ico/项目 #1.ico");
    EXPECT_EQ(back.Files[1].sourcePath(), "mirror/项目.ico");
    EXPECT_FALSE(back.Files[1].mode);
    ASSERT_TRUE(back.Launcher);
    EXPECT_EQ(back.Launcher->target, "Tarvix");
    EXPECT_EQ(back.Launcher->mode, 0750u);
}

TEST(UpdateManifest, SectionsAndKeysAreCaseBlindAndHashesAreFolded)
{
    // Plain line feeds and blanks around '=' are accepted too. Hashes come back in lower case
    // however they were written, so they can be compared as plain strings.
    const auto m = TUpdateManifest::Parse("[UPDATE]\nsignature=" + std::string(TUpdateManifest::Signature) +
                                          "\n[files]\nbin/Moxbel = 3;" + std::string(64, 'F') + "\n");
    ASSERT_EQ(m.Files.size(), 1u);
    EXPECT_EQ(m.Files[0].sha256, std::string(64, 'f'));
    EXPECT_EQ(m.Files[0].source, "");
}

TEST(UpdateManifest, RefusesTheWholeFileForAnyUnsafeOrUnreadableEntry)
{
    const struct {
        const char* what;
        // The size row with twenty nines is past 2^64 - 1, about 1.8 * 10^19, and must be refused,
        // not wrapped round. Mode 0789 has digits that are not octal; 4755 is good octal but is
        // refused for its set-user-id bit.
        std::string text;
        const char* reason; // part of the message
    } cases[] = {
        {"no signature", "[Update]\r\nVersion=1\r\n[Files]\r\na=1;" + kSha + "\r\n", "没有签名"},
        {"wrong signature", "[Update]\r\nSignature=Other\r\n", "签名不符"},
        {"size not a number", withFiles("a=12k;" + kSha + "\r\n"), "大小无效"},
        {"negative size", withFiles("a=-1;" + kSha + "\r\n"), "大小无效"},
        {"size too large", withFiles("a=99999999999999999999;" + kSha + "\r\n"), "大小无效"},
        {"short hash", withFiles("a=1;abc\r\n"), "校验值无效"},
        {"hash not hex", withFiles("a=1;" + std::string(64, 'g') + "\r\n"), "校验值无效"},
        {"mode not octal", withFiles("a=1;" + kSha + ";;0789\r\n"), "权限无效"},
        {"set-user-id mode", withFiles("a=1;" + kSha + ";;4755\r\n"), "权限无效"},
        {"missing hash", withFiles("a=1\r\n"), "大小;校验值"},
        {"parent folder", withFiles("../x=1;" + kSha + "\r\n"), "不安全"},
        {"inner parent folder", withFiles("bin/../../x=1;" + kSha + "\r\n"), "不安全"},
        {"absolute", withFiles("/etc/x=1;" + kSha + "\r\n"), "不安全"},
        {"work folder", withFiles(".wupdate/x=1;" + kSha + "\r\n"), "不安全"},
        {"lock file", withFiles(".wupdate.lock=1;" + kSha + "\r\n"), "不安全"},
        {"backslash", withFiles("bin\\Moxbel=1;" + kSha + "\r\n"), "不安全"},
        {"empty folder name", withFiles("bin//Moxbel=1;" + kSha + "\r\n"), "不安全"},
        {"settings file", withFiles("SETUP.INI=1;" + kSha + "\r\n"), "不安全"},
        {"the log", withFiles("wupdate.log=1;" + kSha + "\r\n"), "不安全"},
        {"twice", withFiles("a=1;" + kSha + "\r\na=1;" + kSha + "\r\n"), "重复"},
        {"launcher also in files", withFiles("Tarvix=1;" + kSha + "\r\n[Launcher]\r\nTarvix=1;" + kSha + "\r\n"), "重复"},
        {"two launchers", kSigned + "[Launcher]\r\nA=1;" + kSha + "\r\nB=1;" + kSha + "\r\n", "只能有一项"},
        {"line without =", withFiles("bin/Moxbel\r\n"), "无法识别"},
    };
    for (const auto& c : cases) {
        try {
            // One bad line refuses the whole text, so a caller never holds a manifest with some of
            // its entries dropped.
            TUpdateManifest::Parse(c.text);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // rows run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UpdateRefused& e) {
            // Matching the reason keeps a row from passing because it was refused on some other
            // ground.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}
