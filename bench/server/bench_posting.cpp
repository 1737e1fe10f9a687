// Cost of the writing functions over loopback HTTP against a database file, each call one
// committed transaction.

#include "database/procedures.h"
#include "server/testing/testserver.h"

#include <benchmark/benchmark.h>

using namespace tarvix;
using remote::DataSet;
using remote::FieldType;
using remote::Value;

namespace {

struct Server {
    db::ProcedureRegistry procedures = database::systemProcedures({});
    server::test::TestServer server{&procedures};
    Server()
    {
        server.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                    "('客户', 'Cust_Customer', 'vCustomerName', 1)");
    }
};

// One customer row with a watched change: the update and its audit row.
void BM_DoPostChangedRow(benchmark::State& state)
{
    Server s;
    DataSet data({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
                  {"vTel", FieldType::String, 50}, {"dEditDate", FieldType::DateTime}});
    data.appendRow({1, "", "010-1", Value()});
    long n = 0;
    for (auto _ : state) {
        data.cell(0, 1) = "客户" + std::to_string(++n);
        const auto reply = s.server.call("DoPost", {{"Dataset", data}, {"TableName", "Cust_Customer"},
                                                    {"KeyField", "iCustomerNo"}, {"Multi", false}, {"Editor", "sales"}});
        if (!(reply.value == Value(true)))
            state.SkipWithError("DoPost failed");
    }
}
BENCHMARK(BM_DoPostChangedRow)->Unit(benchmark::kMillisecond);

// A new contact with state.range(0) phone lines.
void BM_DoPostMasterDetail(benchmark::State& state)
{
    Server s;
    DataSet master({{"iContactNo", FieldType::AutoInc}, {"vContact", FieldType::String, 50}});
    master.appendRow({Value(), "联系人"});
    DataSet detail({{"iNo", FieldType::AutoInc}, {"vPhoneNumber", FieldType::String, 50}});
    for (int i = 0; i < state.range(0); ++i)
        detail.appendRow({Value(), std::to_string(13800000000LL + i)});
    for (auto _ : state) {
        const auto reply = s.server.call(
            "DoPostMasterDetail",
            {{"DatasetMaster", master}, {"DatasetDetail", detail}, {"TableMaster", "Cust_Contacts"},
             {"TableDetail", "Cust_PhoneBook"}, {"KeyFieldMaster", "iContactNo"}, {"KeyFieldDetail", "iNo"},
             {"LinkField", "iContactNo"}, {"LocateNo", 0}, {"Editor", "sales"}});
        if (!reply.value.isInteger())
            state.SkipWithError("DoPostMasterDetail failed");
    }
}
BENCHMARK(BM_DoPostMasterDetail)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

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
