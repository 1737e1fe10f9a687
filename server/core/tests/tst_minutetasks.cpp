// The minute's work with an injected clock: backups at listed times exactly once whatever the
// timer's drift, message refreshes only while somebody is online, idle users dropped.

#include "platform/text/datetime.h"
#include "platform/text/textcompare.h"
#include "server/core/minutetasks.h"
#include "server/core/onlineusers.h"

#include <gtest/gtest.h>

using namespace tarvix;
using server::MinuteTasks;

namespace {

text::DateTime at(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return text::encodeDateTime({2026, 4, day, hour, minute, second, ms});
}

struct Counts {
    std::vector<std::string> backups; // "hh:nn" of each backup
    int refreshes = 0;
    bool online = false;
};

MinuteTasks tasksCounting(Counts& counts)
{
    return MinuteTasks(
        {.backup = [&](text::DateTime now) { counts.backups.push_back(text::formatDateTime("dd hh:nn", now)); },
            .anyoneOnline = [&] { return counts.online; },
            .refreshMessages = [&] { ++counts.refreshes; },
            .dropIdleUsers = {}});
}

} // namespace

TEST(MinuteTasks, ListedTimesBackUpOnceEachWhateverTheDrift)
{
    Counts counts;
    MinuteTasks tasks = tasksCounting(counts);
    tasks.setSchedule(true, {"01:00", "02:00", "1:30", "25:00"});
    tasks.start(at(5, 0, 0, 30));
    // A day of ticks that drift around the minute: early, late, twice in one minute, and one
    // missing altogether (01:00 is only reached by the late tick at 01:01:00.1).
    std::vector<text::DateTime> ticks;
    for (int m = 1; m < 24 * 60; ++m) {
        const int h = m / 60, n = m % 60;
        if (h == 1 && n == 0)
            continue;
        ticks.push_back(at(5, h, n, 0, 100));
        if (h == 2 && n == 0)
            ticks.push_back(at(5, h, n, 30)); // a second wake-up in the same minute
    }
    ticks.insert(ticks.begin() + 58, at(5, 0, 59, 59, 900));
    for (text::DateTime t : ticks)
        tasks.tick(t);
    tasks.tick(at(6, 0, 0, 0, 50));
    EXPECT_EQ(counts.backups, (std::vector<std::string> {"05 01:01", "05 02:00"}));
}

TEST(MinuteTasks, NoBackupWhenOffOrBeforeListeningStarted)
{
    Counts counts;
    MinuteTasks tasks = tasksCounting(counts);
    tasks.setSchedule(false, {"01:00"});
    tasks.start(at(5, 0, 59, 30));
    tasks.tick(at(5, 1, 0, 1));
    EXPECT_TRUE(counts.backups.empty());

    tasks.setSchedule(true, {"01:00"});
    tasks.start(at(5, 1, 0, 30)); // started within the listed minute: its tick has passed
    tasks.tick(at(5, 1, 1, 1));
    EXPECT_TRUE(counts.backups.empty());
    tasks.tick(at(6, 1, 0, 1));
    EXPECT_EQ(counts.backups.size(), 1u);
}

TEST(MinuteTasks, MessagesRefreshOnlyWhileSomebodyIsOnline)
{
    Counts counts;
    MinuteTasks tasks = tasksCounting(counts);
    tasks.start(at(5, 9, 0));
    tasks.tick(at(5, 9, 1));
    EXPECT_EQ(counts.refreshes, 0);
    counts.online = true;
    tasks.tick(at(5, 9, 2));
    EXPECT_EQ(counts.refreshes, 1);
}

TEST(MinuteTasks, UsersIdleForMoreThanFiveMinutesAreDropped)
{
    server::OnlineUserList users;
    MinuteTasks tasks({.backup = {},
        .anyoneOnline = [&] { return !users.empty(); },
        .refreshMessages = {},
        .dropIdleUsers = [&](text::DateTime now) { users.ClearOnlineUser(now); }});
    tasks.start(at(5, 9, 0));
    users.SetOnlineUser("Zhang", at(5, 9, 0, 0));
    users.SetOnlineUser("li", at(5, 9, 0, 59));
    users.SetOnlineUser("ZHANG", at(5, 9, 1, 1)); // the same user, seen again
    tasks.tick(at(5, 9, 6, 0)); // Zhang seen 299 s ago, li 301 s ago
    ASSERT_EQ(users.entries().size(), 1u);
    EXPECT_TRUE(text::sameText(users.entries().front().userName, "zhang"));
    tasks.tick(at(5, 9, 7, 0));
    EXPECT_TRUE(users.empty());
}
