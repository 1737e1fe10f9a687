// Formulas are evaluated per grid cell and per report row, each evaluation building its tokens
// afresh; these measure one evaluation of typical formulas.
#include "zaru/core/expr/expression.h"
#include "zaru/core/expr/exprtext.h"

#include <benchmark/benchmark.h>

namespace {

TExpression& registry() {
  static TExpression r("");
  return r;
}

void BM_Arithmetic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(registry().GetExpressionValue("(12.5+7)*3-4/2+MAX(1,MIN(5,3))"));
}
BENCHMARK(BM_Arithmetic);

void BM_TextAndDates(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(registry().GetExpressionValue(
        "\"单号\"+SubString(\"ABCDEFGH\",2,3)+AddMonth(\"2024-01-31\",1)+IF(0,\"是\",\"否\")"));
}
BENCHMARK(BM_TextAndDates);

void BM_NumberText(benchmark::State& state) {
  double v = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(exprtext::FloatToStr(v));
    v += 1.37;
  }
}
BENCHMARK(BM_NumberText);

}  // namespace
