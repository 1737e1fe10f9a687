// Cost of the text order where the database leans on it hardest: sorting a list's worth of
// Chinese names and building an index over them. The floor is SQLite's own NOCASE on the same
// rows in the same run; "ratio" is the text order's time over it.
#include "platform/db/connection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

using namespace tarvix::db;

namespace {

constexpr int kRows = 200'000;

// Names like a customer list holds: a city, a trade word, a number, some in Latin letters.
Connection &names()
{
    static const std::unique_ptr<Connection> db = [] {
        ConnectionSettings settings;
        settings.path = ":memory:";
        auto c = openConnection(settings);
        c->execute("CREATE TABLE T(vName TEXT)");
        static const char *const cities[] = {"北京", "上海", "广州", "深圳", "杭州", "成都", "武汉", "西安", "安徽", "中国"};
        static const char *const trades[] = {"科技", "贸易", "物流", "制造", "代理商", "咨询", "Trading", "电子"};
        Transaction transaction(*c, true);
        auto insert = c->prepare("INSERT INTO T VALUES (?)");
        std::uint64_t seed = 7;
        for (int i = 0; i < kRows; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const auto r = static_cast<std::uint32_t>(seed >> 33);
            insert->reset();
            insert->bind(1, Value(std::string(cities[r % 10]) + trades[(r >> 4) % 8] + std::to_string(r % 9973) + "有限公司"));
            insert->step();
        }
        transaction.commit();
        return c;
    }();
    return *db;
}

double secondsFor(Connection &c, const std::string &sql)
{
    const auto start = std::chrono::steady_clock::now();
    auto st = c.prepare(sql);
    std::int64_t rows = 0;
    while (st->step())
        ++rows;
    benchmark::DoNotOptimize(rows);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run(benchmark::State &state, const std::string &withNocase, const std::string &withTextOrder,
         const std::string &undo = {})
{
    Connection &c = names();
    double floor = 1e9;
    for (int i = 0; i < 3; ++i) {
        floor = std::min(floor, secondsFor(c, withNocase));
        if (!undo.empty())
            c.execute(undo);
    }
    double spent = 0;
    for (auto _ : state) {
        const double s = secondsFor(c, withTextOrder);
        spent += s;
        state.SetIterationTime(s);
        if (!undo.empty())
            c.execute(undo);
    }
    state.counters["ratio"] = spent / static_cast<double>(state.iterations()) / floor;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortChineseNames(benchmark::State &state)
{
    run(state, "SELECT vName FROM T ORDER BY vName COLLATE NOCASE",
        std::string("SELECT vName FROM T ORDER BY vName COLLATE ") + kSqliteTextCollation);
}
BENCHMARK(BM_SortChineseNames)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_IndexChineseNames(benchmark::State &state)
{
    run(state, "CREATE INDEX IX_T ON T (vName COLLATE NOCASE)",
        std::string("CREATE INDEX IX_T ON T (vName COLLATE ") + kSqliteTextCollation + ")", "DROP INDEX IX_T");
}
BENCHMARK(BM_IndexChineseNames)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
