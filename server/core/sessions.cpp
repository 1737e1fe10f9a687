/*
 * Keeps the table of login sessions, from random token to user name and time of last use. open
 * adds an entry, find checks it and renews its time, and end, clear and endIdle remove entries.
 * One mutex guards the map, and the clock is read while it is held, so a supplied clock must not
 * call back into the table.
 */
#include "server/core/sessions.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace tarvix::server {

namespace {

std::string randomToken()
{
    std::array<unsigned char, 32> bytes {};
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
    // continues from what is already filled; any other error throws instead of yielding a weaker
    // token.
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first, so the byte 0xA7 becomes "a7".
        token += digits[b >> 4];
        token += digits[b & 0xF];
    }
    return token;
}

} // namespace

SessionTable::SessionTable(std::chrono::steady_clock::duration idleLimit, Clock clock)
    : idleLimit_(idleLimit)
    , clock_(std::move(clock))
{ }

std::string SessionTable::open(const std::string& userName)
{
    // Made before locking: the system call does not hold up other callers, and a failure leaves
    // the table untouched.
    std::string token = randomToken();
    std::lock_guard lock(mutex_);
    sessions_[token] = Session {userName, clock_()};
    return token;
}

std::optional<std::string> SessionTable::find(const std::string& token)
{
    if (token.empty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(token);
    if (it == sessions_.end())
        return std::nullopt;
    const auto now = clock_();
    // A session idle for exactly the limit is still live; endIdle compares the same way.
    if (now - it->second.lastUsed > idleLimit_) {
        sessions_.erase(it);
        return std::nullopt;
    }
    it->second.lastUsed = now;
    return it->second.userName;
}

bool SessionTable::end(const std::string& token)
{
    std::lock_guard lock(mutex_);
    return sessions_.erase(token) > 0;
}

void SessionTable::clear()
{
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

// find drops an expired session only when its token is presented again; this sweep removes those
// whose tokens never come back.
std::size_t SessionTable::endIdle()
{
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    return std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.lastUsed > idleLimit_; });
}

// Counts expired sessions too, until find or endIdle removes them.
std::size_t SessionTable::size() const
{
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

} // namespace tarvix::server
