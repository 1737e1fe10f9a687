// The data-aware grid over 100,000 records of twenty columns, rendered offscreen to a 1000 x 700
// image: opening with the first paint, a page move, Ctrl+End, a title-click sort each way, and a
// text and a date condition, each with its repaint. Every figure comes with its floor measured in
// the same run and "ratio", the grid's time over it:
// - painting: the same cells filled and their texts drawn straight onto an image of that size;
// - a sort: the dataset ordering itself by that field's index, plus the painting floor;
// - a condition: the dataset filtered by a bare handler testing the same thing, plus painting.
// The grid should stay near its floors: sort or condition with paint under 200 ms, a page move
// with paint under 16 ms, opening with the first paint under 100 ms.
#include "bench/dataset/widerows.h"
#include "platform/text/datetime.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/dbgrid/cellrules.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"

#include "tests/support/testapplication.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using tarvix::dataset::ClientDataSet;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100'000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TBench {
  TBench() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tarvix::test::testApplication();
    SetGridTitleCaptionHook([](const std::string& name) { return name; });
    SetTodayHook([] { return QDate(2023, 3, 1); });
    tarvix::bench::fillWideRows(data, tarvix::bench::wideRowPool(), kRows);
    data.first();
    source = std::make_unique<tarvix::dataset::DataSource>(&data);
    grid = std::make_unique<TKVBDBGrid>();
    grid->setObjectName("KVBDBGridList");
    grid->SetControlOptions(coTitleSort);
    grid->resize(1000, 700);
    grid->SetDataSource(source.get());
    grid->formLoaded();
    grid->show();
    image = QImage(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  }

  void Paint() { grid->viewport()->render(&image); }

  // The least a grid must do for one screen: fill each visible cell and draw its text.
  double PaintFloorMs() {
    const auto start = Clock::now();
    QImage floor(image.size(), image.format());
    QPainter p(&floor);
    p.fillRect(floor.rect(), Qt::white);
    const int rows = grid->DataLink().RecordCount();
    const int first = grid->DataLink().FirstRow();
    int y = 20;
    for (int r = 0; r < rows; ++r, y += 21) {
      ClientDataSet::RowReader reader(data, first + r);
      int x = 12;
      for (std::size_t c = 0; c < data.fieldCount() && x < floor.width(); ++c) {
        const QRect cell(x, y, 64, 20);
        p.fillRect(cell, Qt::lightGray);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, CellText(data.field(c)));
        x += 65;
      }
    }
    return Ms(Clock::now() - start);
  }

  ClientDataSet data;
  std::unique_ptr<tarvix::dataset::DataSource> source;
  std::unique_ptr<TKVBDBGrid> grid;
  QImage image;
};

TBench& Bench() {
  static TBench bench;
  return bench;
}

void Report(benchmark::State& state, double ms, double floorMs) {
  const double n = double(state.iterations());
  state.counters["ms"] = ms / n;
  state.counters["floor_ms"] = floorMs / n;
  state.counters["ratio"] = ms / floorMs;
}

void BM_OpenAndFirstPaint(benchmark::State& state) {
  TBench& b = Bench();
  double ms = 0, floor = 0;
  for (auto _ : state) {
    b.data.close();
    const auto start = Clock::now();
    b.data.open();
    b.Paint();
    ms += Ms(Clock::now() - start);
    floor += b.PaintFloorMs();
  }
  Report(state, ms, floor);
}
BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PageDownAndPaint(benchmark::State& state) {
  TBench& b = Bench();
  b.data.first();
  double ms = 0, floor = 0;
  for (auto _ : state) {
    if (b.data.recNo() > kRows - 100) b.data.first();
    const auto start = Clock::now();
    b.grid->DoKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    b.Paint();
    ms += Ms(Clock::now() - start);
    floor += b.PaintFloorMs();
  }
  Report(state, ms, floor);
}
BENCHMARK(BM_PageDownAndPaint)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CtrlEndAndPaint(benchmark::State& state) {
  TBench& b = Bench();
  double ms = 0, floor = 0;
  for (auto _ : state) {
    b.data.first();
    b.Paint();
    const auto start = Clock::now();
    b.grid->DoKeyDown(Qt::Key_End, Qt::ControlModifier);
    b.Paint();
    ms += Ms(Clock::now() - start);
    floor += b.PaintFloorMs();
  }
  Report(state, ms, floor);
}
BENCHMARK(BM_CtrlEndAndPaint)->Unit(benchmark::kMillisecond)->Iterations(50);

// Each click turns the order round: descending, then ascending, by the Chinese names.
void BM_TitleSortAndPaint(benchmark::State& state) {
  TBench& b = Bench();
  TColumn* column = b.grid->Columns().LastOfField("vName");
  double ms = 0, floor = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    b.grid->TitleClick(column);
    b.Paint();
    ms += Ms(Clock::now() - start);
    const bool descending = b.data.indexDefs().at(0).options.descending;
    const auto floorStart = Clock::now();
    b.data.clearIndexDefs();
    b.data.addIndex("floor", "vName", {descending, false});
    b.data.setIndexName("floor");
    floor += Ms(Clock::now() - floorStart) + b.PaintFloorMs();
    b.data.clearIndexDefs();
    b.data.addIndex(descending ? "IXDvName" : "IXAvName", "vName", {descending, false});
    b.data.setIndexName(descending ? "IXDvName" : "IXAvName");
  }
  b.grid->Cancel_Sort();
  Report(state, ms, floor);
}
BENCHMARK(BM_TitleSortAndPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void ConditionBenchmark(benchmark::State& state, const TFilterItem& condition,
                        const ClientDataSet::FilterRecordEvent& bare) {
  TBench& b = Bench();
  b.grid->ClearAllFilters();
  b.grid->Filters().push_back(std::make_unique<TFilterItem>(condition));
  double ms = 0, floor = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    b.data.onFilterRecord = [&b](ClientDataSet& d, bool& accept) { b.grid->FilterRecord(d, accept); };
    const auto start = Clock::now();
    b.data.setFiltered(true);
    b.Paint();
    ms += Ms(Clock::now() - start);
    shown = std::size_t(b.data.recordCount());
    b.data.setFiltered(false);
    b.data.onFilterRecord = bare;
    const auto floorStart = Clock::now();
    b.data.setFiltered(true);
    floor += Ms(Clock::now() - floorStart) + b.PaintFloorMs();
    if (std::size_t(b.data.recordCount()) != shown) state.SkipWithError("the bare handler disagrees");
    b.data.setFiltered(false);
  }
  b.data.onFilterRecord = nullptr;
  b.grid->ClearAllFilters();
  state.counters["shown"] = double(shown);
  Report(state, ms, floor);
}

void BM_TextConditionAndPaint(benchmark::State& state) {
  ConditionBenchmark(state, TFilterItem{"vAddress", TFilterType::ftFilterText, "包含", "北京"},
                     [](ClientDataSet& d, bool& accept) {
                       accept = QString::fromStdString(d.fieldByName("vAddress").asString()).contains("北京");
                     });
}
BENCHMARK(BM_TextConditionAndPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DateConditionAndPaint(benchmark::State& state) {
  // "本月" against 2023-03-01: the dates of March 2023.
  const double march = tarvix::text::encodeDate(2023, 3, 1);
  const double april = tarvix::text::encodeDate(2023, 4, 1);
  ConditionBenchmark(state, TFilterItem{"dCreated", TFilterType::ftFilterDate, "本月", ""},
                     [march, april](ClientDataSet& d, bool& accept) {
                       const double day = tarvix::text::dateOf(d.fieldByName("dCreated").asDateTime());
                       accept = day >= march && day < april;
                     });
}
BENCHMARK(BM_DateConditionAndPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
