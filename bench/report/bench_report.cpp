// A report's summary over a million follow-ups behind a report view: the cross-value query and
// the summary, composed by the cube, sent through the real provider and read into a client
// dataset, against the same two statements (as the server translates them) run in-process in
// SQLite on the same database file with warm caches. "ratio" should stay within 2.

#include "bench/server/benchfloor.h"
#include "bench/server/keptdatabase.h"
#include "database/databasefile.h"
#include "platform/db/executor.h"
#include "platform/db/translationcache.h"
#include "plugins/report/cube/datacube.h"
#include "server/testing/testserver.h"
#include "tests/support/brellinsession.h"
#include "tests/support/testapplication.h"
#include "tests/support/testpaths.h"

#include <fstream>
#include <iostream>
#include <memory>

using namespace tarvix;
using tarvix::bench::againstFloor;

namespace {

constexpr int kRows = 1'000'000;

// A million follow-ups of twenty salespeople in six ways over two years, and their report view,
// made once and kept beside the benchmark.
db::ConnectionSettings visitsDatabase()
{
    return bench::keptDatabase("report-visits-1m", kRows, [](db::Connection& connection) {
        connection.execute("CREATE TABLE Bench_Visit (iNo INTEGER PRIMARY KEY, vSeller VARCHAR(20), "
                           "vWay VARCHAR(20), dDate DATETIME)");
        connection.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(kRows)
            + ") INSERT INTO Bench_Visit (vSeller, vWay, dDate) SELECT '业务员' || (i % 20), "
              "CASE i % 6 WHEN 0 THEN '电话' WHEN 1 THEN '拜访' WHEN 2 THEN '邮件' WHEN 3 THEN '微信' "
              "WHEN 4 THEN '会议' ELSE '展会' END, "
              "strftime('%Y-%m-%d %H:%M:%S', '2025-01-01', '+' || (i % 730) || ' days', '+' || (i % 10) || ' hours') "
              "FROM n");
        // Through the translator, as report views are made, so the catalogue knows it.
        db::Executor(connection, db::TranslationCache::forFunctions(connection.settings().functions))
            .execute("CREATE VIEW View_SQLCube_Bench AS SELECT vSeller AS 业务员, vWay AS 方式, dDate AS 日期, "
                     "1 AS 次数 FROM Bench_Visit");
    });
}

struct Fixture {
    Fixture()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        test::testApplication();
        TGlobal& global = *TGlobal::GetInstance();
        connection = test::connectThroughBrellin(global, server.port(), TARVIX_CLIENT_BIN_DIR);
        if (!test::loginThroughBrellin(global, connection, "admin", "admin"))
            throw std::runtime_error("login refused");
        source = std::make_unique<ConnectionCubeSource>(
            connection, TCubeUser {global.UserName, global.Group, global.DepartCode, global.ControlDepart});
        cube = std::make_unique<TDataCube>(source.get());
        cube->ViewName = "View_SQLCube_Bench";
        cube->SyncFields(source->ViewColumns(cube->ViewName));
        cube->DeriveMeasures();
        cube->CrossColumns = {"次数.方式"};
    }

    db::ConnectionSettings settings = visitsDatabase();
    server::test::TestServer server {nullptr, [this](server::ServerCoreSettings& s) { s.database = settings; }};
    std::unique_ptr<db::Connection> direct = db::openConnection(settings);
    db::TranslationCache& translations = db::TranslationCache::forFunctions(settings.functions);
    IConnection* connection = nullptr;
    std::unique_ptr<ConnectionCubeSource> source;
    std::unique_ptr<TDataCube> cube;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Every row of a T-SQL statement as the server translates it, read in-process.
std::size_t directRows(const std::string& tsql)
{
    Fixture& f = fixture();
    const auto translation = f.translations.translate(tsql);
    auto statement = f.direct->prepare(translation->statements.at(0).sql);
    std::size_t rows = 0;
    while (statement->step()) {
        for (int i = 0; i < statement->columnCount(); ++i)
            benchmark::DoNotOptimize(statement->cell(i));
        ++rows;
    }
    return rows;
}

void summary(benchmark::State& state, const std::string& mainDimension, std::size_t expectedRows)
{
    Fixture& f = fixture();
    f.cube->MainDimension = mainDimension;
    const std::string sql = f.cube->BuildSummarySQL();
    const TCrossColumn cross = TDataCube::ParseCrossColumn(f.cube->CrossColumns.front());
    const std::string values = "select distinct " + cross.Field + " from " + f.cube->GetViewSQL();
    directRows(values);
    if (directRows(sql) != expectedRows)
        return state.SkipWithError("unexpected summary rows");
    againstFloor(
        state,
        [&] {
            const auto data = f.connection->OpenQuery(f.cube->BuildSummarySQL());
            if (static_cast<std::size_t>(data->recordCount()) != expectedRows)
                state.SkipWithError("summary through the provider failed");
        },
        [&] {
            directRows(values);
            directRows(sql);
        });
}

// Twenty salespeople and the total row, six way columns.
void BM_SalespeopleCrossedByWay(benchmark::State& state)
{
    summary(state, "业务员", 21);
}
// Twelve months, six way columns.
void BM_MonthsCrossedByWay(benchmark::State& state)
{
    summary(state, "日期(按月)", 12);
}
BENCHMARK(BM_SalespeopleCrossedByWay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MonthsCrossedByWay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
