#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tarvix::launcher {

// Fetches one address into a file: http, https and file:, user agent "TWebUpdate", redirects
// only to http(s) and never from https down to http. The body is streamed to disk and the
// transfer is cut off as soon as more bytes arrive than the caller allows, or when nothing
// arrives for the timeout. Runs a local event loop, so windows keep painting.
class TUpdateTransfer {
public:
    // received, total (-1 when unknown)
    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;

    static constexpr int DefaultTimeoutMs = 30000;

    explicit TUpdateTransfer(int timeoutMs = DefaultTimeoutMs);

    // The file is only there when the whole body arrived and was written through to disk.
    // Throws UpdateRefused with the reason.
    void Fetch(const QUrl& url, const std::filesystem::path& file, std::uint64_t limit, const Progress& progress);

private:
    QNetworkAccessManager manager_;
    int timeoutMs_;
};

} // namespace tarvix::launcher
