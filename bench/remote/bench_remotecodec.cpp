// Encoding and decoding a large query result: 100,000 rows x 20 columns of mixed types.

#include <benchmark/benchmark.h>

#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"

using namespace tarvix::remote;

namespace {

const Value& bigResult() {
  static const Value value = [] {
    const FieldType types[] = {FieldType::AutoInc, FieldType::String,   FieldType::WideString, FieldType::Integer,
                               FieldType::Currency, FieldType::DateTime, FieldType::Float,      FieldType::Boolean,
                               FieldType::Memo,     FieldType::LargeInt};
    DataSet d;
    for (int c = 0; c < 20; ++c) d.addField({"col" + std::to_string(c), types[c % 10], 50, c == 0});
    d.reserveRows(100'000);
    for (int r = 0; r < 100'000; ++r) {
      Row& row = d.appendRow();
      for (int c = 0; c < 20; ++c) {
        switch (types[c % 10]) {
          case FieldType::AutoInc:
          case FieldType::Integer: row[c] = Value(r * 7 + c); break;
          case FieldType::String: row[c] = Value("CUST" + std::to_string(r)); break;
          case FieldType::WideString: row[c] = Value("客户名称" + std::to_string(r % 1000)); break;
          case FieldType::Currency: row[c] = Value(Currency{r * 12345LL}); break;
          case FieldType::DateTime: row[c] = Value(DateTime{46000LL * DateTime::msPerDay + r * 1000LL}); break;
          case FieldType::Float: row[c] = Value(r * 0.25); break;
          case FieldType::Boolean: row[c] = Value(r % 2 == 0); break;
          case FieldType::Memo: if (r % 3 != 0) row[c] = Value("备注 " + std::to_string(r)); break;  // else Null
          default: row[c] = Value(std::int64_t{r} << 33); break;
        }
      }
    }
    return Value(std::move(d));
  }();
  return value;
}

void BM_MsgPackEncode(benchmark::State& state) {
  bigResult();  // built outside the timed loop
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string body = encodeMsgPackValue(bigResult());
    bytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["body_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_MsgPackEncode)->Unit(benchmark::kMillisecond);

void BM_MsgPackDecode(benchmark::State& state) {
  const std::string body = encodeMsgPackValue(bigResult());
  for (auto _ : state) benchmark::DoNotOptimize(decodeMsgPackValue(body));
}
BENCHMARK(BM_MsgPackDecode)->Unit(benchmark::kMillisecond);

void BM_XmlRpcEncode(benchmark::State& state) {
  bigResult();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string body = encodeXmlRpcResponse(bigResult());
    bytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["body_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_XmlRpcEncode)->Unit(benchmark::kMillisecond);

void BM_XmlRpcDecode(benchmark::State& state) {
  const std::string body = encodeXmlRpcResponse(bigResult());
  DecodeLimits limits;
  limits.maxBody = std::size_t{1} << 30;
  for (auto _ : state) benchmark::DoNotOptimize(decodeXmlRpcResponse(body, {}, limits));
}
BENCHMARK(BM_XmlRpcDecode)->Unit(benchmark::kMillisecond);

}  // namespace
