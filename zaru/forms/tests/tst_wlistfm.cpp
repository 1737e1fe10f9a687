// The generic list window on the demo database: paging, the record links, its app-link keys,
// button rights, the published list and the quick search through the server's translator.

#include "platform/text/datetime.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/tests/tracingconnection.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/forms/search/searchframe.h"
#include "zaru/forms/tests/formsfixture.h"
#include "tests/support/testpaths.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace {

// Drives a list window through its own buttons, edits and link parameters, then checks what the
// user sees, the links it sends and the conditions that reach the server. Open builds the window
// and feeds it a link, and the small readers below look at that window, so open has to run before
// them. Rows are written straight to the database before or between loads, which shows whether a
// figure was fetched again or kept. Some tests put a tracing connection in front of the real one
// to read the page requests.
class ListTest : public FormsTest {
protected:
    // A list window opened by a link with these parameters.
    TTestRecordListFm& open(const std::string& params = "")
    {
        // The new window is complete before the assignment frees the one from an earlier open, so
        // references and pointers taken from that earlier window are dead afterwards.
        window = std::make_unique<TTestRecordListFm>();
        bool handled = false;
        window->ApplinkInit(nullptr, params.c_str(), handled);
        // EXPECT and not ASSERT, because a fatal googletest assertion needs a function returning
        // void and this one returns a reference.
        EXPECT_TRUE(handled);
        return *window;
    }
    std::string label() const { return window->Panel6->LabelCount->text().toStdString(); }
    // Order is first, previous, next, last. On page 1 of 3 that gives false, false, true, true.
    std::vector<bool> navigation() const
    {
        const TPagingBar& bar = *window->Panel6;
        return {
            bar.actFirst->isEnabled(), bar.actPrec->isEnabled(), bar.actNext->isEnabled(), bar.actLast->isEnabled()};
    }
    // Counts the rows of the loaded page, not of the whole list: 45 records show 20 here on page 1
    // and 5 on page 3.
    int rowsShown() const { return window->ListDataset->recordCount(); }
    // Reads the current record of the dataset, so right after a load it gives the topic of the
    // page's first row.
    std::string topic() const { return window->ListDataset->fieldByName("vTopic").asString(); }
    void typePage(const std::string& page)
    {
        window->Panel6->EditPage->setText(QString::fromStdString(page));
        // setText does not raise returnPressed, so the signal is sent by hand as if Enter had been
        // pressed.
        emit window->Panel6->EditPage->returnPressed();
    }
    // Picks a quick-search field and operator by their captions.
    void pick(const char* field, const char* op)
    {
        TQuickSearchBar& bar = *window->Panel2;
        // setCurrentText raises no activated signal, so the change handlers are called directly.
        // The field is handled before the operator is picked, so the operator is chosen from the
        // state the new field leaves behind.
        bar.ComboBoxSearchField->setCurrentText(QString::fromUtf8(field));
        bar.ComboBoxSearchFieldChange();
        bar.ComboBoxOpType->setCurrentText(QString::fromUtf8(op));
        bar.ComboBoxOpTypeChange();
    }
    // Null before the first open and after a reset; the helpers above dereference it without a
    // check.
    std::unique_ptr<TTestRecordListFm> window;
};

// All four paging buttons disabled, as on an empty list.
const std::vector<bool> kNone {false, false, false, false};

TEST_F(ListTest, PagesCountOnceAndNavigationFollowsThePage)
{
    followUps(45);
    open();
    // 45 rows at 20 a page make 20 + 20 + 5, so three pages.
    EXPECT_EQ(label(), "总数:45 / 页数:3");
    EXPECT_EQ(rowsShown(), 20);
    EXPECT_EQ(topic(), "主题1"); // the function's order: iNo ascending
    EXPECT_EQ(navigation(), (std::vector<bool> {false, false, true, true}));
    window->Panel6->actLast->trigger();
    EXPECT_EQ(rowsShown(), 5);
    // Two full pages of 20 come before the last one, so it starts with row 41.
    EXPECT_EQ(topic(), "主题41");
    EXPECT_EQ(window->Panel6->EditPage->text(), "3");
    EXPECT_EQ(navigation(), (std::vector<bool> {true, true, false, false}));

    // Rows added meanwhile show in the count only after the next fresh load.
    exec("insert into Cust_Record (vTopic) values ('新增1'), ('新增2')");
    // Moving between pages keeps the count of the last fresh load, so the label still says 45 with
    // 47 rows in the table.
    window->Panel6->actPrec->trigger();
    EXPECT_EQ(label(), "总数:45 / 页数:3");
    window->Panel6->actNext->trigger();
    // The page itself is fetched again even though the count is not: 47 - 2 * 20 = 7 rows.
    EXPECT_EQ(rowsShown(), 7);
    // A fresh load counts again and goes back to page 1. 47 rows still need three pages.
    window->RefreshData();
    EXPECT_EQ(label(), "总数:47 / 页数:3");
    EXPECT_EQ(window->Paging.PageNo(), 1);

    // 9 lies beyond the three pages and 0 before the first; both lead to page 1. Each round first
    // moves on to page 2, so that the return to page 1 can be seen.
    for (const char* typed : {"9", "0"}) {
        window->Panel6->actNext->trigger();
        typePage(typed);
        EXPECT_EQ(window->Paging.PageNo(), 1) << typed;
        EXPECT_EQ(topic(), "主题1");
        EXPECT_EQ(window->Panel6->EditPage->text(), "1");
    }
    typePage("2");
    EXPECT_EQ(topic(), "主题21");
}

// 刷新 counts again and stays on its page; a page the count no longer reaches gives the last.
TEST_F(ListTest, RefreshCountsAgainOnThePageShown)
{
    followUps(45);
    open();
    window->Panel6->actLast->trigger();
    exec("insert into Cust_Record (vTopic) values ('新增1'), ('新增2')");
    // Unlike RefreshData, the button keeps page 3 while it counts again, and the last page grows
    // from 5 to 47 - 40 = 7 rows.
    window->BtnRefresh->trigger();
    EXPECT_EQ(label(), "总数:47 / 页数:3");
    EXPECT_EQ(window->Paging.PageNo(), 3);
    EXPECT_EQ(window->Panel6->EditPage->text(), "3");
    EXPECT_EQ(rowsShown(), 7);
    EXPECT_EQ(topic(), "主题41");

    // With consecutive keys, the lowest key plus 29 is the key of the 30th row, so 30 rows stay.
    // They fill two pages, page 3 is gone, and the refresh falls back to page 2 with rows 21 to
    // 30.
    exec("delete from Cust_Record where iNo > (select min(iNo) + 29 from Cust_Record)");
    window->BtnRefresh->trigger();
    EXPECT_EQ(label(), "总数:30 / 页数:2");
    EXPECT_EQ(window->Paging.PageNo(), 2);
    EXPECT_EQ(window->Panel6->EditPage->text(), "2");
    EXPECT_EQ(rowsShown(), 10);
    EXPECT_EQ(topic(), "主题21");
    EXPECT_EQ(navigation(), (std::vector<bool> {true, true, false, false}));
}

TEST_F(ListTest, FullPagesAndAnEmptyList)
{
    // An exact multiple of the page size: 40 / 20 gives two full pages and no empty third one.
    followUps(40);
    open();
    EXPECT_EQ(label(), "总数:40 / 页数:2");
    window->Panel6->actNext->trigger();
    EXPECT_EQ(rowsShown(), 20);
    EXPECT_EQ(navigation(), (std::vector<bool> {true, true, false, false}));

    exec("delete from Cust_Record");
    window->RefreshData();
    EXPECT_EQ(label(), "总数:0 / 页数:0");
    EXPECT_EQ(navigation(), kNone);
    // Put in place after the empty load, so its request list starts empty and an entry could only
    // come from the page typed next.
    TracingConnection tracer(connection_);
    TestFormConnection() = &tracer;
    typePage("1");
    EXPECT_TRUE(tracer.pageRequests.empty()); // Enter in the page edit does nothing
    // With no record to stand on, the current key is 0.
    EXPECT_EQ(window->CurrentKey, 0);
}

TEST_F(ListTest, PageSizesFromTheOption)
{
    followUps(45);
    struct Case {
        const char* option;
        std::vector<QString> items;
        const char* label;
    };
    // Entries that are not positive numbers are dropped: "0;x;25" leaves only 25, and 45 rows then
    // take two pages. An empty option falls back to 20, 30, 40 and 50. The first size left is the
    // one in use.
    for (const Case& c : std::vector<Case> {{"15;25", {"15", "25"}, "总数:45 / 页数:3"},
             {"0;x;25", {"25"}, "总数:45 / 页数:2"}, {"", {"20", "30", "40", "50"}, "总数:45 / 页数:3"}}) {
        // The option is written before open, because the new window takes its sizes from it.
        setOption("PageSizeItems", c.option);
        open();
        QComboBox* sizes = window->Panel6->ComboPageSize;
        std::vector<QString> items;
        for (int i = 0; i < sizes->count(); ++i)
            items.push_back(sizes->itemText(i));
        EXPECT_EQ(items, c.items) << c.option;
        EXPECT_EQ(sizes->currentIndex(), 0);
        EXPECT_EQ(label(), c.label) << c.option;
    }
    // Picking a size loads page 1 afresh.
    window->Panel6->actNext->trigger();
    // Index 2 is 40 in the fallback list left by the last case. Sending the signal does not move
    // the combo's own index, so the window has to work from the index passed along. 45 rows at 40
    // a page make two pages.
    emit window->Panel6->ComboPageSize->activated(2);
    EXPECT_EQ(window->Paging.PageSize(), 40);
    EXPECT_EQ(label(), "总数:45 / 页数:2");
    EXPECT_EQ(window->Paging.PageNo(), 1);
}

TEST_F(ListTest, RecordLinksGoToTheEditorOfTheTable)
{
    followUps(3);
    open("ParamField=vSeller&Param=sales");
    // The name under which the window publishes its dataset. It travels in the links so that the
    // editor can find the list it was opened from.
    const std::string list = window->ListDatasetName.toStdString();
    ASSERT_FALSE(list.empty());
    // Taken before the delete below, while the record it belongs to is still the current one.
    const std::string key = std::to_string(window->CurrentKey);
    window->BtnNew->trigger();
    window->BtnEdit->trigger();
    window->BtnDetail->trigger();
    window->BtnDelete->trigger();
    const std::string param = "&ParamField=vSeller&Param=sales";
    // KeyField carries the key value of the current record, and a new record has none. The list's
    // own parameters and its dataset name go along with insert, edit and detail, but not with
    // delete.
    EXPECT_EQ(RecordedLinks(),
        (std::vector<std::string> {
            "app://CustRecord?Action=INSERT" + param + "&ListDataset=" + list,
            "app://CustRecord?Action=EDIT&KeyField=" + key + param + "&ListDataset=" + list,
            "app://CustRecord?KeyField=" + key + param + "&ListDataset=" + list,
            "app://CustRecord?Action=DELETE&KeyField=" + key,
        }));
    // The page after a delete is fetched once the editor is done.
    exec("delete from Cust_Record where iNo = " + key);
    // The row has left the table but still shows, because the reload is only queued. It runs when
    // the events are processed on the next line.
    EXPECT_EQ(rowsShown(), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsShown(), 2);
    EXPECT_EQ(label(), "总数:2 / 页数:1");

    // A double-click on a record opens it; without a receipt link nothing is sent.
    RecordedLinks().clear();
    // The handler is called directly with the grid as its sender, so no window on screen is
    // needed.
    window->KVBDBGridList->OnDblClick(window->KVBDBGridList);
    EXPECT_EQ(RecordedLinks().size(), 1u);
    // With the receipt link empty, neither the four buttons nor the double-click adds to the one
    // link already recorded.
    window->ReceiptLink.clear();
    for (QAction* action : {window->BtnNew, window->BtnEdit, window->BtnDetail, window->BtnDelete})
        action->trigger();
    window->KVBDBGridList->OnDblClick(window->KVBDBGridList);
    EXPECT_EQ(RecordedLinks().size(), 1u);
}

TEST_F(ListTest, LinksWithoutParametersAndOnAnEmptyList)
{
    followUps(0);
    open();
    // Insert needs no current record, so it is the only one of the four that sends a link from an
    // empty list.
    window->BtnNew->trigger();
    window->BtnEdit->trigger(); // nothing to edit, open or delete
    window->BtnDetail->trigger();
    window->BtnDelete->trigger();
    EXPECT_EQ(RecordedLinks(),
        std::vector<std::string> {
            "app://CustRecord?Action=INSERT&ListDataset=" + window->ListDatasetName.toStdString()});
}

TEST_F(ListTest, ThePublishedListLivesAsLongAsTheWindow)
{
    followUps(2);
    open();
    TCRMFunctions* services = TCRMFunctions::GetInstance();
    const QString name = window->ListDatasetName;
    TDataSet* published = nullptr;
    GuardedCheck(services->GetDataset(name, published));
    // The registry hands out the window's own dataset, not a copy, so the pointer is good only
    // while the window keeps it alive.
    EXPECT_EQ(published, window->ListDataset);
    // Closing withdraws the name. The lookup then sets the pointer to null instead of leaving the
    // old value in it.
    window->close();
    GuardedCheck(services->GetDataset(name, published));
    EXPECT_EQ(published, nullptr);

    open();
    const QString again = window->ListDatasetName;
    // Destruction alone must withdraw the name too, or the lookup would return a pointer to a
    // freed dataset.
    window.reset(); // freed without closing
    GuardedCheck(services->GetDataset(again, published));
    EXPECT_EQ(published, nullptr);
}

TEST_F(ListTest, ClickedRowsAloneAreDrawnSelected)
{
    followUps(3);
    open();
    window->show();
    TKVBDBGrid& grid = *window->KVBDBGridList;
    ClickGridRow(grid, 1);
    EXPECT_EQ(HighlightedRows(grid), (std::vector<int> {1}));
    // Ctrl adds row 3 and keeps row 1. Row 2 between them stays out, both in the bookmarks and in
    // what is drawn.
    ClickGridRow(grid, 3, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRows().Count(), 2);
    EXPECT_EQ(HighlightedRows(grid), (std::vector<int> {1, 3}));
}

TEST_F(ListTest, KeyListOfTheSelectedRowsSkipsEmptyKeys)
{
    followUps(3);
    exec("update Cust_Record set iCustomerNo = NULL where vTopic = '主题2'");
    exec("update Cust_Record set iCustomerNo = 7 where vTopic = '主题3'");
    open();
    // Set after the load, so the list of keys is built from iCustomerNo. The second row holds NULL
    // there and the third holds 7.
    window->KeyField = "iCustomerNo";
    TBookmarkList& selected = window->KVBDBGridList->SelectedRows();
    TDataSet& rows = *window->ListDataset;
    for (rows.first(); !rows.eof(); rows.next())
        selected.Select(rows.bookmark(), true);
    // Rewound before the counter is attached, so that only moves made by GetNoList itself would be
    // counted.
    rows.first();
    int scrolls = 0;
    window->ListDataset->afterScroll = [&](TDataSet&) { ++scrolls; };
    // The NULL key is left out together with its comma: "1,7" and not "1,,7".
    EXPECT_EQ(window->GetNoList(), "1,7");
    EXPECT_EQ(rows.fieldByName("vTopic").asString(), "主题1"); // back on the row it was on
    // The walk over the selected rows must not raise afterScroll, or whatever follows the current
    // record would run for every row visited.
    EXPECT_EQ(scrolls, 0);
}

TEST_F(ListTest, ParameterConditionReachesTheServerOnceAfterEveryRefresh)
{
    followUps(4, "sales");
    exec("update Cust_Record set vSeller = 'manager' where vTopic in ('主题1', '主题3')");
    // In place before open, so that the first load is recorded too: one load and three refreshes
    // make four requests.
    TracingConnection tracer(connection_);
    TestFormConnection() = &tracer;
    open("Action=EDIT&ParamField=vSeller&Param=manager");
    EXPECT_EQ(window->windowTitle().toStdString(), "跟进记录_manager");
    for (int i = 0; i < 3; ++i)
        window->RefreshData();
    ASSERT_EQ(tracer.pageRequests.size(), 4u);
    for (const auto& [where, counting] : tracer.pageRequests) {
        // Comparing the whole text shows that the condition is built anew each time; one appended
        // on every refresh would grow from request to request.
        EXPECT_EQ(where, " 1=1  AND vSeller='manager'");
        EXPECT_TRUE(counting);
    }
    EXPECT_EQ(label(), "总数:2 / 页数:1");

    global_.AddProperty("Seller", "manager");
    // The property placeholder is replaced by its value before the parameter is used, so the
    // result equals that of a literal "manager".
    open("ParamField=vSeller&Param=[%Properties.Seller%]");
    EXPECT_EQ(window->ParamValue, "manager");
    EXPECT_EQ(label(), "总数:2 / 页数:1");
}

TEST_F(ListTest, SearchSQLFilterNameAndKeyFieldOfALink)
{
    // Expected counts are asked from the database with the same condition, so they follow the demo
    // data. The assertion below keeps the test from passing on no rows at all.
    const std::int64_t visits = scalar("select count(*) from Cust_Record where vTopic like '%拜访%'").asInteger();
    ASSERT_GT(visits, 0);
    open("SearchSQL=vTopic%20like%20'%25拜访%25'");
    // %20 has become a blank, while %25 stays as it was written in the link.
    EXPECT_EQ(window->SearchWhere, "vTopic like '%25拜访%25'");
    open("SearchSQL=vSeller%20=%20'manager'");
    EXPECT_EQ(label(),
        "总数:" + std::to_string(scalar("select count(*) from Cust_Record where vSeller = 'manager'").asInteger())
            + " / 页数:1");

    // The doubled backslash is one character in the link. The name leads to a stored condition,
    // which then stands in SearchWhere.
    open("FilterName=常用查询\\上门拜访");
    EXPECT_EQ(window->SearchWhere, "vTopic like '%拜访%'");
    EXPECT_EQ(label(), "总数:" + std::to_string(visits) + " / 页数:1");

    const std::int64_t third = scalar("select iNo from Cust_Record order by iNo limit 1 offset 2").asInteger();
    // The key in the link decides the starting record: the list stands on the third row instead of
    // the first.
    open("KeyField=" + std::to_string(third));
    EXPECT_EQ(window->ListDataset->fieldByName("iNo").asLargeInt(), third);
    EXPECT_EQ(window->CurrentKey, third);
}

TEST_F(ListTest, ButtonsFollowTheActionWordsGranted)
{
    // Cleared first, so that the single row inserted below is the only grant for this list.
    exec("delete from Sys_ActionRight where vFunctionName = '业务.跟进记录列表'"); // the demo's grants
    exec("insert into Sys_ActionRight (vFunctionName, vGroupID, vActions) values "
         "('业务.跟进记录列表', 'B1', '[Insert][EditPrice]')");
    open();
    EXPECT_EQ(window->UserActionWords, "[Insert][EditPrice]");
    EXPECT_TRUE(window->BtnNew->isVisible());
    // [EditPrice] must not count as [Edit]: the action words are matched whole.
    EXPECT_FALSE(window->BtnEdit->isVisible());
    EXPECT_FALSE(window->BtnDelete->isVisible());
    EXPECT_TRUE(window->BtnDetail->isVisible()); // no action word: always there
    EXPECT_TRUE(window->BtnExit->isVisible());
}

TEST_F(ListTest, QuickSearchByDatesThroughTheTranslator)
{
    exec("delete from Cust_Record");
    const TDateTime now = tarvix::text::now();
    // Gives the two last rows dates measured from the present moment, for the search over recent
    // days further down.
    auto day = [](TDateTime value) { return tarvix::text::formatDateTime(value); };
    exec("insert into Cust_Record (vTopic, dDate) values ('三月一日', '2026-03-01 00:00:00'), "
         "('三月十日晚', '2026-03-10 23:30:00'), ('三月十一日', '2026-03-11 00:00:00'), "
         "('二月底', '2026-02-28 23:59:59'), ('三天前', '"
        + day(now - 3) + "'), ('十天前', '" + day(now - 10) + "')");
    open();
    pick("日期", "时间段");
    window->Panel2->DatePickerStart()->setDate(QDate(2026, 3, 1));
    window->Panel2->DatePickerEnd()->setDate(QDate(2026, 3, 10));
    window->Panel2->SpeedButtonSearch->click();
    // The end day is stretched to its last second. 23:30 on 10 March is therefore found, while
    // midnight on 11 March and the last second of February fall outside.
    EXPECT_EQ(window->SearchWhere, "dDate between '2026-03-01' and '2026-03-10 23:59:59'");
    std::vector<std::string> found;
    for (window->ListDataset->first(); !window->ListDataset->eof(); window->ListDataset->next())
        found.push_back(topic());
    EXPECT_EQ(found, (std::vector<std::string> {"三月一日", "三月十日晚"}));

    pick("日期", "最近N天");
    QTest::keyClicks(window->Panel2->EditValueNumber, "7");
    // Enter in the number edit starts the search just as the button does. With 7 days the row from
    // three days ago is found and the one from ten days ago is not.
    QTest::keyClick(window->Panel2->EditValueNumber, Qt::Key_Return);
    EXPECT_EQ(label(), "总数:1 / 页数:1");
    EXPECT_EQ(topic(), "三天前");
}

// The pick list and the date controls are made when first shown or asked for: hidden until their
// kind shows, then after the operator and before the search button, on screen and for the keyboard.
TEST_F(ListTest, ValueControlsMadeLateTakeTheirPlaceInTheBar)
{
    followUps(1);
    open();
    window->resize(1000, 600);
    // Visibility, positions and keyboard focus are checked below, and these need a window that is
    // on screen and has a size.
    window->show();
    TQuickSearchBar& bar = *window->Panel2;
    // Looked up by object name, because the accessor would create the control that is meant to be
    // absent.
    EXPECT_EQ(bar.findChild<QDateEdit*>("DatePickerStart"), nullptr);
    EXPECT_EQ(bar.findChild<QComboBox*>("ComboValueString"), nullptr);
    QDateTimeEdit* end = bar.DatePickerEnd();
    // Qt shows a widget added to a visible layout by a queued call, so the queue is emptied before
    // checking that the control stayed hidden.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(end->isHidden()); // asked for, not shown

    auto placed = [&](QWidget* control) {
        // Forces a pending layout to run now; otherwise the positions compared below could be
        // those from before the control appeared.
        bar.layout()->activate();
        return control->isVisible() && control->x() > bar.ComboBoxOpType->geometry().right()
            && control->geometry().right() < bar.SpeedButtonSearch->x();
    };
    // A date editor takes Tab itself, from one part of its date to the next.
    auto tabFrom = [&](QWidget* from, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        from->setFocus();
        // The key goes to whichever widget really has the focus, since a compound control may pass
        // it on to an inner edit.
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, modifiers);
        return window->focusWidget();
    };
    // Accepts the control itself or a child of it, as a date editor or an editable combo may keep
    // the focus in its line edit.
    auto holds = [](QWidget* control, QWidget* focus) { return control == focus || control->isAncestorOf(focus); };

    pick("日期", "时间段");
    EXPECT_TRUE(placed(bar.DatePickerStart()));
    EXPECT_TRUE(placed(bar.LabelDate()));
    EXPECT_TRUE(placed(end));
    EXPECT_TRUE(holds(bar.DatePickerStart(), tabFrom(bar.ComboBoxOpType)));
    // Going backwards from the search button must reach the end date first. With the check above,
    // both ends of the tab order are covered.
    EXPECT_TRUE(holds(end, tabFrom(bar.SpeedButtonSearch, Qt::ShiftModifier)));

    pick("主题", "完全等于");
    QComboBox* topics = bar.ComboValueString();
    EXPECT_TRUE(placed(topics));
    // Changing to a field with a pick list hides the date controls again; they are kept, not
    // destroyed.
    EXPECT_TRUE(bar.DatePickerStart()->isHidden());
    EXPECT_TRUE(holds(topics, tabFrom(bar.ComboBoxOpType)));
    // Tab goes straight from the pick list to the button, so the hidden date controls do not stop
    // the focus on its way.
    EXPECT_EQ(tabFrom(topics), bar.SpeedButtonSearch);
}

TEST_F(ListTest, QuickSearchTextsNumbersAndPickLists)
{
    followUps(3);
    // Two quotes inside an SQL string stand for one, so the topic stored is O'Brien.
    exec("update Cust_Record set vTopic = 'O''Brien' where vTopic = '主题2'");
    exec("update Cust_Record set vType = '供应商' where vTopic = '主题3'");
    TracingConnection tracer(connection_);
    TestFormConnection() = &tracer;
    open();
    // "主题" offers the topics of its field rule and takes a typed one, quote and all.
    pick("主题", "完全等于");
    QComboBox* topics = window->Panel2->ComboValueString();
    ASSERT_FALSE(topics->isHidden());
    EXPECT_EQ(topics->itemText(0), "电话沟通");
    QTest::keyClicks(topics->lineEdit(), "O'Brien");
    QTest::keyClick(topics->lineEdit(), Qt::Key_Return);
    // The typed quote is doubled again on its way into the condition, so it stays part of the
    // value and matches the one row.
    EXPECT_EQ(tracer.pageRequests.back().first, "vTopic= 'O''Brien'");
    EXPECT_EQ(label(), "总数:1 / 页数:1");

    pick("单位名称", "模糊查询");
    window->Panel2->EditValueString->clear();
    window->Panel2->SpeedButtonSearch->click(); // an empty value: every row
    EXPECT_EQ(tracer.pageRequests.back().first, " 1=1 ");

    // Letters typed into the number edit are dropped; a pasted number that is none stops the search.
    pick("编号", "等于");
    QTest::keyClicks(window->Panel2->EditValueNumber, "1x.5");
    EXPECT_EQ(window->Panel2->EditValueNumber->text(), "1.5");
    // setText passes by the filtering of single keys, as pasting does, so the text must be checked
    // again when the search starts.
    window->Panel2->EditValueNumber->setText("1.2.3");
    const std::size_t sent = tracer.pageRequests.size();
    window->Panel2->SpeedButtonSearch->click();
    // No further request was sent: the search stopped at the message, before it reached the
    // server.
    EXPECT_EQ(tracer.pageRequests.size(), sent);
    EXPECT_EQ(messages_.back(), "错误提示:'1.2.3'不是有效的数值");

    // "类型" is checked as a choice list: its two values, and the one picked is kept per field.
    pick("类型", "完全等于");
    QComboBox* values = window->Panel2->ComboValueString();
    ASSERT_FALSE(values->isHidden());
    ASSERT_EQ(values->count(), 2);
    EXPECT_EQ(values->itemText(1), "供应商");
    values->setCurrentIndex(1);
    // setCurrentIndex does not raise activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. This is the step after which the model holds the value for
    // vType.
    emit values->activated(1);
    EXPECT_EQ(window->Panel2->Model().GetComboValue("vType"), "供应商");
    window->Panel2->SpeedButtonSearch->click();
    EXPECT_EQ(tracer.pageRequests.back().first, "vType= '供应商'");
    EXPECT_EQ(topic(), "主题3");

    // "记录人" offers the users.
    pick("记录人", "完全等于");
    std::vector<std::string> users;
    // The same combo box serves every pick-list field and is filled anew for each, so the pointer
    // taken for "类型" now lists the users.
    for (int i = 0; i < values->count(); ++i)
        users.push_back(values->itemText(i).toStdString());
    EXPECT_EQ(users, (std::vector<std::string> {"admin", "manager", "sales"}));
}

TEST_F(ListTest, TheBarOffersTheVisibleFieldsWithTheLinkSearchKindFirst)
{
    followUps(1);
    std::filesystem::create_directories(scratch_.path / "Images");
    // The copy differs from the staged file in the case of its name and folder, and it is in place
    // before the window is opened.
    std::filesystem::copy_file(std::filesystem::path(TARVIX_STAGE_DIR) / "tarvix/images/Smartsearch.png",
        scratch_.path / "Images" / "smartsearch.png");
    open("SearchKind=主题");
    window->show(); // the picture is found whatever the letter case of its path
    // An image that failed to load would leave an empty pixmap, so the size shows that the file
    // was found and read.
    EXPECT_EQ(window->ImgSmart->pixmap().size(), QSize(160, 24));
    QComboBox* fields = window->Panel2->ComboBoxSearchField;
    EXPECT_EQ(fields->currentText(), "主题");
    EXPECT_EQ(fields->findText("共享"), -1); // hidden by the dictionary
    EXPECT_EQ(fields->findText("-"), -1); // no detail table
    EXPECT_GE(fields->findText("单位名称"), 0);
    EXPECT_FALSE(window->Panel2->ComboValueString()->isHidden()); // the topics to pick
    EXPECT_EQ(window->PageControl1, nullptr); // no detail table
}

// A list with a detail table shows the detail rows of its current record below the grid, and
// follows the record; a list without one has no detail pane.
TEST_F(ListTest, TheDetailPaneFollowsTheCurrentRecord)
{
    class TDetailListFm : public TTestRecordListFm {
    public:
        void InitData() override
        {
            // The base runs first, so nothing it sets can overwrite the two detail settings made
            // after it.
            TTestRecordListFm::InitData();
            DetailTable = "T_RecordNote";
            DetailLinkField = "iRecordNo";
        }
    };
    followUps(2);
    exec("create table T_RecordNote (iRowNo int primary key, iRecordNo int, vNote varchar(20))");
    const std::int64_t first = scalar("select min(iNo) from Cust_Record").asInteger();
    const std::int64_t second = scalar("select max(iNo) from Cust_Record").asInteger();
    // One note for the first record and two for the second, so the notes shown tell which record
    // the pane belongs to.
    exec("insert into T_RecordNote (iRowNo, iRecordNo, vNote) values (1, " + std::to_string(first) + ", '第一条的'), (2, "
        + std::to_string(second) + ", '第二条的'), (3, " + std::to_string(second) + ", '第二条的又一')");

    open();
    EXPECT_EQ(window->PageControl1, nullptr);

    TDetailListFm detail;
    detail.resize(1000, 600);
    detail.show(); // made before the window knows its function, as from the menu
    bool handled = false;
    detail.ApplinkInit(nullptr, "", handled);
    ASSERT_NE(detail.PageControl1, nullptr);
    EXPECT_TRUE(detail.PageControl1->isVisible());
    EXPECT_EQ(detail.PageControl1->tabText(0), "明细记录");
    // Walks the pane's own dataset from its start. This moves the detail cursor only and leaves
    // the current record of the list alone.
    auto notes = [&] {
        std::vector<std::string> found;
        TClientDataSet* rows = detail.KVBDBGridDetail->GetDataSource()->dataSet();
        for (rows->first(); !rows->eof(); rows->next())
            found.push_back(rows->fieldByName("vNote").asString());
        return found;
    };
    auto current = [&] { return detail.ListDataset->fieldByName("iNo").asInteger(); };
    // The expected notes are chosen by the key the list stands on, so the check holds whichever of
    // the two records comes first.
    auto notesOf = [&](std::int64_t key) {
        return key == first ? std::vector<std::string> {"第一条的"} : std::vector<std::string> {"第二条的", "第二条的又一"};
    };
    EXPECT_EQ(notes(), notesOf(current()));
    // Moving the list is all that is done; the pane has to load the other record's notes by
    // itself.
    detail.ListDataset->next();
    EXPECT_EQ(notes(), notesOf(current()));
}

TEST_F(ListTest, OpenedFromTheMenuInTheMainWindowItStartsOnItsFirstRecord)
{
    followUps(30);
    QMdiArea area;
    area.resize(1300, 800);
    area.show();
    SetMdiChildHook(MdiAreaHook(&area));
    // Grants every function, so that the call below does not depend on the rights stored in the
    // database.
    TCRMFunctions::SetCheckRightsFunc([](const std::string&) { return true; });
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    // The registry is one shared instance that outlives the test, so the name may already be there
    // when the test runs again in the same process.
    if (!registry->QueryFunction("测试.列表"))
        registry->RegisterDLLMDIForm("测试.列表", &TTestRecordListFm::staticMetaObject, nullptr);
    ASSERT_TRUE(registry->CallFunction("测试.列表"));
    QCoreApplication::processEvents();
    auto* list = qobject_cast<TWListFm*>(area.activeSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    // recNo counts from 1 and ActiveRecord from 0, so 1 and 0 mean the same first row in the
    // dataset and in the grid.
    EXPECT_EQ(list->ListDataset->recNo(), 1);
    EXPECT_EQ(list->KVBDBGridList->DataLink().ActiveRecord(), 0);
    EXPECT_EQ(list->CurrentKey, list->ListDataset->fieldByName("iNo").asInteger());
    // The hook was made with the address of the local area, so it must be gone before that area is
    // destroyed at the end of the test.
    SetMdiChildHook({});
    TCRMFunctions::SetCheckRightsFunc({});
}

} // namespace
