#pragma once

// Measuring a server path against its floor in the same run: both are timed turn about, so the
// ratio holds whatever the machine and its load. The benchmark's "ratio" counter is the one to read.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <type_traits>
#include <unistd.h>

namespace tarvix::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs `measured` as the benchmark's iterations and `floor` once after each, untimed by the
// framework; sets "ratio" (measured time over floor time, lower is better unless `inverse`) and
// the two times per call in microseconds. With `transport` (what any server answering over the
// wire pays at least, such as an empty round trip on the same connection), that is timed too:
// "transport_us", and "least_ratio", the ratio of a server that cost nothing beyond the floor and
// the transport; a goal below it is out of reach of any server behind that transport.
template <class Measured, class Floor, class Transport = std::nullptr_t>
void againstFloor(
    benchmark::State& state, Measured measured, Floor floor, bool inverse = false, Transport transport = nullptr)
{
    constexpr bool timesTransport = !std::is_same_v<Transport, std::nullptr_t>;
    double measuredTotal = 0, floorTotal = 0, transportTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        measured();
        const auto t1 = Clock::now();
        state.PauseTiming();
        const auto f0 = Clock::now();
        floor();
        floorTotal += seconds(Clock::now() - f0);
        if constexpr (timesTransport) {
            const auto r0 = Clock::now();
            transport();
            transportTotal += seconds(Clock::now() - r0);
        }
        state.ResumeTiming();
        measuredTotal += seconds(t1 - t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us"] = measuredTotal / n * 1e6;
    state.counters["floor_us"] = floorTotal / n * 1e6;
    state.counters["ratio"] = inverse ? floorTotal / measuredTotal : measuredTotal / floorTotal;
    if constexpr (timesTransport) {
        state.counters["transport_us"] = transportTotal / n * 1e6;
        const double least = (floorTotal + transportTotal) / floorTotal;
        state.counters["least_ratio"] = inverse ? 1 / least : least;
    }
}

// Kilobytes of the process's resident memory: now, or its peak since the last resetPeak().
inline long residentKb(const char* key = "VmRSS:")
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}
inline long peakKb()
{
    return residentKb("VmHWM:");
}
// From what is resident now, after the allocator gave back what it kept from earlier runs.
inline void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Where generated databases are kept between runs (they take a while to make).
inline std::filesystem::path dataFolder()
{
    if (const char* folder = std::getenv("TARVIX_BENCH_DATA"))
        return folder;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "data";
}

} // namespace tarvix::bench
