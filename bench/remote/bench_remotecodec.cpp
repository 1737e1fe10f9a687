// Encoding and decoding a large query result: 100,000 rows x 20 columns of mixed types in our own
// encoding; in XML-RPC, whose bodies a server takes up to 16 MiB, as many rows as fit.

#include <benchmark/benchmark.h>

#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"

using namespace tarvix::remote;

namespace {

constexpr int kRows = 100'000;
// XML-RPC writes some 860 bytes a row of these: the body stays within the server's cap.
constexpr int kXmlRows = 15'000;

Value makeResult(int rows) {
    const FieldType types[] = {FieldType::AutoInc, FieldType::String,   FieldType::WideString, FieldType::Integer,
                               FieldType::Currency, FieldType::DateTime, FieldType::Float,      FieldType::Boolean,
                               FieldType::Memo,     FieldType::LargeInt};
    DataSet d;
    for (int c = 0; c < 20; ++c) d.addField({"col" + std::to_string(c), types[c % 10], 50, c == 0});
    d.reserveRows(rows);
    for (int r = 0; r < rows; ++r) {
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
}

const Value& bigResult() {
  static const Value value = makeResult(kRows);
  return value;
}

const Value& xmlResult() {
  static const Value value = makeResult(kXmlRows);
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
  xmlResult();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string body = encodeXmlRpcResponse(xmlResult());
    bytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["body_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_XmlRpcEncode)->Unit(benchmark::kMillisecond);

void BM_XmlRpcDecode(benchmark::State& state) {
  const std::string body = encodeXmlRpcResponse(xmlResult());
  // What a server takes: fails the benchmark, rather than measuring nothing, should the body outgrow it.
  const DecodeLimits limits;
  if (body.size() > limits.maxXmlBody) state.SkipWithError("XML-RPC body over the server's cap");
  for (auto _ : state) benchmark::DoNotOptimize(decodeXmlRpcResponse(body, {}, limits));
  state.counters["body_MB"] = static_cast<double>(body.size()) / 1e6;
}
BENCHMARK(BM_XmlRpcDecode)->Unit(benchmark::kMillisecond);

}  // namespace
