#include "server/core/onlineusers.h"

#include "platform/text/textcompare.h"
#include "server/core/servererror.h"

#include <algorithm>

namespace tarvix::server {

namespace {
constexpr double kKeepDays = 300.0 / 86400.0;
}

void OnlineUserList::SetOnlineUser(std::string_view userName, text::DateTime now)
{
    if (userName.empty())
        return;
    const auto characters = static_cast<std::size_t>(std::count_if(
        userName.begin(), userName.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    if (characters > kMaxUserName)
        throw ServerError("用户名超过" + std::to_string(kMaxUserName) + "个字符，不能使用");
    std::lock_guard lock(mutex_);
    if (auto it = users_.find(userName); it != users_.end())
        it->second = now;
    else
        users_.emplace(std::string(userName), now);
}

void OnlineUserList::ClearOnlineUser(text::DateTime now)
{
    std::lock_guard lock(mutex_);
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
