// The first and a later page of a list over a million customers, through the real server over
// loopback, against in-process work on the same database file: the plain work a list asks for
// (the count of the table or of its rows under the condition, then the page, as anyone would write
// them), and the list's own statements taken as they come.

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

void run(const std::string& sql)
{
    auto st = fixture().direct->prepare(sql);
    readAll(*st);
}

// The list's statements taken as they come: the count under the condition " 1=1 ", then the page.
void composedPage(const std::string& order, int start, bool count)
{
    if (count)
        run("SELECT COUNT(*) FROM Cust_Customer WHERE 1=1");
    run("SELECT * FROM Cust_Customer ORDER BY " + order + " LIMIT 20 OFFSET " + std::to_string(start));
}

// The plain work: the table's count, or its rows' under a condition, then the page.
void plainPage(const std::string& condition, const std::string& order)
{
    const std::string where = condition.empty() ? "" : " WHERE " + condition;
    run("SELECT COUNT(*) FROM Cust_Customer" + where);
    run("SELECT * FROM Cust_Customer" + where + " ORDER BY " + order + " LIMIT 20");
}

template <class Floor>
void serverPage(benchmark::State& state, const std::string& condition, const std::string& order,
    const std::string& type, int start, Floor floor)
{
    auto& server = fixture().server;
    const remote::Record params {{"FunctionName", "客户管理.客户"}, {"TableName", "Cust_Customer"},
        {"UserName", "admin"}, {"Group", "A0"}, {"DepartCode", ""}, {"ControlDepart", ""}, {"OrderField", order},
        {"OrderType", type}, {"Params", condition}, {"StartID", start}, {"RecordCount", 20}};
    againstFloor(
        state,
        [&] {
            const auto reply = server.call("GetPageQueryEx", params);
            if (reply.value.kind() != remote::Kind::Record || reply.value.asRecord()["1"].asDataSet().rowCount() != 20
                || (start == 0 && reply.value.asRecord()["2"].asInteger() != 1'000'000))
                state.SkipWithError("GetPageQueryEx failed");
        },
        floor, false, [&] { server.call("GetServerDate"); });
}

void serverPage(benchmark::State& state, const std::string& order, int start)
{
    serverPage(state, " 1=1 ", order, " ASC", start, [&] { composedPage(order, start, start == 0); });
}

// A city, as the quick search writes it; every customer of the benchmark lives there, so the
// count reads every row.
const std::string kCity = " vCity like '%北京%'";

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
// The list's first page as it opens (the condition " 1=1 ", newest first) against the plain count
// of the table and the page.
void BM_FirstPageAgainstPlain(benchmark::State& state)
{
    serverPage(state, " 1=1 ", "iCustomerNo", " DESC", 0, [] { plainPage("", "iCustomerNo DESC"); });
}
// The same under a city: the count of the rows in that city and their page.
void BM_FirstPageOfCityAgainstPlain(benchmark::State& state)
{
    serverPage(state, " 1=1  AND" + kCity, "iCustomerNo", " DESC", 0, [] { plainPage(kCity, "iCustomerNo DESC"); });
}
BENCHMARK(BM_FirstPageAgainstPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageOfCityAgainstPlain)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_FirstPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPageByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterPageByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterPageByName)->Unit(benchmark::kMillisecond);

} // namespace
