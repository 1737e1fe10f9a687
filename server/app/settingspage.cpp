/*
 * Turns the server settings into the plain texts a window shows and back again, with Setup.ini as
 * the store behind both directions. Loading spreads the file's values over the texts; saving
 * checks the port first, lays the texts over a fresh load of the file and writes the result. A
 * SettingsPage keeps nothing but the file's path, so each load or save works from what the file
 * holds at that moment.
 */
#include "server/app/settingspage.h"

#include "platform/text/trim.h"

#include <charconv>
#include <stdexcept>

namespace tarvix::server {

SettingsPageTexts InitialPageTexts()
{
    SettingsPageTexts page;
    page.server = "127.0.0.1";
    page.port = "20800";
    page.casher = "Tarvix精简版";
    page.backupTimes = "01:00\n02:00";
    return page;
}

std::optional<int> ParsePort(std::string_view text)
{
    text = text::trimmed(text);
    int port = 0;
    // from_chars takes no plus sign and stops at the first character that is no digit: "20800x"
    // leaves end short of the text, a number too large for int sets ec, and "-5" parses but fails
    // the range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::string BackupTimesText(const std::vector<std::string>& times)
{
    std::string text;
    for (const auto& t : times)
        text += (text.empty() ? "" : "\n") + t;
    return text;
}

std::vector<std::string> BackupTimesOf(std::string_view text)
{
    std::vector<std::string> times;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (const auto line = text::trimmed(text.substr(0, end)); !line.empty())
            times.emplace_back(line);
        // Without a further newline this was the last line, so the view becomes empty and the loop
        // ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return times;
}

SettingsPage::SettingsPage(std::filesystem::path setupIni)
    : file_(std::move(setupIni))
{ }

SettingsPageTexts SettingsPage::LoadSettings() const
{
    const ServerSettings s = ServerSettings::load(file_);
    SettingsPageTexts page;
    page.server = s.server;
    page.password = s.dbPassword;
    page.port = std::to_string(s.port);
    page.casher = s.casher;
    page.backupPath = s.backupPath;
    page.backupStart = s.backupStart;
    page.backupTimes = BackupTimesText(s.backupTimes);
    return page;
}

ServerSettings SettingsPage::SettingsOf(const SettingsPageTexts& page) const
{
    const auto port = ParsePort(page.port);
    if (!port)
        throw std::invalid_argument("端口必须是 1 到 65535 之间的数字：" + page.port);
    ServerSettings s = ServerSettings::load(file_);
    s.server = page.server;
    s.dbPassword = page.password;
    s.port = *port;
    s.casher = page.casher;
    s.backupPath = page.backupPath;
    s.backupStart = page.backupStart;
    s.backupTimes = BackupTimesOf(page.backupTimes);
    return s;
}

void SettingsPage::SaveSettings(const SettingsPageTexts& page) const
{
    SettingsOf(page).save(file_);
}

} // namespace tarvix::server
