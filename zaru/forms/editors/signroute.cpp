/*
 * Splits the route text into steps once, in the constructor, and answers from that fixed list.
 * NextLine replays a history to find the line that signs next, MaySign tests a user against such a
 * line, and FirstStep and AfterSign tell who gets a message. No signing state is kept, so the
 * caller passes the full history each time.
 */
#include "zaru/forms/editors/signroute.h"

#include "platform/text/trim.h"
#include "zaru/forms/common/userlist.h"

#include <algorithm>

TSignRoute::TSignRoute(const std::string& SignUsers)
{
    std::size_t start = 0;
    while (start <= SignUsers.size()) {
        std::size_t end = SignUsers.find('\n', start);
        if (end == std::string::npos)
            end = SignUsers.size();
        // Trimming also drops the "\r" of a "\r\n" line end.
        std::string line(tarvix::text::trimmed(std::string_view(SignUsers).substr(start, end - start)));
        start = end + 1;
        if (line.empty())
            continue;
        const std::size_t at = line.find('=');
        TLine entry;
        // Without "=" the position is npos, so the whole line becomes the step name and the user
        // text stays empty.
        entry.Step = line.substr(0, at);
        entry.UsersText = at == std::string::npos ? std::string() : line.substr(at + 1);
        entry.Users = TUserList::Names(entry.UsersText);
        FLines.push_back(std::move(entry));
    }
}

int TSignRoute::NextLine(const std::vector<TRecord>& History) const
{
    if (FLines.empty())
        return -1;
    // Only a rejection in last place stops the route; an earlier one is passed over in the loop
    // below.
    if (!History.empty() && History.back().Name != kResubmit && !History.back().Pass)
        return -1;
    std::size_t next = 0;
    for (const TRecord& record : History) {
        if (record.Name == kResubmit) {
            next = 0;
            continue;
        }
        if (!record.Pass)
            continue;
        // The search starts at the current line, so a step name used twice resolves in order: with
        // "经理=manager" then "经理=admin", manager's agreement moves next to 1 and admin's to 2.
        std::size_t line = next;
        while (line < FLines.size()
            && !(FLines[line].Step == record.Name
                && std::find(FLines[line].Users.begin(), FLines[line].Users.end(), record.Signer)
                    != FLines[line].Users.end()))
            ++line;
        next = line < FLines.size() ? line + 1 : FLines.size();
    }
    return next < FLines.size() ? static_cast<int>(next) : -1;
}

bool TSignRoute::MaySign(int Line, const std::string& User) const
{
    if (Line < 0 || Line >= static_cast<int>(FLines.size()) || User.empty())
        return false;
    const std::vector<std::string>& users = FLines[Line].Users;
    return std::find(users.begin(), users.end(), User) != users.end();
}

TSignRoute::TMessage TSignRoute::FirstStep() const
{
    if (FLines.empty())
        return {};
    return {FLines.front().Users, FLines.front().Step};
}

TSignRoute::TMessage TSignRoute::AfterSign(int Line, bool Pass, const std::string& Creator) const
{
    if (!Pass)
        return {{Creator}, "不同意"};
    if (Line < 0 || Line + 1 >= static_cast<int>(FLines.size()))
        return {};
    return {FLines[Line + 1].Users, FLines[Line + 1].Step};
}
