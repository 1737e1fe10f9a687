#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace tarvix::launcher {

// A path as Qt's file classes take it (file names are UTF-8 here).
inline QString qtPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// The SHA-256 of a file's bytes in lower-case hex; nothing when it cannot be read.
std::optional<std::string> sha256OfFile(const std::filesystem::path& file);

} // namespace tarvix::launcher
