/*
 * Runs periodic work from a background thread that wakes shortly after each full minute. Every
 * wake-up calls tick, which compares the current minute with the last one served, decides whether
 * a backup time lay between them, and then calls the hooks in a fixed order. The schedule and the
 * last minute share one mutex, which is released before a hook runs. Call start on the tasks
 * before starting the timer, so that earlier minutes do not count as unserved.
 */
#include "server/core/minutetasks.h"

#include <chrono>
#include <cmath>

namespace tarvix::server {

namespace {

// Rounds to milliseconds first, so a time stored a hair below a full minute does not fall into the
// one before. Negative times round down as well: -1 ms gives (-1 - 59999) / 60000 = -1, not 0.
std::int64_t minuteOf(text::DateTime when)
{
    const auto ms = static_cast<std::int64_t>(std::llround(when * 86'400'000.0));
    return ms >= 0 ? ms / 60'000 : (ms - 59'999) / 60'000;
}

// "hh:mm" with two digits each, as the time is written; -1 for anything else.
int minuteOfDay(std::string time)
{
    while (!time.empty() && static_cast<unsigned char>(time.back()) <= ' ')
        time.pop_back();
    while (!time.empty() && static_cast<unsigned char>(time.front()) <= ' ')
        time.erase(0, 1);
    auto digit = [&](std::size_t i) { return time[i] >= '0' && time[i] <= '9'; };
    if (time.size() != 5 || time[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
        return -1;
    const int hours = (time[0] - '0') * 10 + (time[1] - '0');
    const int minutes = (time[3] - '0') * 10 + (time[4] - '0');
    return hours < 24 && minutes < 60 ? hours * 60 + minutes : -1;
}

} // namespace

MinuteTasks::MinuteTasks(Hooks hooks)
    : hooks_(std::move(hooks))
{ }

void MinuteTasks::setSchedule(bool enabled, std::vector<std::string> times)
{
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
    times_.clear();
    for (auto& t : times)
        if (const int m = minuteOfDay(std::move(t)); m >= 0)
            times_.push_back(m);
}

void MinuteTasks::start(text::DateTime now)
{
    std::lock_guard lock(mutex_);
    lastMinute_ = minuteOf(now);
}

// The caller must hold the mutex. Several listed times within one gap still give a single backup.
bool MinuteTasks::backupDue(std::int64_t minute) const
{
    if (!enabled_)
        return false;
    for (const int t : times_) {
        // The latest minute up to now with that time of day.
        const std::int64_t offset = ((minute - t) % 1440 + 1440) % 1440;
        // Example: at minute 1445 (00:05) with 23:58 listed (t = 1438) the offset is 7, so the
        // time last came at minute 1438; it is due if the last tick served 1437 or earlier.
        if (minute - offset > lastMinute_)
            return true;
    }
    return false;
}

void MinuteTasks::tick(text::DateTime now)
{
    bool backup;
    {
        std::lock_guard lock(mutex_);
        const std::int64_t minute = minuteOf(now);
        if (minute <= lastMinute_)
            return; // an early wake-up within a minute already served
        backup = backupDue(minute);
        // Moved on before the hooks run, so a backup that throws is not tried again for the same
        // minute.
        lastMinute_ = minute;
    }
    if (backup && hooks_.backup)
        hooks_.backup(now);
    if (hooks_.anyoneOnline && hooks_.anyoneOnline() && hooks_.refreshMessages)
        hooks_.refreshMessages();
    if (hooks_.dropIdleUsers)
        hooks_.dropIdleUsers(now);
}

MinuteTimer::MinuteTimer(MinuteTasks& tasks)
    : tasks_(tasks)
{ }

MinuteTimer::~MinuteTimer()
{
    stop();
}

void MinuteTimer::start()
{
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        return;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void MinuteTimer::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // The lock is already released here, because the thread needs it to leave its wait and join
    // would otherwise never return. A hook run by this thread must not call stop, as the thread
    // would be joining itself.
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void MinuteTimer::run()
{
    using namespace std::chrono;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The added millisecond moves a wake-up at exactly 12:01:00.000 on to the next minute,
        // since ceil would return the same instant. The 50 ms let the clock pass the boundary
        // before tick reads it.
        const auto next = ceil<minutes>(system_clock::now() + milliseconds(1)) + milliseconds(50);
        if (wake_.wait_until(lock, next, [this] { return stopping_; }))
            return;
        // Released during the tick, so stop can set its flag while a long backup runs; it then
        // waits for that tick to end.
        lock.unlock();
        tasks_.tick(text::now());
        lock.lock();
    }
}

} // namespace tarvix::server
