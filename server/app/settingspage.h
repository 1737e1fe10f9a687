#pragma once

#include "server/core/serversettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::server {

// The texts of the window's settings and backup pages.
struct SettingsPageTexts {
    std::string server;
    std::string password;
    std::string port;
    std::string casher;
    std::string backupPath;
    bool backupStart = false;
    std::string backupTimes; // one "hh:mm" a line
    bool operator==(const SettingsPageTexts&) const = default;
};

// What a new window shows until its first activation loads Setup.ini.
SettingsPageTexts InitialPageTexts();

// A port the server can listen on: decimal digits (blanks around them allowed) from 1 to 65535.
std::optional<int> ParsePort(std::string_view text);

// Backup times as the page shows them and back: one a line; blank lines are dropped.
std::string BackupTimesText(const std::vector<std::string>& times);
std::vector<std::string> BackupTimesOf(std::string_view text);

// Setup.ini to the page and back.
class SettingsPage {
public:
    explicit SettingsPage(std::filesystem::path setupIni);

    const std::filesystem::path& file() const { return file_; }
    // The file's values, or the defaults where it lacks them.
    SettingsPageTexts LoadSettings() const;
    // The page over the file's values, which keep what the page does not show. Throws
    // std::invalid_argument with the user's message when the port is not one.
    ServerSettings SettingsOf(const SettingsPageTexts& page) const;
    // Writes SettingsOf(page); also throws text::TextFileError when the file cannot be written.
    void SaveSettings(const SettingsPageTexts& page) const;

private:
    std::filesystem::path file_;
};

} // namespace tarvix::server
