#pragma once

// A file's bytes as they are on disk (empty when it cannot be read).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarvix::test {

inline std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace tarvix::test
