#include "platform/sysinfo/runlock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace tarvix::sysinfo {

namespace {

int heldLock = -1;

// The descriptor a starting program was lent, still holding the lock; -1 when there is none.
int lentLock()
{
    const char* text = std::getenv(kRunLockLentVariable);
    if (!text)
        return -1;
    int fd = -1;
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, fd);
    ::unsetenv(kRunLockLentVariable);
    if (error != std::errc() || rest != end || fd < 0 || ::fcntl(fd, F_GETFD) < 0)
        return -1;
    // The same open file keeps its lock; asking again only confirms it is a lock file's.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

} // namespace

void holdRunLock()
{
    heldLock = lentLock();
    if (heldLock >= 0)
        return;
    const char* path = std::getenv("TARVIX_RUN_LOCK");
    if (!path || !*path)
        return;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Left open on purpose: the kernel drops the lock when the process ends, however it ends.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return;
    }
    heldLock = fd;
}

std::string lendRunLockToNextProgram()
{
    if (heldLock < 0)
        return {};
    ::fcntl(heldLock, F_SETFD, 0);
    const std::string value = std::to_string(heldLock);
    ::setenv(kRunLockLentVariable, value.c_str(), 1);
    return value;
}

} // namespace tarvix::sysinfo
