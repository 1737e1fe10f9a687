#pragma once

// Test helpers: a folder of the test's own, a port held taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvix::test {

// A folder of the running test's own, named after it, removed with the object (also when the
// test fails). A parameterised test's name holds "/": it becomes "_", so one folder is made.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& prefix = "tarvix")
        : path(std::filesystem::path(testing::TempDir()) / (prefix + "_" + std::to_string(::getpid()) + "_" + testName()))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    static std::string testName()
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

    std::filesystem::path path;
};

// A listening socket on a port of the system's choosing, on the given IPv4 address.
struct TakenPort {
    explicit TakenPort(in_addr_t address = INADDR_ANY)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(address);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~TakenPort() { release(); }
    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd = -1;
    int port = 0;
};

} // namespace tarvix::test
