/*
 * Resolves names written in the Windows manner against a real folder tree and checks which
 * spelling on disk is found and which names are refused. The fixture builds the tree before each
 * test and removes it afterwards, so the tests share no state. One test covers matching, the other
 * the limit set by the scope.
 */
#include "platform/text/pathresolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tarvix::text;
namespace fs = std::filesystem;

namespace {

// root/REDav/Setting.ini, root/images/Splash.jpg, root/Dup and root/dup, root/out -> outside.
class PathResolverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Per process: test cases run in parallel, other checkouts may run at the same time.
        base_ = fs::path(testing::TempDir()) / ("tarvix_pathresolver_" + std::to_string(::getpid()));
        // Leftovers of an earlier run with the same process id must go first, since creating the
        // symbolic link again over an old one would throw.
        fs::remove_all(base_);
        root_ = base_ / "root";
        fs::create_directories(root_ / "REDav");
        fs::create_directories(root_ / "images");
        // Dup and dup are two folders just on a case-sensitive file system, which the cases on
        // choosing between them rely on.
        fs::create_directories(root_ / "Dup");
        fs::create_directories(root_ / "dup");
        fs::create_directories(base_ / "outside");
        std::ofstream(root_ / "REDav" / "Setting.ini") << "[BASIC]\n";
        std::ofstream(root_ / "images" / "Splash.jpg") << "x";
        // The link lies below the root but leads out of it, so a check on the name alone would not
        // notice.
        fs::create_directory_symlink(base_ / "outside", root_ / "out");
    }

    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    fs::path root_;
};

} // namespace

TEST_F(PathResolverTest, MatchesEveryComponentWithoutRegardToCase)
{
    const PathResolver resolver(root_);
    const struct {
        const char* name;
        fs::path expected; // below the root
        bool exists;
    } cases[] = {
        {"REDAV\\Setting.ini", "REDav/Setting.ini", true},
        {"redav/SETTING.INI", "REDav/Setting.ini", true},
        {"REDav\\setting.Ini", "REDav/Setting.ini", true},
        {"Images\\splash.JPG", "images/Splash.jpg", true},
        {".\\REDav\\\\Setting.ini", "REDav/Setting.ini", true},
        {"REDAV\\GlobRS.ini", "REDav/GlobRS.ini", false}, // to be created in the existing folder
        {"NewDir\\Sub\\x.TXT", "NewDir/Sub/x.TXT", false}, // missing parts kept as given
        {"dup", "dup", true}, // the exact spelling wins
        {"DUP", "Dup", true}, // else the first by name
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining the root with an empty path would add a trailing separator and compare unequal,
        // so the empty case expects root_ itself.
        EXPECT_EQ(resolver.resolve(c.name), c.expected.empty() ? root_ : root_ / c.expected);
        EXPECT_EQ(resolver.exists(c.name), c.exists);
    }
}

TEST_F(PathResolverTest, StaysBelowTheRootWhenAsked)
{
    const PathResolver resolver(root_);
    // Any ".." is refused, even in REDav/../Setting.ini, which would end up below the root. OUT
    // matches the link out without regard to case and is refused for where it leads. exists()
    // throws as well instead of answering false.
    for (const char* name : {"..\\x", "REDav\\..\\..\\outside", "REDav/../Setting.ini", "..", "/etc/passwd",
             "\\Windows\\win.ini", "C:\\Windows", "c:x", "out\\anything", "OUT"}) {
        EXPECT_THROW(resolver.resolve(name), PathError) << name;
        EXPECT_THROW(resolver.exists(name), PathError) << name;
    }

    // With this scope "..", absolute paths and the link are accepted, and letter case is still
    // matched against the disk.
    const PathResolver anywhere(root_, PathResolver::Scope::Anywhere);
    EXPECT_EQ(anywhere.resolve("..\\OUTSIDE"), base_ / "outside");
    EXPECT_EQ(anywhere.resolve("out"), root_ / "out");
    EXPECT_EQ(anywhere.resolve((root_ / "redav" / "setting.ini").string()), root_ / "REDav" / "Setting.ini");
}
