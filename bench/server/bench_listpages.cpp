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

constexpr int kCustomers = 1'000'000;

// The million customers, made once and kept beside the benchmark (a minute or so to make).
db::ConnectionSettings customerDatabase()
{
    return bench::keptDatabase("customers-1m", kCustomers, [](db::Connection& connection) {
        connection.execute("DELETE FROM Cust_Customer");
        connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(kCustomers)
            + ") "
              "INSERT INTO Cust_Customer (vCustomerName, vShortName, vCustomerKind, vOwner, vTel, vCity, dCreateDate) "
              "SELECT char(19968 + (i * 7919) % 20902) || char(19968 + (i * 104729) % 20902) || '贸易公司' || i, "
              "char(19968 + (i * 7919) % 20902) || i, '潜在客户', 'sales', '010-' || i, '北京', "
              "'2026-01-01 10:00:00' FROM n");
    });
}

struct Fixture {
    db::ConnectionSettings settings = customerDatabase();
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
