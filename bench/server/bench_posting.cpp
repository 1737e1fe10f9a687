// Cost of the writing functions over loopback HTTP against a database file, each call one
// committed transaction.

#include "bench/server/benchfloor.h"
#include "database/databasefile.h"
#include "database/procedures.h"
#include "server/testing/testserver.h"

#include <benchmark/benchmark.h>

using namespace tarvix;
using remote::DataSet;
using remote::FieldType;
using remote::Value;

namespace {

// The registry is declared before the server that is given its address, so it is built first and
// destroyed last; swapping the two members would leave the server pointing at a dead registry
// during its teardown.
struct Server {
    db::ProcedureRegistry procedures = database::systemProcedures({});
    server::test::TestServer server {&procedures};
    Server()
    {
        // Marks vCustomerName of Cust_Customer as watched for edits; the in-process side looks up
        // this same row by table name and bRecordEdit = 1.
        server.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                    "('客户', 'Cust_Customer', 'vCustomerName', 1)");
    }
};

// One customer row with a watched change: the update and its audit row, against the same
// statements run in one transaction in-process on the same file. "ratio" is DoPost's rate over
// the in-process rate.
void BM_DoPostChangedRowAgainstInProcess(benchmark::State& state)
{
    Server s;
    // Declared after the server, so this second connection to its file closes before the server
    // goes.
    auto direct = db::openConnection(database::databaseSettings(s.server.folder()));
    DataSet data({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
        {"vTel", FieldType::String, 50}, {"dEditDate", FieldType::DateTime}});
    data.appendRow({1, "", "010-1", Value()});
    // Both sides count up this one number, so no name is ever written twice and each update is a
    // real change: after "客户1" from DoPost, the in-process side writes "直接2".
    long n = 0;
    bench::againstFloor(
        state,
        [&] {
            data.cell(0, 1) = "客户" + std::to_string(++n);
            const auto reply = s.server.call("DoPost",
                {{"Dataset", data}, {"TableName", "Cust_Customer"}, {"KeyField", "iCustomerNo"}, {"Multi", false},
                    {"Editor", "sales"}});
            if (!(reply.value == Value(true)))
                state.SkipWithError("DoPost failed");
        },
        [&] {
            // Opened before the reads, so both lookups, the update and the audit row share a
            // single commit.
            db::Transaction tx(*direct, true);
            auto row = direct->prepare("SELECT * FROM Cust_Customer WHERE iCustomerNo = 1 LIMIT 1");
            // Stepped until no row is left, so the read is paid for in full although its cells go
            // unused.
            while (row->step()) { }
            auto watched = direct->prepare("SELECT iNo, vReceiptType, vCheckField FROM Sys_CheckInput WHERE "
                                           "vTableName = 'Cust_Customer' AND bRecordEdit = 1");
            while (watched->step()) { }
            auto update
                = direct->prepare("UPDATE Cust_Customer SET vCustomerName = :n, dEditDate = :d WHERE iCustomerNo = 1");
            update->bind(":n", db::Value("直接" + std::to_string(++n)));
            update->bind(":d", db::Value("2026-01-01 10:00:00"));
            update->step();
            // The old and new values are fixed texts: only the cost of the insert matters here,
            // not what it records.
            auto audit
                = direct->prepare("INSERT INTO Sys_RecordEdit (vReceiptType, vTableName, vCheckField, iKeyvalue, "
                                  "vValue, vValueEdit, vEditor) VALUES ('客户', 'Cust_Customer', "
                                  "'vCustomerName', 1, 'a', 'b', 'sales')");
            audit->step();
            tx.commit();
        },
        true, [&] { s.server.call("GetServerDate"); });
}
BENCHMARK(BM_DoPostChangedRowAgainstInProcess)->Unit(benchmark::kMillisecond);

// A new contact with state.range(0) phone lines.
void BM_DoPostMasterDetail(benchmark::State& state)
{
    Server s;
    DataSet master({{"iContactNo", FieldType::AutoInc}, {"vContact", FieldType::String, 50}});
    master.appendRow({Value(), "联系人"});
    DataSet detail({{"iNo", FieldType::AutoInc}, {"vPhoneNumber", FieldType::String, 50}});
    // The LL suffix keeps the sum in 64 bits, as the number does not fit in 32; with 20 lines the
    // last is 13800000019.
    for (int i = 0; i < state.range(0); ++i)
        detail.appendRow({Value(), std::to_string(13800000000LL + i)});
    // Nothing in the loop alters the two datasets, so each call posts the same rows again with
    // Null keys.
    for (auto _ : state) {
        const auto reply = s.server.call("DoPostMasterDetail",
            {{"DatasetMaster", master}, {"DatasetDetail", detail}, {"TableMaster", "Cust_Contacts"},
                {"TableDetail", "Cust_PhoneBook"}, {"KeyFieldMaster", "iContactNo"}, {"KeyFieldDetail", "iNo"},
                {"LinkField", "iContactNo"}, {"LocateNo", 0}, {"Editor", "sales"}});
        if (!reply.value.isInteger())
            state.SkipWithError("DoPostMasterDetail failed");
    }
}
// Two sizes separate the fixed cost from the cost of a line: the difference of the two times over
// 19 is the price of one more phone line.
BENCHMARK(BM_DoPostMasterDetail)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The procedure is run as the text of a query, so success shows as a dataset in the reply, not as
// a plain value.
void BM_GetReceiptNo(benchmark::State& state)
{
    Server s;
    for (auto _ : state) {
        const auto reply = s.server.call("GetRemoteQuery", {{"Qry", "EXEC GetReceiptNo '客户'"}});
        if (reply.value.kind() != remote::Kind::DataSet)
            state.SkipWithError("GetReceiptNo failed");
    }
}
BENCHMARK(BM_GetReceiptNo)->Unit(benchmark::kMillisecond);

} // namespace
