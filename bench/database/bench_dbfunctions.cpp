// Cost of the database functions where lists call them once per row: the pinyin search of a
// centre and the rights filter of a customer list.
#include "database/databasefile.h"
#include "database/dbfunctions.h"
#include "platform/text/pinyin.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tarvix::database;

namespace {

// The text mixes Chinese, Latin letters, spaces and digits, so one call meets each kind of
// character. It is built before the loop, which keeps its construction out of the timing.
void BM_StrToPY(benchmark::State &state)
{
    const std::string name = "北京华天科技有限公司 Beijing 2026";
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvix::text::strToPY(name));
}
BENCHMARK(BM_StrToPY);

// The two lists have only the pair D3 in common, and it stands last in both.
void BM_IntersectStr(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(intersectStr("A0B1C2D3", "E4F5D3"));
}
BENCHMARK(BM_IntersectStr);

// A seeded database with state.range(0) customers spread over the demo owners.
class CustomerList : public benchmark::Fixture {
public:
    // Builds the database before the timed loop starts, so the benchmarks below measure their
    // queries alone. TearDown undoes it after each run.
    void SetUp(const benchmark::State &state) override
    {
        folder_ = std::filesystem::temp_directory_path() / ("tarvix_bench_db_" + std::to_string(getpid()));
        // A process number can come round again, so a folder left by an earlier run is removed
        // first. Otherwise its customers would be counted with the new ones.
        std::filesystem::remove_all(folder_);
        db_ = openDatabase(databaseSettings(folder_));
        // One transaction holds all the inserts. Without it SQLite would commit each row by
        // itself, and 10,000 rows would take far longer to set up.
        tarvix::db::Transaction transaction(*db_, true);
        auto insert = db_->prepare("INSERT INTO Cust_Customer (vCustomerName, vOwner) VALUES (?1, ?2)");
        static const char *owners[] = {"admin", "manager", "sales"};
        for (int64_t i = 0; i < state.range(0); ++i) {
            // SQLite takes new bindings on a stepped statement only after a reset, so this comes
            // before both binds.
            insert->reset();
            insert->bind(1, tarvix::db::Value("客户" + std::to_string(i)));
            // The owners take turns: of 10,000 customers admin gets 3,334, manager and sales 3,333
            // each.
            insert->bind(2, tarvix::db::Value(owners[i % 3]));
            insert->step();
        }
        transaction.commit();
    }
    void TearDown(const benchmark::State &) override
    {
        // The connection goes first, so the database file is closed before its folder is deleted.
        db_.reset();
        std::filesystem::remove_all(folder_);
    }

protected:
    std::filesystem::path folder_;
    std::unique_ptr<tarvix::db::Connection> db_;
};

// The function stands in the WHERE clause with a column as its argument, so it is evaluated row by
// row. Preparing the statement is timed too, once per pass over the table.
BENCHMARK_DEFINE_F(CustomerList, DepControlPerRow)(benchmark::State &state)
{
    for (auto _ : state) {
        auto count = db_->prepare("SELECT count(*) FROM Cust_Customer WHERE depcontrol(vOwner, 'manager') > 0");
        // A count without GROUP BY yields exactly one row, so a single step runs the whole scan.
        count->step();
        benchmark::DoNotOptimize(count->value(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_REGISTER_F(CustomerList, DepControlPerRow)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same filter through a correlated lookup, which SQLite serves from the user index.
BENCHMARK_DEFINE_F(CustomerList, DepControlSubquery)(benchmark::State &state)
{
    for (auto _ : state) {
        // For each customer the subquery pairs the owner's row with the manager's row and compares
        // their department codes. An owner without a user row gives NULL, and NULL > 0 does not
        // hold, so that customer is not counted.
        auto count = db_->prepare(
            "SELECT count(*) FROM Cust_Customer c WHERE (SELECT depcontrolcodes(o.vDepartCode, u.vControlDepart) "
            "FROM Sys_SystemUser o, Sys_SystemUser u WHERE o.vUserName = c.vOwner AND u.vUserName = 'manager') > 0");
        count->step();
        benchmark::DoNotOptimize(count->value(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_REGISTER_F(CustomerList, DepControlSubquery)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(CustomerList, PinyinSearchPerRow)(benchmark::State &state)
{
    for (auto _ : state) {
        // The pattern starts with a wildcard and is applied to a computed value, so an ordinary
        // index on the name cannot narrow the scan.
        auto count = db_->prepare("SELECT count(*) FROM Cust_Customer WHERE strtopy(vCustomerName) LIKE '%KH1%'");
        count->step();
        benchmark::DoNotOptimize(count->value(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_REGISTER_F(CustomerList, PinyinSearchPerRow)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
