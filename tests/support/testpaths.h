#pragma once

// Where tests find the source tree, the build and the programs built for them. The folders are
// answered at run time by one file compiled per build, so a test's own sources hold no absolute
// path and compile alike in every clone: the compiler cache shares them between folders.

#include <string>

namespace tarvix::test {

// Absolute path of `relative` below the source root ("" for the root itself).
std::string SourcePath(const std::string& relative);
// Absolute path of `relative` below the build folder.
std::string BuildPath(const std::string& relative);

} // namespace tarvix::test

#define TARVIX_SOURCE_DIR (::tarvix::test::SourcePath(""))
#define TARVIX_STAGE_DIR (::tarvix::test::BuildPath("stage"))
#define TARVIX_CLIENT_ROOT_DIR (::tarvix::test::BuildPath("stage/tarvix"))
#define TARVIX_CLIENT_BIN_DIR (::tarvix::test::BuildPath("stage/tarvix/bin"))
// The test folder's own fixtures; the build names the folder relative to the source root.
#ifdef TARVIX_TEST_DATA_SUBDIR
#define TARVIX_TEST_DATA_DIR (::tarvix::test::SourcePath(TARVIX_TEST_DATA_SUBDIR))
#endif
