/*
 * Times GB18030 and UTF-8 conversion in both directions, and one parse and render of an INI text,
 * over the same generated input. Each benchmark builds that input before its loop, so only the
 * conversion or the INI round is timed, and throughput counts the bytes fed in.
 */
#include "platform/text/encoding.h"
#include "platform/text/inifile.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tarvix::text;

namespace {

// About 1 MB of mixed Chinese and ASCII settings text.
std::string sampleText()
{
    std::string text;
    int section = 0;
    // The size is tested only between sections, so the text ends on a whole section, at or
    // slightly past 1,000,000 bytes.
    while (text.size() < 1'000'000) {
        text += "[节" + std::to_string(section++) + "]\r\n";
        for (int k = 0; k < 20; ++k)
            text += "  客户名称" + std::to_string(k) + " = 北京市朝阳区 Street " + std::to_string(k) + "  \r\n";
    }
    return text;
}

void BM_Gb18030ToUtf8(benchmark::State& state)
{
    const std::string bytes = toGb18030(sampleText());
    for (auto _ : state)
        benchmark::DoNotOptimize(gb18030ToUtf8(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Gb18030ToUtf8);

void BM_Utf8ToGb18030(benchmark::State& state)
{
    const std::string text = sampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(utf8ToGb18030(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToGb18030);

void BM_IniParseAndRender(benchmark::State& state)
{
    const std::string text = sampleText();
    for (auto _ : state) {
        // A new object each round keeps parsed state from carrying over.
        IniFile ini;
        ini.setText(text);
        benchmark::DoNotOptimize(ini.text());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_IniParseAndRender);

} // namespace
