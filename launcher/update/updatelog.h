#pragma once

#include <filesystem>
#include <string_view>

namespace tarvix::launcher {

// WUPDATE.LOG in the launcher's folder: lines appended as "yyyy-mm-dd hh:nn " + text, in
// GB18030 with CR LF like the client's other text files. Each line also goes to standard error,
// where a launcher started from a terminal shows it.
class TUpdateLog {
public:
    static constexpr std::string_view FileName = "WUPDATE.LOG";

    explicit TUpdateLog(std::filesystem::path folder);
    const std::filesystem::path& file() const { return file_; }

    // A log that cannot be written says so on standard error; the update goes on.
    void Add(std::string_view text);

private:
    std::filesystem::path file_;
};

} // namespace tarvix::launcher
