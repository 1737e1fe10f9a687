#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tarvix::server {

// What a call without a valid session is answered.
inline constexpr char kLoginRequired[] = "未登录或登录已过期，请重新登录";

// The sessions logins open: an unguessable token per login, kept with its user name until the
// user logs out, leaves it unused for the idle limit, or the server stops. Safe from any thread.
class SessionTable {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit SessionTable(std::chrono::steady_clock::duration idleLimit = std::chrono::hours(12),
        Clock clock = std::chrono::steady_clock::now);

    // A new session of the user; its token is 256 random bits from the operating system, as 64
    // hexadecimal digits.
    std::string open(const std::string& userName);
    // The user of a live session, which counts as used now; nothing for an unknown, ended or
    // idle-expired token.
    std::optional<std::string> find(const std::string& token);
    // Whether the token named a live session.
    bool end(const std::string& token);
    void clear();
    // Ends the sessions idle beyond the limit; answers how many.
    std::size_t endIdle();
    std::size_t size() const;

private:
    struct Session {
        std::string userName;
        std::chrono::steady_clock::time_point lastUsed;
    };

    std::chrono::steady_clock::duration idleLimit_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Session> sessions_;
};

} // namespace tarvix::server
