// Caption look-ups run for every column of every grid and every label of the generic forms, so
// one must cost about what a plain hash look-up costs. The floor, measured in the same run, is an
// exact-key std::unordered_map answering a copy of the caption; "ratio" is GetTitleCaption's time
// over it.
#include "platform/dataset/clientdataset.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/global.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kRows = 5000;

struct Dictionary {
  Dictionary() {
    root = std::filesystem::temp_directory_path() / ("tarvix_bench_dict_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "REDav");
    TClientDataSet rows;
    rows.fieldDefs() = {{"vTableName", tarvix::FieldType::String, 100},
                        {"vFieldName", tarvix::FieldType::String, 50},
                        {"vFieldDescribe", tarvix::FieldType::String, 100},
                        {"bDisplay", tarvix::FieldType::Boolean}};
    rows.createDataSet();
    for (int i = 0; i < kRows; ++i) {
      const std::string name = "vField" + std::to_string(i);
      rows.appendRecord({"Table" + std::to_string(i / 40), name, "字段标题" + std::to_string(i), i % 10 != 0});
      exact.emplace(name, "字段标题" + std::to_string(i));
    }
    rows.saveToFile(root / "REDav" / "FldAttr.xml");
    sParDir = root.string() + "/";
    // Found ones in several letter cases, hidden ones and unknown ones, spread over the table.
    for (int i = 0; i < kRows; i += 7) {
      names.push_back("vField" + std::to_string(i));
      names.push_back("VFIELD" + std::to_string(i + 3));
      if (i % 5 == 0) names.push_back("vMissing" + std::to_string(i));
    }
  }
  ~Dictionary() {
    TDataEnvironment::ReleaseInstance();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  std::unordered_map<std::string, std::string> exact;
  std::vector<std::string> names;
};

Dictionary& dictionary() {
  static Dictionary d;
  return d;
}

double floorNanoseconds(const Dictionary& d, std::size_t iterations) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < iterations; ++i) {
    const std::string& name = d.names[i % d.names.size()];
    const auto it = d.exact.find(name);
    std::string caption = it == d.exact.end() ? name : it->second;
    benchmark::DoNotOptimize(caption);
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(iterations);
}

void BM_GetTitleCaption(benchmark::State& state) {
  Dictionary& d = dictionary();
  const TDataEnvironment* environment = TDataEnvironment::GetInstance();
  std::size_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(environment->GetTitleCaption(d.names[i++ % d.names.size()]));
  const double own = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                     static_cast<double>(state.iterations());
  const double floor = floorNanoseconds(d, static_cast<std::size_t>(state.iterations()));
  state.counters["ns_per_lookup"] = own;
  state.counters["floor_ns"] = floor;
  state.counters["ratio"] = own / floor;
}
BENCHMARK(BM_GetTitleCaption);

}  // namespace
