#pragma once

#include "platform/text/datetime.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvix::server {

// What the server does once a minute while it listens: the scheduled backup when a listed
// "hh:mm" came, then a refresh of the pending messages when somebody is online, then dropping
// users idle for 300 s. A listed minute is served exactly once even when a tick comes late or
// early: each tick covers the minutes since the one before.
class MinuteTasks {
public:
    struct Hooks {
        std::function<void(text::DateTime now)> backup; // deletes old backups, then makes one
        std::function<bool()> anyoneOnline;
        std::function<void()> refreshMessages;
        std::function<void(text::DateTime now)> dropIdleUsers;
    };

    explicit MinuteTasks(Hooks hooks);

    // Scheduled backups on or off, and their times ("hh:mm", one per entry; others never match).
    void setSchedule(bool enabled, std::vector<std::string> times);

    // Listening started: minutes up to this one are not served.
    void start(text::DateTime now);
    void tick(text::DateTime now);

private:
    bool backupDue(std::int64_t minute) const;

    Hooks hooks_;
    std::mutex mutex_;
    bool enabled_ = false;
    std::vector<int> times_; // minutes after midnight
    std::int64_t lastMinute_ = 0;
};

// Calls the tasks' tick just after every full minute of the wall clock until stopped.
class MinuteTimer {
public:
    explicit MinuteTimer(MinuteTasks& tasks);
    ~MinuteTimer();
    MinuteTimer(const MinuteTimer&) = delete;
    MinuteTimer& operator=(const MinuteTimer&) = delete;

    void start();
    void stop();

private:
    void run();

    MinuteTasks& tasks_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tarvix::server
