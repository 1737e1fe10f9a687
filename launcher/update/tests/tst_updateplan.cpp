/*
 * Compares manifests with a small install on disk and checks which files the plan wants fetched,
 * in what order and to which place. Published files are stood in for by their size and hash alone.
 * The second test builds symbolic links in the install and checks that a target leading outside it
 * is refused while the plan is made.
 */
#include "launcher/update/updateplan.h"

#include "launcher/update/filehash.h"
#include "launcher/update/tests/updatesite.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

UpdateEntry entryOf(const std::string& target, const std::string& bytes, const fs::path& scratch)
{
    // One file is overwritten at each call, since only its size and hash are kept. It lies beside
    // root and so never counts as part of the install.
    writeBytes(scratch / "published", bytes);
    return {target, bytes.size(), *sha256OfFile(scratch / "published"), "", std::nullopt};
}

// Marks the launcher's entry in the list, so that a single comparison covers both the order and
// the flag.
std::vector<std::string> targets(const TUpdatePlan& plan)
{
    std::vector<std::string> names;
    for (const auto& f : plan.Fetches)
        names.push_back(f.entry.target + (f.launcher ? " (launcher)" : ""));
    return names;
}

} // namespace

TEST(UpdatePlan, FetchesMissingAndChangedFilesAndTheLauncherLast)
{
    tarvix::test::ScratchFolder scratch;
    const fs::path root = scratch.path / "root";
    writeBytes(root / "same.txt", "same");
    writeBytes(root / "changed.txt", "old!");  // same size, other bytes
    writeBytes(root / "longer.txt", "old");
    writeBytes(root / "Tarvix", "launcher 1");
    fs::create_directories(root / "dir.txt");  // a folder where a file belongs
    TUpdateManifest m;
    // Set before the other files, yet it must come out last in the plan.
    m.Launcher = entryOf("Tarvix", "launcher 2", scratch.path);
    for (auto [t, b] : {std::pair{"same.txt", "same"}, {"changed.txt", "new!"}, {"longer.txt", "newer"},
                        {"sub/missing.txt", "x"}, {"dir.txt", "y"}})
        m.Files.push_back(entryOf(t, b, scratch.path));

    const auto plan = TUpdatePlan::Make(m, root, root / "Tarvix", true);
    // The manifest's order is kept and same.txt drops out, because its size and hash agree.
    EXPECT_EQ(targets(plan), (std::vector<std::string>{"changed.txt", "longer.txt", "sub/missing.txt", "dir.txt",
                                                       "Tarvix (launcher)"}));
    EXPECT_EQ(plan.Fetches[2].destination, root / "sub" / "missing.txt");
    EXPECT_FALSE(plan.LauncherLeftOut);

    // The same four files remain. The flag tells that a newer launcher was due but not allowed.
    const auto withoutLauncher = TUpdatePlan::Make(m, root, root / "Tarvix", false);
    EXPECT_EQ(withoutLauncher.Fetches.size(), 4u);
    EXPECT_TRUE(withoutLauncher.LauncherLeftOut);

    // The [Launcher] entry stands for the running program, whatever its name.
    writeBytes(root / "MyTarvix", "launcher 2");
    // Self-update is off here as well, but MyTarvix already has the published bytes, so nothing is
    // left out. The older bytes in root/Tarvix do not count, because that is not the program
    // passed as running.
    const auto upToDate = TUpdatePlan::Make(m, root, root / "MyTarvix", false);
    EXPECT_FALSE(upToDate.LauncherLeftOut);
    EXPECT_EQ(upToDate.Fetches.size(), 4u);
}

TEST(UpdatePlan, RefusesATargetALinkWouldCarryOutOfTheInstall)
{
    tarvix::test::ScratchFolder scratch;
    const fs::path root = scratch.path / "root";
    fs::create_directories(root / "inside");
    fs::create_directories(scratch.path / "elsewhere");
    writeBytes(scratch.path / "elsewhere" / "passwd", "secret");
    fs::create_directory_symlink(scratch.path / "elsewhere", root / "out");
    fs::create_directory_symlink(root / "inside", root / "in");
    fs::create_symlink(scratch.path / "elsewhere" / "passwd", root / "passwd");

    TUpdateManifest inside;
    // A link that stays within the install is allowed: in/x ends up in root/inside.
    inside.Files.push_back(entryOf("in/x", "x", scratch.path));
    EXPECT_EQ(TUpdatePlan::Make(inside, root, root / "Tarvix", true).Fetches.size(), 1u);

    // out/x does not exist yet, so the check has to follow the folders on the way as well. The
    // last target is itself a link to a file outside.
    for (const char* target : {"out/x", "out/passwd", "passwd"}) {
        TUpdateManifest m;
        m.Files.push_back(entryOf(target, "x", scratch.path));
        EXPECT_THROW(TUpdatePlan::Make(m, root, root / "Tarvix", true), UpdateRefused) << target;
    }
    EXPECT_EQ(readBytes(scratch.path / "elsewhere" / "passwd"), "secret");
}
