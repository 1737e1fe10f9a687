// A stand-in client for the tests: appends its arguments, working folder and the launcher's
// restart marker and the allocator's tunables to the file named by TARVIX_RECORD_FILE, in one write.

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* record = std::getenv("TARVIX_RECORD_FILE");
    if (!record)
        return 2;
    std::string text = "start\n";
    for (int i = 1; i < argc; ++i)
        text += std::string("arg=") + argv[i] + "\n";
    char cwd[4096];
    text += std::string("cwd=") + (::getcwd(cwd, sizeof cwd) ? cwd : "?") + "\n";
    const char* marker = std::getenv("TARVIX_LAUNCHER_RESTARTED");
    text += std::string("marker=") + (marker ? marker : "-") + "\n";
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    text += std::string("tunables=") + (tunables ? tunables : "-") + "\n";
    const int fd = ::open(record, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size()))
        return 1;
    ::close(fd);
    return 0;
}
