// The first and a later page of a list over a million customers, through the real server over
// loopback, against the same count and page run in-process on the same database file.

#include "bench/server/benchfloor.h"
#include "bench/server/keptdatabase.h"
#include "database/databasefile.h"
#include "server/testing/testserver.h"

#include <iostream>
#include <memory>

using namespace tarvix;
using tarvix::bench::againstFloor;

namespace {

struct Fixture {
    db::ConnectionSettings settings = bench::customerDatabase();
    server::test::TestServer server {nullptr, [this](server::ServerCoreSettings& s) { s.database = settings; }};
    std::unique_ptr<db::Connection> direct = db::openConnection(settings);
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Every cell of every row read, as a client of the library would.
void readAll(db::Statement& statement)
{
    while (statement.step())
        for (int i = 0; i < statement.columnCount(); ++i)
            benchmark::DoNotOptimize(statement.cell(i));
}

void directPage(const std::string& order, int start, bool count)
{
    db::Connection& c = *fixture().direct;
    if (count) {
        auto st = c.prepare("SELECT COUNT(*) FROM Cust_Customer WHERE 1=1");
        readAll(*st);
    }
    auto st = c.prepare("SELECT * FROM Cust_Customer ORDER BY " + order + " LIMIT 20 OFFSET " + std::to_string(start));
    readAll(*st);
}

void serverPage(benchmark::State& state, const std::string& order, int start)
{
    auto& server = fixture().server;
    const remote::Record params {{"FunctionName", "客户管理.客户"}, {"TableName", "Cust_Customer"},
        {"UserName", "admin"}, {"Group", "A0"}, {"DepartCode", ""}, {"ControlDepart", ""}, {"OrderField", order},
        {"OrderType", " ASC"}, {"Params", " 1=1 "}, {"StartID", start}, {"RecordCount", 20}};
    againstFloor(
        state,
        [&] {
            const auto reply = server.call("GetPageQueryEx", params);
            if (reply.value.kind() != remote::Kind::Record || reply.value.asRecord()["1"].asDataSet().rowCount() != 20)
                state.SkipWithError("GetPageQueryEx failed");
        },
        [&] { directPage(order, start, start == 0); }, false, [&] { server.call("GetServerDate"); });
}

void BM_FirstPageByKey(benchmark::State& state)
{
    serverPage(state, "iCustomerNo", 0);
}
void BM_FirstPageByName(benchmark::State& state)
{
    serverPage(state, "vCustomerName", 0);
}
void BM_LaterPageByKey(benchmark::State& state)
{
    serverPage(state, "iCustomerNo", 1000);
}
void BM_LaterPageByName(benchmark::State& state)
{
    serverPage(state, "vCustomerName", 1000);
}
BENCHMARK(BM_FirstPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterPageByName)->Unit(benchmark::kMillisecond);

} // namespace
