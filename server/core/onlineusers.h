#pragma once

#include "platform/text/datetime.h"
#include "platform/text/textcompare.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::server {

// Users seen recently: name and the time of their last call. Names compare without regard to
// letter case. Safe from any thread.
class OnlineUserList {
public:
    struct Entry {
        std::string userName;
        text::DateTime lastSeen;
    };

    // A user's name holds at most this many characters (Sys_SystemUser.vUserName).
    static constexpr std::size_t kMaxUserName = 50;

    // "用户名超过50个字符，不能使用" for a name longer than any user's, "" for any other.
    static std::string NameRefusal(std::string_view userName);

    // Adds the user or renews the time; an empty name is nobody and is not kept. A name longer
    // than any user's is refused with ServerError and nothing is kept.
    void SetOnlineUser(std::string_view userName, text::DateTime now = text::now());
    // Drops every entry not seen in the last 300 s.
    void ClearOnlineUser(text::DateTime now = text::now());

    std::vector<Entry> entries() const; // in name order
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, text::DateTime, text::TextLess> users_;
};

} // namespace tarvix::server
