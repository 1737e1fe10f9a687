// The report wizard, offscreen over the real server: five pages from a view to a stored report.

#include "platform/text/sqlquote.h"
#include "plugins/report/cubewizardform.h"
#include "plugins/report/sqlcubefm.h"
#include "plugins/report/tests/reportwindowtest.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/grid/kvbstringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Drives TCubeWizardForm through its widgets and checks what it writes to Sys_FileBase. Start
// opens the wizard from a link's parameters, NextClick moves it page by page, and on the last page
// the same call stores the report and accepts the dialog. Field properties reach the cube behind
// Model() only when their page is left with NextClick, so a test fills a page before moving on. A
// refusal appears as an entry in messages_ with the page unchanged, and Stored reads a saved
// report's owner and relation back from the server.
class CubeWizardTest : public ReportWindowTest {
protected:
    std::unique_ptr<TCubeWizardForm> Start(const char* params)
    {
        auto form = std::make_unique<TCubeWizardForm>();
        // Starts as true, so the check below shows that ApplinkInit left it alone; a link the
        // wizard does not take sets it to false.
        bool handled = true;
        form->ApplinkInit(nullptr, params, handled);
        EXPECT_TRUE(handled) << params;
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static void Tick(QListWidget* list, const QString& text, bool on = true)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        // A failed ASSERT returns from Tick only, so the calling test carries on after a missing
        // or doubled entry; the text in the message tells which one it was.
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static int GridRowOf(TKVBStringGrid* grid, const QString& field)
    {
        // Fields start at row 1, below the titles, so a caller can test for a result above 0; -1
        // means that no row has the field.
        for (int r = 1; r < grid->RowCount(); ++r) {
            QString name;
            grid->GetCellValS(r, "FieldName", name);
            if (name == field)
                return r;
        }
        return -1;
    }
    static void ClickCell(TKVBStringGrid* grid, int row, const char* column)
    {
        // Painted first, so that CellRect answers for the grid as it is laid out and the click
        // lands in the cell meant.
        grid->viewport()->repaint();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->ColByName(column), row).center());
    }
    std::vector<std::vector<std::string>> Stored(const std::string& name)
    {
        // Each stored row gives one inner vector, so comparing with a single pair also proves that
        // no second report has this name.
        return Rows("select vOwner, vDescription from Sys_FileBase where vExt='.rpt' and vFileName="
            + tarvix::text::quoted(name));
    }
};

} // namespace

TEST_F(CubeWizardTest, ANewReportGoesThroughTheFivePagesAndTheCentreListsIt)
{
    auto form = Start("ACTION=CREATE");
    EXPECT_EQ(form->windowTitle(), "报表创建向导 _  选择视图");
    EXPECT_TRUE(form->BitBtnPrior->isHidden());
    // Index -1 leaves the box without a view, the one state in which the first page must hold the
    // user back.
    form->ComboBoxExistViews->setCurrentIndex(-1);
    form->NextClick();
    EXPECT_EQ(messages_, std::vector<std::string> {"没有选定视图"});
    EXPECT_EQ(form->PageIndex(), 0);

    form->ComboBoxExistViews->setCurrentText("View_SQLCube_拜访");
    form->NextClick();
    ASSERT_EQ(form->PageIndex(), 1);
    EXPECT_EQ(form->windowTitle(), "报表创建向导 _  字段属性");
    TKVBStringGrid* grid = form->KVBStringGrid;
    const int amount = GridRowOf(grid, "R_金额");
    ASSERT_GT(amount, 0);
    QString flag;
    grid->GetCellValS(amount, "ShowInStatistics", flag);
    EXPECT_EQ(flag, "ｘ");
    ClickCell(grid, amount, "ShowInStatistics");
    grid->GetCellValS(amount, "ShowInStatistics", flag);
    EXPECT_EQ(flag, "√");

    // Going back takes nothing, and coming again refills the page from the cube.
    grid->SetCellValS(GridRowOf(grid, "城市"), "Caption", "所在城市");
    form->PriorClick();
    // The caption typed above was only in the grid: PriorClick did not write it to the cube.
    EXPECT_EQ(form->Model().Cube().FindField("城市")->Caption, "城市");
    form->NextClick();
    grid->GetCellValS(amount, "ShowInStatistics", flag);
    // The click's tick is gone as well, because the grid was filled afresh from the cube. The row
    // number in amount still holds, as the same view gives the same rows.
    EXPECT_EQ(flag, "ｘ");
    grid->SetCellValS(GridRowOf(grid, "城市"), "Caption", "所在城市");
    form->NextClick();
    ASSERT_EQ(form->PageIndex(), 2);
    EXPECT_EQ(form->Model().Cube().FindField("城市")->Caption, "所在城市");
    // The customer number is not offered as a filter, though the last page accepts it as the
    // relation's key field.
    EXPECT_TRUE(form->CheckListBoxFilter->findItems("客户编号", Qt::MatchExactly).isEmpty());
    Tick(form->CheckListBoxFilter, "方式");
    Tick(form->CheckListBoxControl, "日期");
    Tick(form->CheckListBoxGroup, "城市");
    form->NextClick();
    ASSERT_EQ(form->PageIndex(), 3);

    // City and month ticked together are a date combined with another field, which a main
    // dimension may not be. Unticking the month further down leaves the city alone, and the page
    // lets go.
    Tick(form->CheckListBoxMainDemension, "城市");
    Tick(form->CheckListBoxMainDemension, "日期(按月)");
    form->NextClick();
    EXPECT_EQ(messages_.back(), "主维不能为空，也不能为日期与其他字段的组合字段");
    EXPECT_EQ(form->PageIndex(), 3);

    form->ComboBoxMeasureMents->setCurrentText("次数");
    form->ComboBoxDimension->setCurrentText("日期");
    EXPECT_TRUE(form->ComboBoxDateType->isEnabled());
    form->ComboBoxDateType->setCurrentText("按月");
    form->AddCrossColumn();
    form->ComboBoxDimension->setCurrentText("方式");
    // The date type applies to date dimensions only, so choosing 方式 disables the box.
    EXPECT_FALSE(form->ComboBoxDateType->isEnabled());
    form->AddCrossColumn(); // a measure has one cross column
    EXPECT_EQ(form->ListBoxCrossField->count(), 1);
    // The first cross column stays as it was, written as measure, dot, dimension and the date type
    // in brackets.
    EXPECT_EQ(form->ListBoxCrossField->item(0)->text(), "次数.日期(按月)");
    EXPECT_NE(messages_.back().find("已有交叉列"), std::string::npos);
    Tick(form->CheckListBoxMainDemension, "日期(按月)", false);
    form->NextClick();
    ASSERT_EQ(form->PageIndex(), 4);
    EXPECT_EQ(form->BitBtnNext->text(), "完成");
    EXPECT_EQ(form->Model().Cube().MainDimension, "城市");

    // The outer spaces are trimmed before saving, while the backslash stays in the name as the
    // separator of its levels.
    form->EditCubeName->setText("  月报\\新报表 ");
    form->ComboRelation->setCurrentText("客户=CustomerCentre|iCustomerNo");
    form->ComboKeyField->setCurrentText("客户编号");
    form->NextClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The stored relation is the chosen relation, "=" and the key field:
    // "客户=CustomerCentre|iCustomerNo" and "客户编号" become "客户=CustomerCentre|iCustomerNo=客户编号".
    EXPECT_EQ(Stored("月报\\新报表"),
        (std::vector<std::vector<std::string>> {{"admin", "客户=CustomerCentre|iCustomerNo=客户编号"}}));

    TSQLCubeFm centre;
    ASSERT_TRUE(centre.SelectReport("月报\\新报表"));
    centre.OpenCurrentReport();
    // The date control opens on the month of the fixed today, 15 November 2026, so 3 of the six
    // visits are counted.
    EXPECT_EQ(SummaryColumn(centre.SummaryDataSet(), "次数.合计#次数").at("合计"), "3");
    // Decomposition frames have object names that start with "ld"; one group field was ticked, so
    // there is one frame.
    EXPECT_EQ(centre.findChildren<QObject*>(QRegularExpression("^ld")).size(), 1);
}

TEST_F(CubeWizardTest, EditingKeepsTheNameAndTheRelation)
{
    // Lower-case keys and an upper-case extension: neither the parameter names nor ".RPT" depend
    // on case.
    auto form = Start("action=edit&cubename=拜访统计.RPT");
    EXPECT_EQ(form->EditCubeName->text(), "拜访统计");
    EXPECT_FALSE(form->EditCubeName->isEnabled());
    EXPECT_EQ(form->ComboBoxExistViews->currentText(), "View_SQLCube_拜访");
    form->NextClick();
    // The stored relation is split at its last "=", since the part before it contains an "=" of
    // its own.
    EXPECT_EQ(form->ComboRelation->currentText(), "客户=CustomerCentre|iCustomerNo");
    EXPECT_EQ(form->ComboKeyField->currentText(), "客户编号");
    EXPECT_EQ(form->CheckListBoxMainDemension->findItems("业务员", Qt::MatchExactly)[0]->checkState(), Qt::Checked);
    form->NextClick();
    form->NextClick();
    form->NextClick();
    ASSERT_EQ(form->PageIndex(), 4);
    form->btnClear->click();
    EXPECT_EQ(form->ComboRelation->currentIndex(), -1);
    form->NextClick(); // no duplicate check for the report itself
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Clearing the relation stores an empty description, and the owner stays admin.
    EXPECT_EQ(Stored("拜访统计"), (std::vector<std::vector<std::string>> {{"admin", ""}}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CubeWizardTest, EditingAReportNamedWithItsExtensionWritesThatReport)
{
    // "月报.rpt" as the user named it, beside a report "月报" with a relation.
    server_.exec(
        "insert into Sys_FileBase (vFileName, vExt, vOwner, vDescription, imgFileData) select '月报.rpt', vExt, "
        "vOwner, '', imgFileData from Sys_FileBase where vFileName = '拜访统计'");
    server_.exec("insert into Sys_FileBase (vFileName, vExt, vOwner, vDescription, imgFileData) select '月报', vExt, "
                 "vOwner, vDescription, imgFileData from Sys_FileBase where vFileName = '拜访统计'");
    // One extension is taken off, not every one: "月报.rpt.rpt" means the report "月报.rpt". Stripping
    // twice would open "月报" and overwrite the neighbour.
    auto form = Start("Action=Edit&CubeName=月报.rpt.rpt");
    EXPECT_EQ(form->EditCubeName->text(), "月报.rpt");
    for (int page = 0; page < 4; ++page)
        form->NextClick();
    ASSERT_EQ(form->PageIndex(), 4);
    form->ComboRelation->setCurrentText("客户=CustomerCentre|iCustomerNo");
    // A key field other than the neighbour's 客户编号, so the two rows checked below cannot be
    // mistaken for each other.
    form->ComboKeyField->setCurrentText("业务员");
    form->NextClick();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored("月报.rpt"),
        (std::vector<std::vector<std::string>> {{"admin", "客户=CustomerCentre|iCustomerNo=业务员"}}));
    EXPECT_EQ(Stored("月报"),
        (std::vector<std::vector<std::string>> {{"admin", "客户=CustomerCentre|iCustomerNo=客户编号"}}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CubeWizardTest, OnlyCreateAndEditAreHandled)
{
    for (const char* params : {"Action=Delete", "", "CubeName=拜访统计.rpt"}) {
        TCubeWizardForm form;
        bool handled = true;
        form.ApplinkInit(nullptr, params, handled);
        EXPECT_FALSE(handled) << params;
    }
    TCubeWizardForm missing;
    bool handled = true;
    missing.ApplinkInit(nullptr, "Action=Edit&CubeName=没有.rpt", handled);
    EXPECT_FALSE(handled);
    // The single message belongs to the report that does not exist; the three links without a
    // usable action are turned down silently.
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(CubeWizardTest, FinishRefusesNamesTheStoreCannotTake)
{
    auto form = Start("Action=Create");
    form->ComboBoxExistViews->setCurrentText("View_SQLCube_拜访");
    for (int page = 0; page < 3; ++page)
        form->NextClick();
    Tick(form->CheckListBoxMainDemension, "业务员");
    form->NextClick();
    ASSERT_EQ(form->PageIndex(), 4);
    // One form serves all six names, because a refusal leaves it open on the last page. The last
    // name is refused for the space that starts its second level.
    for (const char* name : {"  ", "拜访统计", "a&b", "a/b", ".net报表", "销售\\ 月报"}) {
        form->EditCubeName->setText(name);
        form->NextClick();
        EXPECT_NE(form->result(), QDialog::Accepted) << name;
    }
    EXPECT_EQ(messages_[0], "报表名称不能为空");
    EXPECT_EQ(messages_[1], "报表名称重复，请重新输入");
    EXPECT_EQ(messages_[2], "报表名称不能包含“/”、“&”或“,”");
    EXPECT_EQ(messages_[4], "报表名称的各级名称不能以空格或“.”开头");
    EXPECT_EQ(messages_.size(), 6u);
    // The count shows that none of the refused names left a row behind.
    EXPECT_EQ(Rows("select count(*) from Sys_FileBase where vExt='.rpt'")[0][0], "3");
}

TEST_F(CubeWizardTest, TheScriptPageMakesViewsAndShowsQueries)
{
    auto form = Start("Action=Create");
    form->MemoSQL->setPlainText("create view View_SQLCube_新 as select vSeller as 业务员, 1 as 次数 from Rpt_Visit");
    form->SpeedButtonExec->click();
    EXPECT_EQ(messages_, std::vector<std::string> {"执行成功！"});
    EXPECT_GE(form->ComboBoxExistViews->findText("View_SQLCube_新"), 0);
    // A wizard opened later sees the view too.
    EXPECT_GE(Start("Action=Create")->ComboBoxExistViews->findText("View_SQLCube_新"), 0);

    // The leading spaces must not hide that this is a query: its rows go to the grid instead of a
    // success message.
    form->MemoSQL->setPlainText("  select * from Rpt_Visit where vCity <> '上海'");
    form->SpeedButtonExec->click();
    EXPECT_EQ(form->ScriptPages->currentIndex(), 1);
    ASSERT_NE(form->ScriptGrid->DataSet(), nullptr);
    EXPECT_EQ(form->ScriptGrid->DataSet()->recordCount(), 4);

    form->MemoSQL->setPlainText("drop view View_SQLCube_没有");
    form->SpeedButtonExec->click();
    // The query added no message, so the second entry is the failed drop. Its text comes from
    // elsewhere and is only checked not to be the success text.
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_.back(), "执行成功！");
}
