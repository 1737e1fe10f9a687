// The master-detail editor on the test server: lines saved with their master in one call, blank
// and foreign lines, a failed save and its retry, columns from Sys_initCols, the detail file,
// deletion, and the flow and print links.

#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/forms/editors/tests/editorstesting.h"
#include "zaru/forms/editors/weditormdfm.h"

#include <QMenu>
#include <QTest>

namespace {

// These tests edit an order together with its lines in a grid and compare the stored rows with
// what the cells held. The editor adds four grid columns itself and names the detail table and its
// keys; the remaining columns come from rows the fixture puts into Sys_initCols. Grid row 0 is the
// heading, so the first line is in row 1. Cells are read and written by column name through At and
// Set, while lines() shows the database's side. Links are caught in links_, and one is fed to a
// second editor as a new document.
class TTestMDEditor : public TFamilyTestEditor<TWEditorMDFm> {
public:
    explicit TTestMDEditor(IConnection* Connection)
        : TFamilyTestEditor("测试.订单", "测试订单", Connection)
    {
        EditName = Edit(TabSheetBase, "EditName", "vName", 10);
        // These columns exist before a document is opened; nQty, vNote and A1 are added from the
        // settings. Count() - 1 is the index of the column just added.
        TKVBStringGrid* grid = KVBStringGridDetail;
        for (const char* name : {"iLineNo", "vItem", "bUrgent", "dDue"}) {
            TGridCol* col = grid->GridCols().Add();
            col->SetColName(name);
            col->SetCaption(name);
            grid->SetColumnWidth(grid->GridCols().Count() - 1, 80);
        }
    }
    void InitTBField() override
    {
        // The base call comes first and the detail names are added after it. DetailLinkField is
        // the column of T_OrderLine that holds the order's key.
        TFamilyTestEditor::InitTBField();
        DetailTable = "T_OrderLine";
        DetailKeyField = "iLineNo";
        DetailLinkField = "iOrderNo";
    }
    // The cell of a named column.
    QString At(int Row, const char* Col) const
    {
        // Cells takes the column first and the row second, the reverse of At. Set below turns the
        // order round in the same way.
        return KVBStringGridDetail->Cells(KVBStringGridDetail->ColByName(Col), Row);
    }
    void Set(int Row, const char* Col, const QString& Text)
    {
        KVBStringGridDetail->SetCells(KVBStringGridDetail->ColByName(Col), Row, Text);
    }
    TFieldEdit* EditName;
};

class MDEditorTest : public EditorTest {
protected:
    MDEditorTest()
    {
        server_.exec("create table T_Order (iOrderNo integer primary key autoincrement, vName varchar(50) not null, "
                     "vSignState varchar(20), vOwner varchar(50), vCreator varchar(50), vEditor varchar(50), "
                     "vReceiptType varchar(50), bDeleted bit not null default 0); "
                     "create table T_OrderLine (iLineNo integer primary key autoincrement, iOrderNo integer, "
                     "iRowNo integer, vItem varchar(50), nQty float, bUrgent bit not null default 0, dDue datetime, "
                     "vNote varchar(50), bDeleted bit not null default 0); "
                     "insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField, vTransName, "
                     "vTransApplink) values ('测试.订单', 'T_Order', 'iOrderNo', 'vName', '测试发货', 'TestShip'); "
                     "insert into Sys_initCols (vReceiptType, vKeyField, vCaption, iWidth, bReadOnly, bShow) values "
                     "('测试订单', 'nQty', '数量', 60, 0, 1), ('测试订单', 'vNote', '说明', 90, 1, 1), "
                     "('测试订单', 'A1', '', 0, 0, 0); "
                     "insert into T_Order (iOrderNo, vName) values (1, '订单一'); "
                     "insert into T_OrderLine (iLineNo, iOrderNo, iRowNo, vItem, nQty, bUrgent, dDue) values "
                     "(11, 1, 1, '螺丝', 10, 1, '2026-03-01'), (12, 1, 2, '螺母', 20, 0, '2026-03-02'), "
                     "(13, 1, 3, '垫片', 30, 0, null)");
        TCRMFunctions::SetExtraAppLinkExecuteProc([this](TObject*, const std::string& name, const std::string& params) {
            links_.push_back(name + "?" + params);
        });
    }
    std::unique_ptr<TTestMDEditor> order() { return std::make_unique<TTestMDEditor>(&tracing_); }
    std::string lines(int order)
    {
        // One text row for each line in iRowNo order, with "-" for null, such as
        // "13|3|垫片|30|0|-|". bDeleted is not filtered on, so a line merely marked as deleted would
        // still show up.
        std::string text;
        for (const auto& r : rows("select iLineNo, iRowNo, vItem, nQty, bUrgent, substr(dDue, 1, 10) from T_OrderLine "
                                  "where iOrderNo = "
                 + std::to_string(order) + " order by iRowNo")
                                 .rows) {
            for (const auto& v : r)
                text += (v.isNull() ? std::string("-") : v.asText()) + "|";
            text += "\n";
        }
        return text;
    }
    std::vector<std::string> links_;
};

TEST_F(MDEditorTest, LinesSavedWithTheirMaster)
{
    auto e = order();
    e->Open("KeyField=1");
    // The heading, three lines and one blank row at the end for input.
    ASSERT_EQ(e->KVBStringGridDetail->RowCount(), 5);
    EXPECT_EQ(e->At(1, "vItem"), "螺丝");
    // A set bit is shown as "是" and a cleared one as an empty cell.
    EXPECT_EQ(e->At(1, "bUrgent"), "是");
    EXPECT_EQ(e->At(2, "bUrgent"), "");
    EXPECT_EQ(e->At(1, "nQty"), "10");
    EXPECT_TRUE(e->KVBStringGridDetail->ReadOnly());

    e->BtnEdit->click();
    EXPECT_FALSE(e->KVBStringGridDetail->ReadOnly());
    e->Set(1, "dDue", "");
    e->Set(2, "vItem", "螺母M6");
    e->Set(2, "bUrgent", "是");
    for (const char* col : {"vItem", "nQty", "dDue"})
        e->Set(3, col, "");
    e->Set(4, "vItem", "弹簧");
    e->Set(4, "nQty", "5");
    ASSERT_TRUE(e->Save());
    // The new line gets iRowNo 4 from its grid row, as the blank row 3 still takes up a place. Its
    // key is read from the table because the database assigns it.
    EXPECT_EQ(lines(1),
        "11|1|螺丝|10|1|2026-03-01|\n12|2|螺母M6|20|1|2026-03-02|\n"
            + std::to_string(scalar("select max(iLineNo) from T_OrderLine").asInteger()) + "|4|弹簧|5|0|-|\n");
    EXPECT_EQ(e->KVBStringGridDetail->RowCount(), 5);

    // Unchanged saves add nothing; the lines read back close up to their grid rows.
    const std::string added = std::to_string(scalar("select max(iLineNo) from T_OrderLine").asInteger());
    // The first pass moves the new line from iRowNo 4 to 3; the second shows that the numbers then
    // stay put and no line is doubled.
    for (int i = 0; i < 2; ++i) {
        e->BtnEdit->click();
        ASSERT_TRUE(e->Save());
    }
    EXPECT_EQ(lines(1), "11|1|螺丝|10|1|2026-03-01|\n12|2|螺母M6|20|1|2026-03-02|\n" + added + "|3|弹簧|5|0|-|\n");
}

TEST_F(MDEditorTest, FailedSaveThenRetryStoresEachLineOnce)
{
    auto e = order();
    e->Open("Action=INSERT");
    ASSERT_EQ(e->EditState, TWEditorFm::esInsert);
    e->Set(1, "vItem", "甲");
    // Makes the row that the Set calls below fill as row 2.
    e->KVBStringGridDetail->AddRow(0);
    // A key from another document's line saves as a new line; order 1 keeps its own.
    e->Set(2, "iLineNo", "11");
    e->Set(2, "vItem", "乙");
    // The name is still empty, so the master fails, and its lines must not be stored without it.
    EXPECT_FALSE(e->Save());
    EXPECT_EQ(messages_, std::vector<std::string>({"保存时出现异常！"}));
    e->EditName->setText("订单二");
    ASSERT_TRUE(e->Save());
    ASSERT_GT(e->KeyNo, 1);
    // Two and not four: the failed attempt left no lines behind.
    EXPECT_EQ(count("select count(*) from T_OrderLine where iOrderNo = " + std::to_string(e->KeyNo)), 2);
    EXPECT_EQ(count("select count(*) from T_OrderLine where iOrderNo = 1"), 3);
    EXPECT_EQ(text("select vItem from T_OrderLine where iLineNo = 11"), "螺丝");

    // Deleting removes the lines with their document.
    SetMessageDialogHook([](const TMessageDialogRequest&) { return mrOk; });
    e->BtnDelete->click();
    // Covers every order but the first, so lines left under any new key would be counted.
    EXPECT_EQ(count("select count(*) from T_OrderLine where iOrderNo > 1"), 0);
    EXPECT_EQ(count("select count(*) from T_Order where iOrderNo > 1"), 0);
}

TEST_F(MDEditorTest, ColumnsFromSettingsAndReadOnlyKeys)
{
    auto e = order();
    e->Open("KeyField=1");
    TKVBStringGrid* grid = e->KVBStringGridDetail;
    const int qty = grid->ColByName("nQty");
    const int note = grid->ColByName("vNote");
    ASSERT_GT(qty, 0);
    ASSERT_GT(note, 0);
    EXPECT_EQ(grid->GridCols()[qty]->Caption(), "数量");
    EXPECT_EQ(grid->GetColumnWidth(qty), 60);
    EXPECT_TRUE(grid->GridCols()[note]->ReadOnly());
    EXPECT_EQ(grid->GetColumnWidth(grid->ColByName("A1")), 0) << "hidden by its row";
    // The constructor gave this column a width of 80, and opening the document brings it to 0.
    EXPECT_EQ(grid->GetColumnWidth(grid->ColByName("iLineNo")), 0) << "the key is hidden";

    e->BtnEdit->click();
    e->show();
    grid->setFocus();
    grid->SetRow(1);
    grid->SetCol(note);
    QTest::keyClicks(grid, "xyz");
    // Closes a cell editor the typing may have opened, so that any text it accepted would be in
    // the cell before the check.
    grid->HideEditIt();
    EXPECT_EQ(grid->Cells(note, 1), "");
}

TEST_F(MDEditorTest, DetailFileRoundTrip)
{
    auto e = order();
    e->Open("KeyField=1");
    const std::string file = (scratch_.path / "order.dtl").string();
    // Serves saving and loading alike, with the same filter expected for both. Returning true
    // stands for a chosen file.
    SetFileDialogHook([&](std::string& name, const std::string& filter, bool) {
        EXPECT_EQ(filter, "Tarvix明细文件(*.dtl)|*.dtl|所有文件(*.*)|*.*");
        name = file;
        return true;
    });
    e->NSave->trigger();
    auto other = order();
    other->Open("Action=INSERT");
    other->NLoad->trigger();
    // The hook refers to the local variable file, so it is removed before the test ends.
    SetFileDialogHook({});
    EXPECT_EQ(other->KVBStringGridDetail->RowCount(), e->KVBStringGridDetail->RowCount());
    // The second editor is a new document that was not saved, so these cells can come from the
    // file alone.
    EXPECT_EQ(other->At(2, "vItem"), "螺母");
    EXPECT_EQ(other->At(1, "bUrgent"), "是");
}

TEST_F(MDEditorTest, FlowAndPrintLinks)
{
    // Inserted before the editor is created, so that the print menu can include it. Its Hint, PA,
    // comes back as Action in the print link.
    server_.exec("insert into Sys_Popupmenu (vFunctionName, vCode, Caption, Hint, bShare, bSignExcel, vAllowedGroups, "
                 "vAllowedUsers) values ('测试.订单', '01', '订单', 'PA', 1, 0, '', '')");
    auto e = order();
    e->Open("KeyField=1");
    ASSERT_FALSE(HiddenByCode(e->BtnFlow));
    // The caption is vTransName from Sys_Functions, and the link's target below is vTransApplink.
    EXPECT_EQ(e->BtnFlow->text(), "测试发货");
    e->BtnFlow->click();
    ASSERT_EQ(links_.size(), 1u);
    // The origin's key is called OriginKeyNo here, whereas the customer editors' conversion link
    // says OriginNo.
    EXPECT_EQ(links_[0],
        "TestShip?Action=INSERT&OriginType=测试订单&OriginKeyNo=1&OriginDataset=" + e->FlowDatasetName.toStdString());
    // value(0) gives a null pointer for an empty menu where indexing would be invalid, so the
    // ASSERT can report it.
    QAction* print = e->PopupMenuPrint->actions().value(0);
    ASSERT_NE(print, nullptr);
    print->trigger();
    ASSERT_EQ(links_.size(), 2u);
    EXPECT_EQ(links_[1],
        "FastReport?FReceiptType=测试订单&FrNo=" + std::to_string(print->property("Tag").toInt())
            + "&Action=PA&FTBMain=T_Order&FTBDetail=T_OrderLine&KeyField=iOrderNo&FieldDRNo=iOrderNo&ID=1");

    // Totals and the required-lines check.
    EXPECT_EQ(e->ComputeTotal("nQty"), 60);
    EXPECT_TRUE(e->CheckInputDetailData("vItem"));
    // No line has a note, so the check fails with a message. It is the single one in messages_,
    // which shows that the vItem check passed silently.
    EXPECT_FALSE(e->CheckInputDetailData("vNote"));
    EXPECT_EQ(messages_, std::vector<std::string>({"明细还没有输入！"}));
}

TEST_F(MDEditorTest, DetailMenuAndFlowLinkIntoANewDocument)
{
    auto e = order();
    e->Open("KeyField=1&Action=EDIT");
    e->show();
    TKVBStringGrid* grid = e->KVBStringGridDetail;
    grid->SetCol(grid->ColByName("vItem"));
    grid->SetRow(2);
    ASSERT_EQ(grid->Row(), 2);
    e->NDelDetail->trigger();
    EXPECT_EQ(e->At(2, "vItem"), "垫片");
    EXPECT_FALSE(e->DetailDataset->locate("iLineNo", tarvix::dataset::Variant(std::int64_t(12))));
    e->NAddDetail->trigger();
    // Five rows, less the deleted one, plus the added one.
    EXPECT_EQ(grid->RowCount(), 5);
    grid->SetRow(1);
    ASSERT_EQ(grid->Row(), 1);
    // Inserts above the current row: row 1 becomes blank and the first line moves to row 2.
    e->NInsertDetail->trigger();
    EXPECT_EQ(e->At(1, "vItem"), "");
    EXPECT_EQ(e->At(2, "vItem"), "螺丝");
    e->Set(1, "vItem", "新件");
    ASSERT_TRUE(e->Save());
    // The new line, 11 and 13; the blank rows are not stored.
    EXPECT_EQ(count("select count(*) from T_OrderLine where iOrderNo = 1"), 3);
    EXPECT_EQ(count("select count(*) from T_OrderLine where iLineNo = 12"), 0);
    // Numbers follow the position in the grid, so the inserted line takes iRowNo 1 although its
    // key is the newest.
    EXPECT_EQ(text("select vItem from T_OrderLine where iOrderNo = 1 and iRowNo = 1"), "新件");

    // The flow link opens a new document with the master's values and the link's settings.
    e->BtnFlow->click();
    ASSERT_EQ(links_.size(), 1u);
    auto next = order();
    // Window e is still open, so the dataset its link names can be read. CountControl is appended
    // to show that the link can set a property of the editor.
    next->Open(links_[0].substr(links_[0].find('?') + 1) + "&CountControl=3");
    ASSERT_EQ(next->EditState, TWEditorFm::esInsert);
    // The values come over but not the key: at 0 the save inserts a second order instead of
    // changing order 1.
    EXPECT_EQ(next->KeyNo, 0);
    EXPECT_EQ(next->OriginType, "测试订单");
    EXPECT_EQ(next->CountControl, 3);
    EXPECT_EQ(next->EditName->text(), "订单一");
    ASSERT_TRUE(next->Save());
    EXPECT_GT(next->KeyNo, 1);
    EXPECT_EQ(count("select count(*) from T_Order"), 2);
}

} // namespace
