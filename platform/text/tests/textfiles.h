#pragma once

// What the text-file tests share: a file's bytes, and a scratch folder per process (test cases
// run in parallel, other checkouts may run at the same time), removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

inline std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ScratchDir {
    explicit ScratchDir(const char* name)
        : path(std::filesystem::path(testing::TempDir()) / ("tarvix_" + std::to_string(::getpid()) + "_" + name))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};
