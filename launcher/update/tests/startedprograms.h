#pragma once

// Test support for programs started on their own (detached): this process becomes their
// reaper, so a test waits for every one of them to end and knows how many there were, without
// sleeping. The recording program (recordargs) appends what it was started with to the file
// named by TARVIX_RECORD_FILE.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <vector>

namespace tarvix::launcher::test {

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
