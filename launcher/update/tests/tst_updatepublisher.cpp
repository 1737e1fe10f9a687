/*
 * Scans a site folder into a manifest, writes it as update.inf and reads it back through the same
 * parser the launcher uses. The first test checks what is listed, what is left out and which modes
 * are recorded. The second checks that a file the control file could not carry stops the scan, so
 * that the trouble shows when publishing and not at the user's end.
 */
#include "launcher/update/updatepublisher.h"

#include "launcher/update/tests/updatesite.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

// Written out by hand, so that the hash is checked against a value the tested code did not
// compute.
const std::string kShaOfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

} // namespace

TEST(UpdatePublisher, ListsEveryFileWithSizeHashAndProgramModeButTheLaunchersOwnFiles)
{
    tarvix::test::ScratchFolder scratch;
    const fs::path site = scratch.path / "site";
    writeBytes(site / "bin" / "Moxbel", "abc");
    fs::permissions(site / "bin" / "Moxbel", fs::perms(0750));
    writeBytes(site / "Ico" / "项目.ico", "icon");
    writeBytes(site / "Tarvix", "launcher");
    fs::permissions(site / "Tarvix", fs::perms(0755));
    // An ordinary file despite its name, because it is not at the top of the site.
    writeBytes(site / "sub" / "setup.ini", "only the top one is the user's");
    // The parser refuses the settings file, the log and the work files as targets, so listing them
    // would make a control file that no launcher accepts.
    for (const char* own : {"setup.ini", "WUPDATE.LOG", "update.inf", ".wupdate/files/0", ".wupdate.lock"})
        writeBytes(site / own, "left out");

    const TUpdateManifest m = TUpdatePublisher::Scan(site, site / "Tarvix", "5.3.1", "2026-03-01 10:00");
    std::vector<std::string> targets;
    for (const auto& e : m.Files)
        targets.push_back(e.target);
    // Names are in byte order, where capitals come before small letters; the indexes below rely on
    // it. The launcher is missing here because it has an entry of its own.
    EXPECT_EQ(targets, (std::vector<std::string>{"Ico/项目.ico", "bin/Moxbel", "sub/setup.ini"}));
    EXPECT_EQ(m.Files[1].size, 3u);
    EXPECT_EQ(m.Files[1].sha256, kShaOfAbc);
    EXPECT_EQ(m.Files[1].mode, 0750u);
    // The icon is not a program, so no mode is recorded for it.
    EXPECT_FALSE(m.Files[0].mode);
    ASSERT_TRUE(m.Launcher);
    EXPECT_EQ(m.Launcher->target, "Tarvix");
    EXPECT_EQ(m.Launcher->mode, 0755u);

    TUpdatePublisher::Write(site, m);
    const auto back = TUpdateManifest::Parse(tarvix::text::readGb18030File(site / "update.inf").text);
    EXPECT_EQ(back.Version, "5.3.1");
    EXPECT_EQ(back.Files.size(), 3u);
    EXPECT_EQ(back.Files[0].target, "Ico/项目.ico");
}

TEST(UpdatePublisher, RefusesWhatTheLauncherCouldNotTakeBack)
{
    const struct {
        const char* what;
        // A name stands before '=' in its line, so one containing '=' could not be told from the
        // separator. A backslash is refused by the parser too.
        std::function<void(const fs::path&)> make;
        // Left empty where no launcher is published, so that the refusal comes from the file just
        // made.
        fs::path launcher;
    } cases[] = {
        {"'=' in a name", [](const fs::path& s) { writeBytes(s / "a=b.txt", "x"); }, {}},
        {"';' in front", [](const fs::path& s) { writeBytes(s / ";note", "x"); }, {}},
        {"a blank at the end", [](const fs::path& s) { writeBytes(s / "x ", "x"); }, {}},
        {"a backslash", [](const fs::path& s) { writeBytes(s / "a\\b", "x"); }, {}},
        {"a dangling link", [](const fs::path& s) { fs::create_symlink(s / "gone", s / "link"); }, {}},
        {"a launcher outside", [](const fs::path& s) { writeBytes(s / "a", "x"); }, "/usr/bin/env"},
    };
    for (const auto& c : cases) {
        tarvix::test::ScratchFolder scratch;
        // create_symlink does not make missing folders, so the site has to be there before the row
        // adds to it.
        fs::create_directories(scratch.path / "site");
        c.make(scratch.path / "site");
        EXPECT_THROW(TUpdatePublisher::Scan(scratch.path / "site", c.launcher, "1", "d"), UpdateRefused) << c.what;
    }
}
