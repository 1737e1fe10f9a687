#include "platform/sysinfo/runlock.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tarvix::sysinfo {

void holdRunLock()
{
    const char* path = std::getenv("TARVIX_RUN_LOCK");
    if (!path || !*path)
        return;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Left open on purpose: the kernel drops the lock when the process ends, however it ends.
    if (::flock(fd, LOCK_SH) != 0)
        ::close(fd);
}

} // namespace tarvix::sysinfo
