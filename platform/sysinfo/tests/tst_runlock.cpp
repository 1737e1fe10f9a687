#include "platform/sysinfo/runlock.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether another open of the file could take it for itself, as ./tarvix run asks.
bool exclusiveFree(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A lock file named to the programs, and two pipes: the holder says it is ready on one and holds
// on until the test closes the other.
class RunLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(path).put('\n');
        ASSERT_EQ(::setenv("TARVIX_RUN_LOCK", path.c_str(), 1), 0);
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(hold), 0);
    }
    void TearDown() override { ::unsetenv("TARVIX_RUN_LOCK"); }

    tarvix::test::ScratchFolder scratch;
    const std::string path = (scratch.path / "run.lock").string();
    int ready[2] = {-1, -1};
    int hold[2] = {-1, -1};
};

} // namespace

// The lock lasts as long as the program holding it, and a program it started (a browser, say)
// does not keep it.
TEST_F(RunLock, HeldUntilTheHolderEndsAndNotByWhatItStarted)
{

    const pid_t holder = ::fork();
    if (holder == 0) {
        tarvix::sysinfo::holdRunLock();
        ::close(hold[1]);
        // Closes in the started program as it executes, as the lock's file does: until then a
        // forked copy still shares the lock.
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0)
            ::_exit(1);
        if (::fork() == 0) {
            // Lives on after the holder, until the test closes the pipe; it keeps no output of the
            // test's open either, so the test runner does not wait for it.
            ::dup2(hold[0], STDIN_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl("/bin/cat", "cat", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(started[1]);
        char c;
        if (::read(started[0], &c, 1) != 0)
            ::_exit(1);
        (void)::write(ready[1], "x", 1);
        (void)::read(hold[0], &c, 1);
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    ::close(ready[1]);
    ::close(hold[0]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_FALSE(exclusiveFree(path));

    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(exclusiveFree(path)); // the started program still runs, reading the pipe
    ::close(hold[1]);
}

// A re-login's hand-over: the lock lent to the next program is held by it after the lender ends,
// and that program, taking the lock over, lends nothing further to what it starts.
TEST_F(RunLock, LentToTheNextProgramWithoutAGap)
{

    const pid_t lender = ::fork();
    if (lender == 0) {
        tarvix::sysinfo::holdRunLock();
        tarvix::sysinfo::lendRunLockToNextProgram();
        ::close(hold[1]);
        if (::fork() == 0) {
            // The next program: it takes the lent lock over, which leaves it to this process only.
                    tarvix::sysinfo::holdRunLock();
            const char* lent = std::getenv(tarvix::sysinfo::kRunLockLentVariable);
            struct stat lockFile {};
            ::stat(path.c_str(), &lockFile);
            bool closesOnExec = true;
            for (int fd = 3; fd < 1024; ++fd) {
                const int flags = ::fcntl(fd, F_GETFD);
                struct stat info {};
                if (flags >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == lockFile.st_dev
                    && info.st_ino == lockFile.st_ino)
                    closesOnExec = closesOnExec && (flags & FD_CLOEXEC);
            }
            (void)::write(ready[1], lent == nullptr && closesOnExec ? "y" : "n", 1);
            char c;
            (void)::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::_exit(0);
    }
    ASSERT_GT(lender, 0);
    ::close(ready[1]);
    ::close(hold[0]);
    int status = 0;
    ::waitpid(lender, &status, 0);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(exclusiveFree(path)); // the lender is gone, the next program holds it
    ::close(hold[1]);
    for (int tries = 0; tries < 5000 && !exclusiveFree(path); ++tries)
        ::usleep(1000);
    EXPECT_TRUE(exclusiveFree(path));
}

