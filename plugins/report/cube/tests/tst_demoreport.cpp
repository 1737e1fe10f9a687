// The demo's report comes with a new database: its stored definition is the one the wizard makes
// from these choices over the demo view, and it opens into the summary the demo promises.

#include "platform/text/streamstrings.h"
#include "plugins/report/cube/datacube.h"
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/wizardmodel.h"
#include "zaru/core/tests/serversession.h"

#include <cstdio>

namespace {

// Replays the wizard's view, style and table steps over the demo view, serialises the cube and
// compares its bytes with the blob in the stored report row. The same report is then opened
// through the store, and its summary query runs against the demo's records. Both definitions go
// through Hex, so a mismatch shows as text, and if the row is absent the failure message carries
// the literal to seed it with.
std::string Hex(const std::string& bytes)
{
    std::string hex;
    // Two digits and the terminating null; the loop variable is unsigned so that a byte such as
    // 0xE5 prints as E5 and is not sign-extended.
    char digits[3];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        hex += digits;
    }
    return hex;
}

} // namespace

TEST_F(ServerTest, TheDemoReportIsStoredAsTheWizardMakesIt)
{
    ConnectionCubeSource source(
        connection_, {global_.UserName, global_.Group, global_.DepartCode, global_.ControlDepart});
    WizardModel model(&source);
    model.CommitView("View_SQLCube_客户跟进");
    model.CommitStyle({"跟进方式"}, {"跟进日期"}, {"城市"});
    ASSERT_EQ(model.CommitTable({"业务员"}, {"次数.跟进日期(按月)"}), "");
    tarvix::text::ByteStream made;
    model.Cube().SaveToStream(made);

    const auto row = connection_->OpenQuery("select vOwner, bShare, vDescription, imgFileData from Sys_FileBase where "
                                            "vFileName+vExt='销售\\客户跟进统计.rpt'");
    ASSERT_FALSE(row->isEmpty()) << "seed: X'" << Hex(made.bytes()) << "'";
    EXPECT_EQ(row->fieldByName("vOwner").asString(), "admin");
    EXPECT_TRUE(row->fieldByName("bShare").asBoolean());
    EXPECT_EQ(row->fieldByName("vDescription").asString(), "客户=CustomerCentre|iCustomerNo=客户编号");
    const auto blob = row->fieldByName("imgFileData").asBytes();
    EXPECT_EQ(Hex(std::string(blob.begin(), blob.end())), Hex(made.bytes()));

    TDataCube opened(&source);
    EXPECT_EQ(ReportStore(connection_).Open(opened, "销售\\客户跟进统计"), "admin");
    EXPECT_EQ(opened.Measures, std::vector<std::string> {"次数"});
    EXPECT_EQ(opened.LinkFields, std::vector<std::string> {"客户编号"});
    const auto summary = connection_->OpenQuery(opened.BuildSummarySQL());
    summary->first();
    // The total row comes first, so the checks below read it without moving on.
    EXPECT_EQ(summary->field(0).asString(), "合计");
    // Every customer follow-up of the demo.
    EXPECT_EQ(summary->fieldByName("次数.合计#次数").asInteger(),
        connection_->OpenQuery("select count(*) from Cust_Record where vType = '客户'")->field(0).asInteger());
}
