// The report centre and the cube view window it derives from, offscreen over the real server.

#include "platform/text/inifile.h"
#include "plugins/report/controlframe.h"
#include "plugins/report/cubechart.h"
#include "plugins/report/dbgridframe.h"
#include "plugins/report/listframe.h"
#include "plugins/report/sizepanel.h"
#include "plugins/report/sqlcubefm.h"
#include "plugins/report/tests/reportwindowtest.h"
#include "tests/support/windowinput.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/recordview/kvbdatawebbrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace {

class SqlCubeFmTest : public ReportWindowTest {
protected:
    // The centre with a report open, shown offscreen.
    std::unique_ptr<TSQLCubeFm> Open(const std::string& report)
    {
        auto form = std::make_unique<TSQLCubeFm>();
        form->Clock = [] { return QDateTime(QDate(2026, 11, 15), QTime(10, 0, 0)); };
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        EXPECT_TRUE(form->SelectReport(report)) << report;
        form->OpenCurrentReport();
        return form;
    }
    std::map<std::string, std::string> Totals(TSQLCubeFm& form)
    {
        return SummaryColumn(form.SummaryDataSet(), "次数.合计#次数");
    }
    // Makes a summary cell current as a click on it would: its row and its column.
    void ChooseCell(TSQLCubeFm& form, const std::string& dimension, const std::string& column)
    {
        TClientDataSet* summary = form.SummaryDataSet();
        ASSERT_TRUE(summary->locate(summary->field(0).fieldName(), tarvix::dataset::Variant(dimension)));
        form.DBGridMain->SetSelectedField(summary->findField(column));
    }
    // A right click on the current node of the report tree; answers whether the report menu opened.
    static bool RightClickTree(TSQLCubeFm& form)
    {
        QTreeWidget& tree = *form.TreeViewReports;
        const QPoint at = tree.visualItemRect(tree.currentItem()).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &event);
        const bool shown = form.MenuReport->isVisible();
        form.MenuReport->hide();
        return shown;
    }
    // A real double click on the current summary cell.
    void DoubleClickCurrentCell(TKVBDBGrid* grid)
    {
        grid->viewport()->repaint(); // the title row takes its height when painted
        const QRect cell = grid->CellRect(grid->Col(), grid->Row());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace

TEST_F(SqlCubeFmTest, OpeningAReportBuildsItsFramesAndTheNextOneReplacesThem)
{
    auto form = Open("拜访统计");
    EXPECT_EQ(form->windowTitle(), "报表中心");
    EXPECT_EQ(form->LblNodename->text(), "拜访统计");
    ASSERT_EQ(form->findChildren<TListFrame*>().size(), 1);
    EXPECT_EQ(form->findChildren<TListFrame*>()[0]->objectName(), "lf2611151000000000");
    EXPECT_EQ(form->findChildren<TListFrame*>()[0]->Title(), " 城市");
    EXPECT_EQ(form->findChildren<TDBGridFrame*>()[0]->objectName(), "ld2611151000000000");
    ASSERT_EQ(form->findChildren<TControlFrame*>().size(), 1);
    EXPECT_EQ(form->findChildren<TControlFrame*>()[0]->objectName(), "ctrl2611151000000000");
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_EQ(form->RzSizePanelGroup->Extent(), TSQLCubeFm::kDefaultRight);
    EXPECT_EQ(form->RzSizePanelFilter->Extent(), TSQLCubeFm::kDefaultBottom);
    // The month of today, November: three visits.
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "3"}, {"张三", "2"}, {"李四", "1"}}));
    EXPECT_EQ(form->DBGridMain->Columns()[1]->Title().Caption(), "次数.合计");

    form->Clock = [] { return QDateTime(QDate(2026, 11, 15), QTime(10, 0, 1)); };
    form->OpenCurrentReport();
    EXPECT_EQ(form->findChildren<TListFrame*>().size(), 1);
    EXPECT_EQ(form->findChildren<TListFrame*>()[0]->objectName(), "lf2611151000010000");
    EXPECT_EQ(form->findChildren<TDBGridFrame*>().size(), 1);
    EXPECT_EQ(form->findChildren<TControlFrame*>().size(), 1);

    ASSERT_TRUE(form->SelectReport("分析\\按方式"));
    form->OpenCurrentReport();
    ASSERT_EQ(form->findChildren<TListFrame*>().size(), 1);
    EXPECT_EQ(form->findChildren<TListFrame*>()[0]->Key, "方式");
    EXPECT_TRUE(form->findChildren<TDBGridFrame*>().isEmpty());
    EXPECT_TRUE(form->findChildren<TControlFrame*>().isEmpty());
    EXPECT_TRUE(form->Panel1->isHidden());
    EXPECT_TRUE(form->RzSizePanelGroup->Collapsed());
    EXPECT_EQ(SummaryColumn(form->SummaryDataSet(), "次数"),
        (std::map<std::string, std::string> {{"合计", "6"}, {"电话", "3"}, {"拜访", "2"}, {"邮件", "1"}}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SqlCubeFmTest, FilterTicksAndThePeriodButtonsNarrowTheSummary)
{
    auto form = Open("拜访统计");
    TListFrame* cities = form->findChildren<TListFrame*>()[0];
    EXPECT_EQ(cities->ListBox->item(0)->text(), "(合计)");
    EXPECT_EQ(cities->ListBox->count(), 5);

    // A value leaves "(合计)" ticked, and while it is ticked the list narrows nothing.
    cities->SetTicked("北'京", false);
    EXPECT_TRUE(cities->Ticked("(合计)"));
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "3"}, {"张三", "2"}, {"李四", "1"}}));
    // "(合计)" unticks every value; the values ticked again are the ones summed.
    cities->SetTicked("(合计)", false);
    EXPECT_FALSE(cities->Ticked("北京"));
    for (const char* city : {"北京", "上海", "a]b"})
        cities->SetTicked(city, true);
    EXPECT_FALSE(cities->Ticked("(合计)"));
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "2"}, {"张三", "1"}, {"李四", "1"}}));

    TControlFrame* dates = form->findChildren<TControlFrame*>()[0];
    EXPECT_EQ(dates->FPrevious->text(), "上月");
    QTest::mouseClick(dates->FPrevious, Qt::LeftButton);
    EXPECT_EQ(dates->Range(), (TPeriodRange {QDate(2026, 10, 1), QDate(2026, 10, 31)}));
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "1"}, {"张三", "1"}}));

    // A year of visits, every city again.
    dates->ChoosePeriod("按年");
    cities->SetTicked("(合计)", true);
    EXPECT_TRUE(cities->Ticked("北'京"));
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "5"}, {"张三", "3"}, {"李四", "2"}}));
    // Nothing ticked: nothing to sum but the total row.
    cities->SetTicked("(合计)", false);
    EXPECT_EQ(Totals(*form).count("张三"), 0u);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SqlCubeFmTest, RowsWithoutAValueStayInTheFiltersAndDecompositions)
{
    // This month's visits without a city, and one whose city is the empty text.
    server_.exec("INSERT INTO Rpt_Visit VALUES (7, '张三', '电话', NULL, '2026-11-03 10:00:00', 5, 0),"
                 "(8, '李四', '拜访', '', '2026-11-04 10:00:00', 6, 0)");
    auto form = Open("拜访统计");
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "5"}, {"张三", "3"}, {"李四", "2"}}));

    // Both share one blank entry; every entry ticked, "(合计)" not, keeps every row.
    TListFrame* cities = form->FilterFrames()[0];
    std::vector<QString> entries;
    for (int i = 0; i < cities->ListBox->count(); ++i)
        entries.push_back(cities->ListBox->item(i)->text());
    EXPECT_EQ(entries, (std::vector<QString> {"(合计)", "", "a]b", "北'京", "北京", "上海"}));
    cities->SetTicked("(合计)", false);
    for (const QString& entry : entries)
        if (entry != "(合计)")
            cities->SetTicked(entry, true);
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "5"}, {"张三", "3"}, {"李四", "2"}}));
    cities->SetTicked("", false);
    EXPECT_EQ(Totals(*form), (std::map<std::string, std::string> {{"合计", "3"}, {"张三", "2"}, {"李四", "1"}}));
    cities->SetTicked("(合计)", true);

    // The cityless visit is a share of its own, not a second "合计", and opens its row.
    ChooseCell(*form, "张三", "次数.合计#次数");
    form->SummaryCellClick();
    TDBGridFrame* frame = form->GroupFrames()[0];
    TClientDataSet* shares = frame->DataSet();
    std::map<std::string, std::string> percent;
    for (shares->first(); !shares->eof(); shares->next())
        percent[shares->field(0).isNull() ? "(empty)" : shares->field(0).asString()] = shares->field(2).asString();
    EXPECT_EQ(percent,
        (std::map<std::string, std::string> {
            {"合计", "100"}, {"(empty)", "33.33"}, {"上海", "33.33"}, {"北'京", "33.33"}}));
    for (shares->first(); !shares->eof() && !shares->field(0).isNull(); shares->next()) { }
    ASSERT_FALSE(shares->eof());
    form->GroupFrameDblClick(frame);
    ASSERT_EQ(form->DetailDataSet()->recordCount(), 1);
    EXPECT_EQ(form->DetailDataSet()->fieldByName("日期").asString().substr(0, 10), "2026-11-03");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SqlCubeFmTest, ValueButtonsNarrowTheSummaryToOneValue)
{
    ConnectionCubeSource source(connection_, User());
    TDataCube cube(&source);
    cube.ViewName = "View_SQLCube_拜访";
    cube.SyncFields(source.ViewColumns(cube.ViewName));
    cube.MainDimension = "业务员";
    cube.ControlFields = {"方式:按值"};
    ReportStore(connection_).Save(cube, "按业务员", true, "admin", "");
    auto form = Open("按业务员");
    ASSERT_EQ(form->ControlFrames().size(), 1u);
    TControlFrame* ways = form->ControlFrames()[0];
    EXPECT_EQ(ways->Key, "方式");
    std::vector<QString> captions;
    for (QPushButton* button : ways->ValueButtons)
        captions.push_back(button->text());
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0], "全部");
    EXPECT_EQ(ways->ChosenValue(), "全部");
    // Each button starts one pixel after the one before; the toolbar's relation button follows.
    EXPECT_EQ(ways->ValueButtons[1]->x(), ways->ValueButtons[0]->geometry().right() + 2);
    EXPECT_EQ(form->btnRelation->x(), ways->geometry().right() + 1 + 15);

    const auto button = [&](const QString& caption) {
        return *std::find_if(
            ways->ValueButtons.begin(), ways->ValueButtons.end(), [&](QPushButton* b) { return b->text() == caption; });
    };
    QTest::mouseClick(button("电话"), Qt::LeftButton);
    EXPECT_TRUE(button("电话")->font().bold());
    EXPECT_FALSE(button("全部")->font().bold());
    EXPECT_EQ(SummaryColumn(form->SummaryDataSet(), "次数"),
        (std::map<std::string, std::string> {{"合计", "3"}, {"张三", "2"}, {"李四", "1"}}));
    QTest::mouseClick(button("全部"), Qt::LeftButton);
    EXPECT_EQ(SummaryColumn(form->SummaryDataSet(), "次数").at("合计"), "6");
}

TEST_F(SqlCubeFmTest, ACellsDoubleClickShowsTheRowsBehindItAndTellsTheGlobalRecordSets)
{
    auto form = Open("拜访统计");
    ChooseCell(*form, "张三", "次数.电话#次数.方式");
    DoubleClickCurrentCell(form->DBGridMain);
    EXPECT_EQ(form->PageControl->currentWidget(), form->tabSheetDetail);
    TClientDataSet* detail = form->DetailDataSet();
    ASSERT_EQ(detail->recordCount(), 1);
    EXPECT_EQ(detail->fieldByName("城市").asString(), "北'京");
    EXPECT_EQ(detail->fieldByName("日期").asString().substr(0, 10), "2026-11-20");
    EXPECT_TRUE(form->RecordView->Text().contains("2026-11-20")) << form->RecordView->Text().toStdString();

    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].Name, "客户编号");
    EXPECT_EQ(filtered[0].Caption, "来自报表");
    EXPECT_EQ(Rows(filtered[0].Command), (std::vector<std::vector<std::string>> {{"1"}}));
    ASSERT_FALSE(located.empty());
    EXPECT_EQ(located.back(), "客户编号=1");

    // The related function opens on the detail rows' keys.
    ASSERT_FALSE(form->btnRelation->isHidden());
    EXPECT_EQ(form->btnRelation->text(), "进入客户");
    QTest::mouseClick(form->btnRelation, Qt::LeftButton);
    EXPECT_EQ(links, std::vector<std::string> {"CustomerCentre?SearchSQL=a.iCustomerNo in (1)"});

    // The dimension column and the total row's dimension open nothing.
    ChooseCell(*form, "合计", "业务员");
    form->SummaryCellDblClick();
    EXPECT_EQ(filtered.size(), 1u);
}

TEST_F(SqlCubeFmTest, ALookColumnIsHiddenAndOpensItsLink)
{
    connection_->ExecSQL("CREATE VIEW View_SQLCube_查看 AS SELECT 'app://Look?ID=' + cast(iNo as varchar(10)) AS 查看, "
                         "vSeller AS 业务员, 1 AS 次数 FROM Rpt_Visit");
    ConnectionCubeSource source(connection_, User());
    TDataCube cube(&source);
    cube.ViewName = "View_SQLCube_查看";
    cube.SyncFields(source.ViewColumns(cube.ViewName));
    cube.MainDimension = "业务员";
    ReportStore(connection_).Save(cube, "带链接", true, "admin", "");
    auto form = Open("带链接");
    ChooseCell(*form, "李四", "次数");
    form->SummaryCellDblClick();
    ASSERT_EQ(form->DetailDataSet()->recordCount(), 2);
    EXPECT_EQ(form->DBGridDetail->Columns()[0]->Width(), 0);
    form->DetailDataSet()->first();
    form->DetailDblClick();
    EXPECT_EQ(links, std::vector<std::string> {"Look?ID=4"});
}

TEST_F(SqlCubeFmTest, DecompositionsShowTheCellsSharesAndOpenTheirRows)
{
    auto form = Open("拜访统计");
    ChooseCell(*form, "张三", "次数.合计#次数");
    form->SummaryCellClick();
    TDBGridFrame* frame = form->findChildren<TDBGridFrame*>()[0];
    TClientDataSet* shares = frame->DataSet();
    std::map<std::string, std::string> percent;
    for (shares->first(); !shares->eof(); shares->next())
        percent[shares->field(0).asString()] = shares->field(2).asString();
    EXPECT_EQ(percent, (std::map<std::string, std::string> {{"合计", "100"}, {"上海", "50"}, {"北'京", "50"}}));

    ASSERT_TRUE(shares->locate("城市", tarvix::dataset::Variant("上海")));
    form->GroupFrameDblClick(frame);
    EXPECT_EQ(form->PageControl->currentWidget(), form->tabSheetDetail);
    ASSERT_EQ(form->DetailDataSet()->recordCount(), 1);
    EXPECT_EQ(form->DetailDataSet()->fieldByName("方式").asString(), "拜访");
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(Rows(filtered[0].Command), (std::vector<std::vector<std::string>> {{"2"}}));

    // Once the summary changes, the shares of the old cell are gone.
    form->findChildren<TListFrame*>()[0]->SetTicked("上海", false);
    EXPECT_FALSE(shares->active());
}

TEST_F(SqlCubeFmTest, ADecompositionStaysWhileItsFilterListIsFocusedOnAValue)
{
    auto form = Open("拜访统计");
    TListFrame* cities = form->FilterFrames()[0];
    TDBGridFrame* frame = form->GroupFrames()[0];
    ASSERT_EQ(frame->Key, "城市");
    ChooseCell(*form, "张三", "次数.合计#次数");
    cities->ListBox->setCurrentRow(2);
    form->SummaryCellClick();
    EXPECT_FALSE(frame->DataSet()->active()) << "left alone";

    cities->ListBox->setCurrentRow(0);
    form->SummaryCellClick();
    ASSERT_TRUE(frame->DataSet()->active());
    const std::string shares = frame->SavedWhere;
    EXPECT_NE(shares.find("张三"), std::string::npos);

    cities->ListBox->setCurrentRow(1);
    ChooseCell(*form, "李四", "次数.合计#次数");
    form->SummaryCellClick();
    EXPECT_EQ(frame->SavedWhere, shares) << "still the shares of the cell chosen before";
    EXPECT_TRUE(frame->DataSet()->active());
}

TEST_F(SqlCubeFmTest, ChartsFollowTheChosenMeasure)
{
    auto form = Open("拜访统计");
    EXPECT_EQ(form->CheckListBoxMeasure->count(), 3); // the total and the two ways
    ChooseCell(*form, "张三", "次数.合计#次数");
    form->SummaryCellClick();
    ASSERT_EQ(form->CheckListBoxMeasure->item(0)->text(), "次数.合计");
    EXPECT_EQ(form->CheckListBoxMeasure->item(0)->checkState(), Qt::Checked);
    ASSERT_EQ(form->DBChart->DataSeries().size(), 1);
    // The counts' axis steps by whole numbers, not by the library's halves.
    const auto vertical = form->DBChart->chart()->axes(Qt::Vertical);
    ASSERT_EQ(vertical.size(), 1);
    auto* counts = qobject_cast<QValueAxis*>(vertical[0]);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(counts->tickInterval(), 1);
    EXPECT_EQ(counts->min(), 0);
    EXPECT_EQ(counts->max(), 2);

    form->RadioButtonPie->setChecked(true);
    const auto series = form->DBChart->DataSeries();
    ASSERT_EQ(series.size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(series[0]);
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2); // the total row is no slice
    EXPECT_TRUE(pie->slices()[0]->label().startsWith("张三"));
    EXPECT_DOUBLE_EQ(pie->slices()[0]->value(), 2);
    EXPECT_FALSE(pie->slices()[0]->isLabelVisible());
    form->CheckBoxMarks->setChecked(true);
    EXPECT_TRUE(qobject_cast<QPieSeries*>(form->DBChart->DataSeries()[0])->slices()[0]->isLabelVisible());
    EXPECT_GT(form->DBChart->chart()->series().size(), 1); // the depth of 3D
    form->CheckBox3D->setChecked(false);
    EXPECT_EQ(form->DBChart->chart()->series().size(), 1);
    form->CheckListBoxMeasure->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(form->DBChart->DataSeries().isEmpty());

    // Another period keeps the chosen column, so its measure stays charted.
    form->CheckListBoxMeasure->item(0)->setCheckState(Qt::Checked);
    TControlFrame* dates = form->findChildren<TControlFrame*>()[0];
    QTest::mouseClick(dates->FPrevious, Qt::LeftButton);
    EXPECT_EQ(form->DBGridMain->GetSelectedField()->fieldName(), "次数.合计#次数");
    ASSERT_EQ(form->CheckListBoxMeasure->item(0)->text(), "次数.合计");
    EXPECT_EQ(form->CheckListBoxMeasure->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->DBChart->DataSeries().size(), 1);
}

// "显示数据" shows every value, the highest too, whatever the kind of chart and its depth: the
// chart drawn offscreen has a value's dark text just above each bar or point.
TEST_F(SqlCubeFmTest, ShownValuesStandAboveEveryBarAndPoint)
{
    auto form = Open("拜访统计");
    form->findChildren<TControlFrame*>()[0]->ChoosePeriod("按年"); // 张三 3, 李四 2
    ChooseCell(*form, "张三", "次数.合计#次数");
    form->SummaryCellClick();
    form->PageControl->setCurrentWidget(form->TabSheet3);
    form->CheckBoxMarks->setChecked(true);
    TCubeChart* view = form->DBChart;
    for (QRadioButton* kind : {form->RadioButtonBar, form->RadioButtonLine})
        for (bool depth : {true, false}) {
            SCOPED_TRACE(kind->text().toStdString() + (depth ? " 3D" : ""));
            kind->setChecked(true);
            form->CheckBox3D->setChecked(depth);
            QCoreApplication::processEvents();
            const QImage image = view->grab().toImage();
            ASSERT_EQ(view->DataSeries().size(), 1);
            QAbstractSeries* series = view->DataSeries()[0];
            const std::pair<int, double> points[] = {{0, 3}, {1, 2}};
            for (const auto& [index, value] : points) {
                const QPoint at = view->mapFromScene(
                    view->chart()->mapToScene(view->chart()->mapToPosition(QPointF(index, value), series)));
                int dark = 0;
                for (int x = at.x() - 15; x <= at.x() + 15; ++x)
                    for (int y = at.y() - 22; y <= at.y() - 3; ++y) {
                        const QColor pixel = image.pixelColor(x, y);
                        dark += pixel.red() < 110 && pixel.green() < 110 && pixel.blue() < 110;
                    }
                EXPECT_GT(dark, 5) << "no value above point " << index;
            }
        }
}

TEST_F(SqlCubeFmTest, WhoMayChangeAReport)
{
    // Without the edit right there is no "操作", and reports still open.
    rights.erase("报表管理.报表编辑");
    login("sales", "sales");
    rights.erase("报表管理.*数据导出");
    auto form = Open("分析\\按方式");
    EXPECT_TRUE(form->BtnOperate->isHidden());
    EXPECT_TRUE(form->DBGridMain->ControlOptions() & coMenuPrintPreview);
    EXPECT_FALSE(form->DBGridDetail->ControlOptions() & coMenuExportToExcel);
    std::vector<std::string> names;
    for (const TReportRow& row : form->Reports())
        names.push_back(row.FileName);
    EXPECT_EQ(names, (std::vector<std::string> {"分析\\按方式", "销售\\客户跟进统计"})); // shared ones only

    form->DeleteReport();
    form->RenameReport();
    form->ShareReport();
    EXPECT_EQ(messages_,
        (std::vector<std::string> {
            "你不具有该报表的删除权限!", "你不具有该报表的修改权限!", "你不具有该报表的修改权限!"}));
    EXPECT_EQ(Rows("select count(*) from Sys_FileBase where vFileName='分析\\按方式'")[0][0], "1");

    // Nor does the tree offer the report menu, so a shared report of admin cannot be taken over.
    EXPECT_FALSE(RightClickTree(*form));

    // Admin deletes any report.
    rights.insert("报表管理.报表编辑");
    login("admin", "admin");
    rights.insert("报表管理.*数据导出");
    auto admin = Open("分析\\按方式");
    EXPECT_FALSE(admin->BtnOperate->isHidden());
    EXPECT_TRUE(RightClickTree(*admin));
    EXPECT_TRUE(admin->DBGridMain->ControlOptions() & coMenuExportToExcel);
    EXPECT_TRUE(admin->DBGridDetail->ControlOptions() & coMenuExportToExcel);
    messages_.clear();
    admin->DeleteReport();
    EXPECT_EQ(messages_, std::vector<std::string> {"您确认要删除该报表吗？"});
    EXPECT_EQ(Rows("select count(*) from Sys_FileBase where vFileName='分析\\按方式'")[0][0], "0");
    EXPECT_FALSE(admin->SelectReport("分析\\按方式"));
}

// "修改" and "删除" act on the selected report and leave the open one as it was loaded; the
// selection outlives the refilled tree while its report does.
TEST_F(SqlCubeFmTest, TheMenuActsOnTheSelectedReportAfterTheTreeIsRefilled)
{
    auto form = Open("拜访统计");
    form->EditReport();
    EXPECT_EQ(links, std::vector<std::string> {"EditCube?Action=Edit&CubeName=拜访统计.rpt"});
    ASSERT_NE(form->TreeViewReports->currentItem(), nullptr);
    EXPECT_EQ(form->TreeViewReports->currentItem()->text(0), "拜访统计");

    form->DeleteReport();
    EXPECT_EQ(Rows("select count(*) from Sys_FileBase where vFileName='拜访统计'")[0][0], "0");
    EXPECT_EQ(form->CurrentReport(), "");
    EXPECT_EQ(form->TreeViewReports->currentItem(), nullptr);
    links.clear();
    messages_.clear();
    form->EditReport();
    form->DeleteReport();
    EXPECT_TRUE(links.empty());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(form->LblNodename->text(), "拜访统计");
    EXPECT_TRUE(form->SummaryDataSet()->active());
}

TEST_F(SqlCubeFmTest, RenameRefusesATakenNameAndKeepsTheExtension)
{
    auto form = Open("拜访统计");
    // The answers to the name box in turn; past them the box is cancelled.
    std::vector<std::string> answers;
    std::vector<std::string> offered;
    SetMessageDialogHook([&](const TMessageDialogRequest& r) {
        messages_.push_back(r.Msg);
        if (!r.Input)
            return mrOk;
        EXPECT_EQ(r.Caption, "修改报表名称");
        offered.push_back(*r.Value);
        if (answers.empty())
            return mrCancel;
        *r.Value = answers.front();
        answers.erase(answers.begin());
        return mrOk;
    });
    // A taken name, then one the store refuses: each is offered again as typed, and cancelling
    // leaves the report as it was.
    // A name ending in "\\" would show in the tree as a nameless entry no one could open or rename.
    answers = {"分析\\按方式", "月报/拜访", "月报\\"};
    form->RenameReport();
    EXPECT_EQ(offered, (std::vector<std::string> {"拜访统计", "分析\\按方式", "月报/拜访", "月报\\"}));
    EXPECT_EQ(messages_,
        (std::vector<std::string> {"报表名称", "报表名称重复，请重新输入", "报表名称", "报表名称不能包含“/”、“&”或“,”",
            "报表名称", "报表名称的各级名称不能为空", "报表名称"}));
    EXPECT_EQ(Rows("select count(*) from Sys_FileBase where vFileName in ('拜访统计', '分析\\按方式')")[0][0], "2");

    // Put right at the second asking, the name is taken without typing it all again.
    offered.clear();
    answers = {"分析\\按方式", "  月报\\拜访  "};
    form->RenameReport();
    EXPECT_EQ(offered, (std::vector<std::string> {"拜访统计", "分析\\按方式"}));
    EXPECT_EQ(Rows("select vExt from Sys_FileBase where vFileName='月报\\拜访'"),
        (std::vector<std::vector<std::string>> {{".rpt"}}));
    EXPECT_EQ(form->CurrentReport(), "月报\\拜访");
    EXPECT_EQ(form->TreeViewReports->topLevelItemCount(), 3);
    EXPECT_EQ(form->LblNodename->text(), "月报\\拜访"); // the open report's heading follows

    // Renaming a report that is not the open one leaves the heading alone.
    ASSERT_TRUE(form->SelectReport("分析\\按方式"));
    answers = {"分析\\方式"};
    form->RenameReport();
    EXPECT_EQ(form->LblNodename->text(), "月报\\拜访");
}

TEST_F(SqlCubeFmTest, ALinkOpensTheNamedReportAndTheRelationWaitsForDetailRows)
{
    TSQLCubeFm form;
    bool handled = true;
    form.ApplinkInit(nullptr, "ReportName= 拜访统计 ", handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(form.LblNodename->text(), "拜访统计");
    EXPECT_EQ(Totals(form).at("合计"), "3");
    form.RelationClick(); // no detail opened yet
    EXPECT_TRUE(links.empty());

    form.ApplinkInit(nullptr, "ReportName=没有", handled);
    EXPECT_EQ(form.LblNodename->text(), "拜访统计");
}

TEST_F(SqlCubeFmTest, PanelSizesAreRememberedWhenTheCentreCloses)
{
    {
        auto form = Open("拜访统计");
        EXPECT_EQ(form->RzSizePanelLeft->Extent(), TSQLCubeFm::kDefaultLeft);
        form->RzSizePanelGroup->Toggle(); // folded: its size is remembered
        EXPECT_TRUE(form->RzSizePanelGroup->Collapsed());
        form->RzSizePanelFilter->SetExtent(120);
        form->RzSizePanelLeft->SetExtent(200);
        form->close();
    }
    tarvix::text::IniFile settings(TSQLCubeFm::SettingsFile());
    EXPECT_EQ(settings.readInteger("CONST", "REPORT_RIGHT", 0), TSQLCubeFm::kDefaultRight);
    EXPECT_EQ(settings.readInteger("CONST", "REPORT_BOTTOM", 0), 120);
    EXPECT_EQ(settings.readInteger("CONST", "REPORT_LEFT", 0), 200);

    auto again = Open("拜访统计");
    EXPECT_EQ(again->RzSizePanelLeft->Extent(), 200);
    EXPECT_EQ(again->RzSizePanelFilter->Extent(), 120);
}

// Ctrl+Tab goes back to the window active before from a centre just opened too: the centre
// starts on its tree, so the keys are not left to the main window, which the MDI area ignores.
TEST_F(SqlCubeFmTest, CtrlTabLeavesACentreJustOpened)
{
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1000, 700);
    const TMdiChildHook before = SetMdiChildHook(MdiAreaHook(area));
    auto* other = new QLineEdit;
    other->setWindowTitle("导航");
    ShowMdiChild(other);
    main.show();
    tarvix::test::activateThroughPlatform(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto* centre = new TSQLCubeFm;
    ShowMdiChild(centre);
    QCoreApplication::processEvents();
    ASSERT_EQ(area->activeSubWindow()->widget(), centre);
    EXPECT_EQ(QApplication::focusWidget(), centre->TreeViewReports);

    const auto ctrlTab = [&] {
        QTest::keyClick(main.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyRelease(main.windowHandle(), Qt::Key_Control);
        QCoreApplication::processEvents();
    };
    ctrlTab();
    EXPECT_EQ(area->activeSubWindow()->widget(), other);
    ctrlTab();
    EXPECT_EQ(area->activeSubWindow()->widget(), centre);
    SetMdiChildHook(before);
}
