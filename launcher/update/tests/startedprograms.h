#pragma once

// Test support for programs started on their own (detached): this process becomes their
// reaper, so a test waits for every one of them to end and knows how many there were, without
// sleeping. The recording program (recordargs) appends what it was started with to the file
// named by TARVIX_RECORD_FILE. runProgram runs a program offscreen to its end.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvix::launcher::test {

struct Exit {
    int status = -1;
    std::string err;
};

// Runs a program to its end with the given arguments; its standard error is kept.
inline Exit runProgram(const std::filesystem::path& program, std::vector<std::string> args = {})
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    Exit result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.err.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

class StartedPrograms {
public:
    explicit StartedPrograms(std::filesystem::path record)
        : record_(std::move(record))
    {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        ::setenv("TARVIX_RECORD_FILE", record_.c_str(), 1);
    }
    ~StartedPrograms() { ::unsetenv("TARVIX_RECORD_FILE"); }

    // Waits until every process started from here has ended; how many did.
    int WaitForAll()
    {
        int count = 0;
        int status = 0;
        while (::waitpid(-1, &status, 0) > 0 || errno == EINTR)
            ++count;
        return count;
    }

    // One entry per start: its lines ("arg=…", "cwd=…", "marker=…").
    std::vector<std::vector<std::string>> Starts() const
    {
        std::vector<std::vector<std::string>> starts;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) {
            if (line == "start")
                starts.emplace_back();
            else if (!starts.empty())
                starts.back().push_back(line);
        }
        return starts;
    }

private:
    std::filesystem::path record_;
};

} // namespace tarvix::launcher::test
