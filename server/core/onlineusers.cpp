/*
 * Keeps a time of last call for each user name, under one mutex. Calls renew the time and a
 * separate clearing step removes entries that grew too old, so a user stays listed until that step
 * runs.
 */
#include "server/core/onlineusers.h"

#include "platform/text/textcompare.h"
#include "server/core/servererror.h"

#include <algorithm>

namespace tarvix::server {

namespace {
// Times are counted in days, so the 300 seconds are written as a fraction of one.
constexpr double kKeepDays = 300.0 / 86400.0;
}

std::string OnlineUserList::NameRefusal(std::string_view userName)
{
    // Counted no further than the limit: a hostile name may be as long as a body.
    std::size_t characters = 0;
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx): "张三"
    // has 6 bytes but counts as 2. The 51st character ends the loop.
    for (const char c : userName)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > kMaxUserName)
            return "用户名超过" + std::to_string(kMaxUserName) + "个字符，不能使用";
    return {};
}

void OnlineUserList::SetOnlineUser(std::string_view userName, text::DateTime now)
{
    if (userName.empty())
        return;
    if (std::string refusal = NameRefusal(userName); !refusal.empty())
        throw ServerError(refusal);
    std::lock_guard lock(mutex_);
    // The key stays as first written: "ANNA" after "Anna" renews the time of "Anna".
    if (auto it = users_.find(userName); it != users_.end())
        it->second = now;
    else
        users_.emplace(std::string(userName), now);
}

void OnlineUserList::ClearOnlineUser(text::DateTime now)
{
    std::lock_guard lock(mutex_);
    // An entry exactly 300 s old is kept; only older ones go.
    std::erase_if(users_, [&](const auto& entry) { return entry.second < now - kKeepDays; });
}

std::vector<OnlineUserList::Entry> OnlineUserList::entries() const
{
    std::lock_guard lock(mutex_);
    std::vector<Entry> out;
    out.reserve(users_.size());
    for (const auto& [name, time] : users_)
        out.push_back({name, time});
    return out;
}

bool OnlineUserList::empty() const
{
    std::lock_guard lock(mutex_);
    return users_.empty();
}

} // namespace tarvix::server
