/*
 * Measures a client dataset of a million rows: filling, scrolling, locating, sorting by an index,
 * filtering and deep copying. Filling builds a dataset of its own, while the others share the one
 * that filled() makes on first use. Because it is shared, a benchmark that adds an index or sets a
 * filter takes it away again before it returns. Items processed are counted in rows, so the rates
 * can be compared with each other.
 */
#include "bench/dataset/widerows.h"
#include "platform/dataset/clientdataset.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tarvix;
using namespace tarvix::dataset;

namespace {

constexpr int kRows = 1'000'000;

// One full dataset shared by the benchmarks that read it.
ClientDataSet& filled()
{
    // The first benchmark to call this pays for the fill, outside its timed loop; later calls find
    // the dataset active and return it at once.
    static ClientDataSet ds;
    if (!ds.active()) {
        tarvix::bench::fillWideRows(ds, tarvix::bench::wideRowPool(), kRows);
        ds.first();
    }
    return ds;
}

// The pool is made before the loop, so row generation stays out of the figure. The dataset lives
// inside the loop body, so its destruction is part of the time.
void BM_Fill(benchmark::State& state)
{
    const auto pool = tarvix::bench::wideRowPool();
    for (auto _ : state) {
        ClientDataSet ds;
        tarvix::bench::fillWideRows(ds, pool, kRows);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScrollReadingTwoFields(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    // The fields are looked up by name once, before the loop. Inside it the references follow the
    // current record, so no name search is timed per row.
    Field& qty = ds.fieldByName("iQty");
    Field& name = ds.fieldByName("vName");
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::size_t chars = 0;
        // The previous pass ended at eof, so each pass has to return to the first record.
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

// fillWideRows numbers iNo from 0, so kRows - 1 is found only in the last record: the longest
// successful search from the front.
void BM_LocateLastByInteger(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.locate("iNo", kRows - 1));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateLastByInteger)->Unit(benchmark::kMillisecond);

// "chengdu" matches the stored "Chengdu" when case is ignored, but the codes all begin with "C",
// so "X" never matches as a partial key. No record satisfies both and the search has to run to the
// end.
void BM_LocateMissingTextCaseInsensitivePartial(benchmark::State& state)
{
    ClientDataSet& ds = filled();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.locate("vCity;vCode", {"chengdu", "X"}, {.caseInsensitive = true, .partialKey = true}));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LocateMissingTextCaseInsensitivePartial)->Unit(benchmark::kMillisecond);

// Times the selection of an index that the caller has already added. Deselecting it is left out of
// the timing, and makes the next iteration select it afresh instead of naming the index already in
// use.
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

// The library may call this function several times while it settles the iteration count, so the
// index is deleted at the end and the same name can be added again.
void BM_SortByInteger(benchmark::State& state)
{
    filled().addIndex("byQty", "iQty");
    sortBenchmark(state, "byQty");
    filled().deleteIndex("byQty");
}
BENCHMARK(BM_SortByInteger)->Unit(benchmark::kMillisecond);

// The names start with one of ten surnames followed by one of two words, so many comparisons are
// decided only by the digits at the end.
void BM_SortByChineseText(benchmark::State& state)
{
    filled().addIndex("byName", "vName");
    sortBenchmark(state, "byName");
    filled().deleteIndex("byName");
}
BENCHMARK(BM_SortByChineseText)->Unit(benchmark::kMillisecond);

// The last argument names mAmount as the descending field, while vCity stays ascending. There are
// only eight cities, so the amount often decides.
void BM_SortByCityThenAmountDescending(benchmark::State& state)
{
    filled().addIndex("byCityAmount", "vCity;mAmount", {}, "mAmount");
    sortBenchmark(state, "byCityAmount");
    filled().deleteIndex("byCityAmount");
}
BENCHMARK(BM_SortByCityThenAmountDescending)->Unit(benchmark::kMillisecond);

// The condition mixes integer, text and currency fields. iQty runs from 0 to 999, so its part
// alone admits 501 to 999, about half the rows. Switching the filter off again is not timed.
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
    // Filtering is already off here; clearing the text keeps this condition from reaching a later
    // benchmark.
    ds.setFilter("");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

// Each iteration copies into a new dataset, so no storage is reused from the last copy, and
// freeing the copy is timed as well.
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
