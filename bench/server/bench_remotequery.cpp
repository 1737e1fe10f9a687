// Query cost over loopback HTTP against a database file: one small statement against an empty
// round trip, throughput with several clients at once, and one large result end to end.

#include "server/testing/testserver.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace tarvix;
using remote::Kind;

namespace {

// One server for the whole run, so the thread benchmarks share it.
server::test::TestServer& sharedServer()
{
    static server::test::TestServer server;
    return server;
}

// A function that touches no database: the cost of HTTP, encoding and dispatch alone.
void BM_EmptyRoundTrip(benchmark::State& state)
{
    auto& server = sharedServer();
    for (auto _ : state) {
        if (server.call("GetServerDate").value.kind() != Kind::DateTime)
            state.SkipWithError("GetServerDate failed");
    }
}
BENCHMARK(BM_EmptyRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_SingleRowQuery(benchmark::State& state)
{
    auto& server = sharedServer();
    const remote::Record query{{"Qry", "select * from Sys_SystemUser where vUserName = 'admin'"}};
    for (auto _ : state) {
        if (server.call("GetRemoteQuery", query).value.kind() != Kind::DataSet)
            state.SkipWithError("GetRemoteQuery failed");
    }
}
BENCHMARK(BM_SingleRowQuery)->Unit(benchmark::kMicrosecond);

// Every benchmark thread is one client with its own connection; items/s is the throughput.
void BM_ConcurrentClients(benchmark::State& state)
{
    const int port = sharedServer().port();
    remote::RemoteClient client("127.0.0.1", port);
    if (!server::test::TestServer::logIn(client))
        state.SkipWithError("login refused");
    const remote::Record query{{"Qry", "select * from Sys_SystemUser where vUserName = 'admin'"}};
    for (auto _ : state) {
        if (client.post("GetRemoteQuery", query).value.kind() != Kind::DataSet)
            state.SkipWithError("GetRemoteQuery failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConcurrentClients)->Threads(1)->Threads(8)->Threads(32)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 100,000 rows of 20 columns (ten numbers, ten texts) read, encoded, sent and decoded.
void BM_LargeQuery(benchmark::State& state)
{
    static bool filled = false;
    auto& server = sharedServer();
    if (!filled) {
        std::string columns, values;
        for (int i = 0; i < 10; ++i) {
            columns += ", iN" + std::to_string(i) + " int, vT" + std::to_string(i) + " varchar(40)";
            values += ", n * " + std::to_string(i + 1) + ", 'text ' + cast(n as varchar(10)) + ' col " + std::to_string(i) + "'";
        }
        server.exec("create table BenchRows (iId int primary key" + columns + ")");
        // Five tables of the ten digits joined give the numbers 1 to 100,000.
        const std::string digits = "(select 0 d union all select 1 union all select 2 union all select 3 union all "
                                   "select 4 union all select 5 union all select 6 union all select 7 union all "
                                   "select 8 union all select 9)";
        server.exec("insert into BenchRows select n" + values + " from (select 1 + a.d + 10 * b.d + 100 * c.d + "
                    "1000 * e.d + 10000 * f.d as n from " + digits + " a, " + digits + " b, " + digits + " c, " +
                    digits + " e, " + digits + " f) g");
        filled = true;
    }
    for (auto _ : state) {
        const auto reply = server.call("GetRemoteQuery", {{"Qry", "select * from BenchRows"}});
        if (reply.value.kind() != Kind::DataSet || reply.value.asDataSet().rowCount() != 100000)
            state.SkipWithError("large GetRemoteQuery failed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_LargeQuery)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
