// A report's drill-down as the shell's global recordsets hear it: the customer recordset of a
// GlobRS.ini reopens on the customers of the detail rows and follows the current detail row.

#include "client/globalrecordset.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/encoding.h"
#include "plugins/report/sqlcubefm.h"
#include "plugins/report/tests/reportwindowtest.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/utils.h"

TEST_F(ReportWindowTest, TheCustomerRecordsetFollowsTheDrillDown)
{
    // As the main window wires the host services to its recordsets.
    TGlobalRecordsets recordsets;
    recordsets.Add(
        {"客户", "", "", "客", "select * from Cust_Customer where iCustomerNo in ([FILTER]) and [AUTHORSTRING]",
            "iCustomerNo", ""},
        connection_);
    TCRMFunctions::SetUpdateGlobalDatasetByFilterProc(
        [&](const std::string& name, const std::string& caption, const std::string& filter) {
            if (TGlobalRecordset* recordset = recordsets.Lookup(name))
                recordset->ReopenByFilter(caption, filter);
        });
    TCRMFunctions::SetLocateGlobalDatasetProc([&](const char* name, const char* key) {
        if (TGlobalRecordset* recordset = recordsets.Lookup(name))
            recordset->LocateKey(key);
    });

    TSQLCubeFm form;
    form.show();
    ASSERT_TRUE(form.SelectReport("拜访统计"));
    form.OpenCurrentReport();
    TClientDataSet* summary = form.SummaryDataSet();
    ASSERT_TRUE(summary->locate(summary->field(0).fieldName(), tarvix::dataset::Variant("张三")));
    form.DBGridMain->SetSelectedField(summary->findField("次数.合计#次数"));
    form.SummaryCellDblClick();

    TGlobalRecordset& customers = *recordsets.Find("客户");
    EXPECT_EQ(customers.LastCaption(), "来自报表");
    std::vector<std::string> numbers;
    for (customers.DataSet()->first(); !customers.DataSet()->eof(); customers.DataSet()->next())
        numbers.push_back(customers.DataSet()->fieldByName("iCustomerNo").asString());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<std::string> {"1", "2"})); // 张三's November visits

    form.DetailDataSet()->last();
    EXPECT_EQ(customers.DataSet()->fieldByName("iCustomerNo").asString(),
        form.DetailDataSet()->fieldByName("客户编号").asString());
    EXPECT_TRUE(messages_.empty());
}
