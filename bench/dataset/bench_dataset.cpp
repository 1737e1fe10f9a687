#include "platform/dataset/clientdataset.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tarvix;
using namespace tarvix::dataset;

namespace {

constexpr int kRows = 1'000'000;
constexpr int kPool = 4096;

// Twenty mixed columns, as a wide list window holds them.
std::vector<FieldDef> definitions()
{
    return {
        {"iNo", FieldType::Integer, 0, true},
        {"iQty", FieldType::Integer},
        {"iSmall", FieldType::SmallInt},
        {"iBig", FieldType::LargeInt},
        {"bShare", FieldType::Boolean},
        {"nPrice", FieldType::Float},
        {"nRate", FieldType::Float},
        {"nWeight", FieldType::Float},
        {"mAmount", FieldType::Currency},
        {"mTax", FieldType::Currency},
        {"dCreated", FieldType::DateTime},
        {"dDue", FieldType::Date},
        {"dTime", FieldType::Time},
        {"vCode", FieldType::String, 10},
        {"vName", FieldType::String, 40},
        {"vCity", FieldType::String, 20},
        {"vAddress", FieldType::String, 100},
        {"vMemo", FieldType::Memo},
        {"vPhone", FieldType::String, 20},
        {"vTag", FieldType::FixedChar, 4},
    };
}

// Rows to cycle through, made once so the fill measures the dataset and not the generator.
std::vector<std::vector<Variant>> rowPool()
{
    static const char* const cities[] = {"北京", "上海", "广州", "深圳", "杭州", "Chengdu", "武汉", "西安"};
    static const char* const surnames[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    std::uint64_t seed = 42;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    std::vector<std::vector<Variant>> pool;
    for (int i = 0; i < kPool; ++i) {
        const std::uint32_t r = next();
        std::vector<Variant> row;
        row.push_back(i);
        row.push_back(static_cast<int>(r % 1000));
        row.push_back(static_cast<int>(r % 30000));
        row.push_back(static_cast<std::int64_t>(r) * 1000);
        row.push_back(r % 2 == 0);
        row.push_back((r % 100000) / 100.0);
        row.push_back((r % 997) / 1000.0);
        row.push_back((r % 5000) / 10.0);
        row.push_back(Currency{static_cast<std::int64_t>(r % 100'000'000)});
        row.push_back(Currency{static_cast<std::int64_t>(r % 1'000'000)});
        row.push_back(Variant::dateTime(45000 + (r % 1000) + (r % 86400) / 86400.0));
        row.push_back(Variant::dateTime(45000 + (r % 365)));
        row.push_back(Variant::dateTime((r % 86400) / 86400.0));
        row.push_back(std::string("C").append(std::to_string(r % 100000)));
        row.push_back(std::string(surnames[r % 10]) + (r % 3 ? "客户" : "供应商") + std::to_string(r % 5000));
        row.push_back(cities[r % 8]);
        row.push_back(std::string(cities[(r >> 3) % 8]) + "市某某区某某路" + std::to_string(r % 999) + "号");
        row.push_back(r % 4 ? Variant() : Variant("备注：长期合作，按月结算"));
        row.push_back(std::string("1").append(std::to_string(3000000000u + r % 999999999u)));
        row.push_back(r % 2 ? "A" : "VIP");
        pool.push_back(std::move(row));
    }
    return pool;
}

void fill(ClientDataSet& ds, const std::vector<std::vector<Variant>>& pool)
{
    ds.fieldDefs() = definitions();
    ds.createDataSet();
    std::vector<Variant> row;
    for (int i = 0; i < kRows; ++i) {
        row = pool[static_cast<std::size_t>(i % kPool)];
        row[0] = i;
        ds.appendRecord(row);
    }
}

// One full dataset shared by the benchmarks that read it.
ClientDataSet& filled()
{
    static ClientDataSet ds;
    if (!ds.active()) {
        fill(ds, rowPool());
        ds.first();
    }
    return ds;
}

void BM_Fill(benchmark::State& state)
{
    const auto pool = rowPool();
    for (auto _ : state) {
        ClientDataSet ds;
        fill(ds, pool);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScrollReadingTwoFields(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    Field& qty = ds.fieldByName("iQty");
    Field& name = ds.fieldByName("vName");
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::size_t chars = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            sum += qty.asInteger();
            chars += name.asString().size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrollReadingTwoFields)->Unit(benchmark::kMillisecond);

void BM_LocateLastByInteger(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.locate("iNo", kRows - 1));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateLastByInteger)->Unit(benchmark::kMillisecond);

void BM_LocateMissingTextCaseInsensitivePartial(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.locate("vCity;vCode", {"chengdu", "X"}, {.caseInsensitive = true, .partialKey = true}));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateMissingTextCaseInsensitivePartial)->Unit(benchmark::kMillisecond);

void sortBenchmark(benchmark::State& state, const char* index)
{
    ClientDataSet& ds = filled();
    for (auto _ : state) {
        ds.setIndexName(index);
        state.PauseTiming();
        ds.setIndexName("");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SortByInteger(benchmark::State& state)
{
    filled().addIndex("byQty", "iQty");
    sortBenchmark(state, "byQty");
    filled().deleteIndex("byQty");
}
BENCHMARK(BM_SortByInteger)->Unit(benchmark::kMillisecond);

void BM_SortByChineseText(benchmark::State& state)
{
    filled().addIndex("byName", "vName");
    sortBenchmark(state, "byName");
    filled().deleteIndex("byName");
}
BENCHMARK(BM_SortByChineseText)->Unit(benchmark::kMillisecond);

void BM_SortByCityThenAmountDescending(benchmark::State& state)
{
    filled().addIndex("byCityAmount", "vCity;mAmount", {}, "mAmount");
    sortBenchmark(state, "byCityAmount");
    filled().deleteIndex("byCityAmount");
}
BENCHMARK(BM_SortByCityThenAmountDescending)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    ds.setFilter("iQty > 500 AND (vCity = '北京' OR vName = '张*') AND mAmount >= 1000");
    for (auto _ : state) {
        ds.setFiltered(true);
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.setFiltered(false);
        state.ResumeTiming();
    }
    ds.setFilter("");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_DeepCopy(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    for (auto _ : state) {
        ClientDataSet copy;
        copy.copyDataFrom(ds);
        benchmark::DoNotOptimize(copy.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DeepCopy)->Unit(benchmark::kMillisecond);

} // namespace
