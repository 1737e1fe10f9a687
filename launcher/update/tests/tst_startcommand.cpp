/*
 * Checks the way from the two settings texts to a running program: first the lookup of the
 * program, then the splitting of its parameters, both without starting anything. The last two
 * tests go through Start, and count the programs that really ran through a record file in the
 * scratch folder.
 */
#include "launcher/update/startcommand.h"

#include "launcher/update/tests/startedprograms.h"
#include "launcher/update/tests/updatesite.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

// The default mode makes the file executable. The lookup depends on that bit, which is why one
// caller passes 0644.
void program(const fs::path& file, fs::perms perms = fs::perms(0755))
{
    writeBytes(file, "#!/bin/sh\n");
    fs::permissions(file, perms);
}

} // namespace

TEST(StartCommand, FindsTheProgramAsTheLauncherFolderOrTheSearchPathHaveIt)
{
    tarvix::test::ScratchFolder scratch;
    const fs::path folder = scratch.path / "root";
    const fs::path tools = scratch.path / "tools";
    program(folder / "bin" / "Moxbel");
    program(folder / "Tarvix");
    program(tools / "Tarvix");
    program(tools / "helper");
    program(tools / "plain", fs::perms(0644));
    // The first entry names no real folder, so the lookup has to pass over it to reach tools.
    const std::string path = "/nonexistent:" + tools.string();
    const struct {
        const char* appName;
        // A name found nowhere still gives a path in the launcher's folder, never an empty one.
        fs::path expected;
    } cases[] = {
        {"bin\\Moxbel.exe", folder / "bin" / "Moxbel"},
        {"bin/Moxbel", folder / "bin" / "Moxbel"},
        {"Tarvix.exe", folder / "Tarvix"}, // the launcher's folder before the search path
        {"helper", tools / "helper"},
        {"plain", folder / "plain"},   // not executable: not taken from the search path
        {"missing", folder / "missing"},
        {"/usr/bin/env", "/usr/bin/env"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStartCommand(folder, c.appName, "", path).Program(), c.expected) << c.appName;
    // Without a program name there is nothing to start, even when a parameter is given.
    EXPECT_TRUE(TStartCommand(folder, "", "token", path).Empty());
}

TEST(StartCommand, SplitsParamAsAShellWould)
{
    const struct {
        // Quotes hold words together and are dropped, while a backslash inside them stays:
        // "C:\Program Files\x" 20800 gives two arguments, the first with its blank and both
        // backslashes.
        const char* param;
        QStringList expected;
    } cases[] = {
        {"TarvixToken", {"TarvixToken"}},
        {"TarvixToken /msg \"升级 已完成\"", {"TarvixToken", "/msg", "升级 已完成"}},
        {"\"C:\\Program Files\\x\" 20800", {"C:\\Program Files\\x", "20800"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStartCommand("/tmp", "x", c.param, "").Arguments(), c.expected) << c.param;
}

TEST(StartCommand, StartsTheProgramOnItsOwnWithItsArgumentsAndEnvironment)
{
    coreApplication();
    tarvix::test::ScratchFolder scratch;
    fs::create_directories(scratch.path / "bin");
    fs::copy_file(TARVIX_RECORD_PROGRAM, scratch.path / "bin" / "Moxbel");
    StartedPrograms started(scratch.path / "record.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These two come back as the marker and tunables lines of the record, which proves that the
    // environment handed to Start reaches the program.
    env.insert("TARVIX_LAUNCHER_RESTARTED", "seen");
    env.insert("GLIBC_TUNABLES", "glibc.malloc.check=0");

    std::string error;
    // The search path is empty, so the program can only come from the launcher's folder.
    ASSERT_TRUE(TStartCommand(scratch.path, "bin\\Moxbel.exe", "TarvixToken \"a b\"", "").Start(env, error)) << error;
    EXPECT_EQ(started.WaitForAll(), 1);
    const auto starts = started.Starts();
    ASSERT_EQ(starts.size(), 1u);
    // The quoted "a b" arrives as one argument. The working folder is the one this test runs in,
    // not the folder of the program.
    EXPECT_EQ(starts[0], (std::vector<std::string>{"arg=TarvixToken", "arg=a b", "cwd=" + fs::current_path().string(),
                                                   "marker=seen", "tunables=glibc.malloc.check=0"}));
}

TEST(StartCommand, AProgramThatCannotStartNamesItselfAndTheReason)
{
    tarvix::test::ScratchFolder scratch;
    writeBytes(scratch.path / "bin" / "Moxbel", "not a program");
    // Without an execute bit the start fails on permission, before the contents of the file
    // matter.
    fs::permissions(scratch.path / "bin" / "Moxbel", fs::perms(0644));
    fs::create_directories(scratch.path / "Folder");
    StartedPrograms started(scratch.path / "record.txt");
    const struct {
        const char* appName;
        // The message repeats the name as the settings have it, with its backslash and .exe, and
        // not the path it was resolved to.
        const char* expected;
    } cases[] = {
        {"bin\\Missing.exe", "无法启动 bin\\Missing.exe：No such file or directory"},
        {"bin/Moxbel", "无法启动 bin/Moxbel：Permission denied"},
        {"Folder", "无法启动 Folder：Is a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(TStartCommand(scratch.path, c.appName, "token", "").Start(QProcessEnvironment(), error));
        EXPECT_EQ(error, c.expected);
    }
    // A start that reports failure must not have run anything either.
    EXPECT_EQ(started.WaitForAll(), 0);
}
