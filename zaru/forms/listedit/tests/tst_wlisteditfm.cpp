// The list window with an editor panel over a table of the test's own on the test server: an
// empty table, rows into the panel, saving new and changed rows, deleting, button rights and the
// quick search.

#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/tests/tracingconnection.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/listedit/wlisteditfm.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/forms/tests/formsfixture.h"
#include "platform/desktop/doubleclicks.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

class TTestRuleFm : public TWListEditFm {
    Q_OBJECT
public:
    explicit TTestRuleFm(IConnection* Connection)
        : FConnection(Connection)
    {
        EditName = new TFieldEdit(TabSheetBase);
        EditName->setObjectName("EditName");
        EditName->setGeometry(80, 10, 200, 24);
        SetTextHint(EditName, "vName");
        ComboKind = new TFieldComboBox(TabSheetBase);
        ComboKind->setObjectName("ComboKind");
        ComboKind->setGeometry(80, 40, 200, 24);
        ComboKind->addItems({"甲类", "乙类", ""});
        SetTextHint(ComboKind, "vKind");
        CheckUse = new TFieldCheckBox("启用", TabSheetBase);
        CheckUse->setGeometry(80, 70, 200, 24);
        SetHint(CheckUse, "bUse");
        PageControlMaster->setFixedHeight(140);
    }
    IConnection* GetFormConnection() override { return FConnection; }
    IServicesInterface* GetFormServices() override { return TCRMFunctions::GetInstance(); }
    void InitTBField() override
    {
        FunctionName = "测试.规则";
        TWListEditFm::InitTBField();
    }

    TFieldEdit* EditName;
    TFieldComboBox* ComboKind;
    TFieldCheckBox* CheckUse;

private:
    IConnection* FConnection;
};

class ListEditTest : public FormsTest {
protected:
    ListEditTest()
        : FormsTest("admin")
        , tracing_(connection_)
    {
        exec("create table T_Rule (iNo integer primary key autoincrement, vName varchar(50) not null, "
             "vKind varchar(20), bUse bit not null default 0); "
             "insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vOrderField, vOrderType) values "
             "('测试.规则', 'T_Rule', 'iNo', 'iNo', ' ASC')");
    }
    TTestRuleFm& open()
    {
        window = std::make_unique<TTestRuleFm>(&tracing_);
        bool handled = false;
        window->ApplinkInit(nullptr, "这段文字不读", handled);
        EXPECT_TRUE(handled);
        return *window;
    }
    void rules(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            exec(std::string("insert into T_Rule (vName, vKind) values ('") + name + "', '甲类')");
    }
    // Edit, delete, copy, save, cancel.
    std::vector<bool> buttons() const
    {
        return {window->BtnEdit->isEnabled(), window->BtnDelete->isEnabled(), window->BtnCopy->isEnabled(),
            window->BtnSave->isEnabled(), window->BtnCancel->isEnabled()};
    }
    std::int64_t count(const std::string& where = "1=1")
    {
        return scalar("select count(*) from T_Rule where " + where).asInteger();
    }

    // The window on the screen, with the double-click filter the client installs; input reaches
    // it through the window system.
    TTestRuleFm& show()
    {
        static const bool filtered = [] {
            tarvix::desktop::KeepDoubleClicksOnOneWidget(*qApp);
            return true;
        }();
        (void)filtered;
        TTestRuleFm& w = open();
        w.resize(900, 640);
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    void clickRow(int row)
    {
        TKVBDBGrid& grid = *window->KVBDBGrid;
        const QPoint at = grid.viewport()->mapTo(window.get(), grid.CellRect(grid.IndicatorOffset() + 1, row).center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    }
    void click(QWidget* widget) { tarvix::test::clickThroughWindow(widget); }
    void click(QAction* tool) { click(window->W7ToolBar1->widgetForAction(tool)); }
    // Clicks into the edit and types at its end.
    void type(QWidget* edit, const char* text)
    {
        click(edit);
        tarvix::test::keyThroughWindow(edit, Qt::Key_End);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window->windowHandle(), *c);
    }
    std::string stored(int key)
    {
        return scalar("select vName from T_Rule where iNo = " + std::to_string(key)).asText();
    }
    static constexpr const char* kAsked = "Tarvix提示:数据尚未保存，是否保存？";

    TracingConnection tracing_;
    std::unique_ptr<TTestRuleFm> window;
};

TEST_F(ListEditTest, AnEmptyTableOpensForANewRow)
{
    TTestRuleFm& w = open();
    EXPECT_EQ(w.EditState, TWListEditFm::esInsert);
    EXPECT_EQ(w.EditName->text(), "");
    EXPECT_EQ(buttons(), std::vector<bool>({false, false, false, true, true}));
    EXPECT_EQ(w.Panel6->LabelCount->text(), "总数:0 / 页数:0");
    EXPECT_EQ(w.windowTitle(), "列表编辑");
}

TEST_F(ListEditTest, RowsComeIntoThePanel)
{
    rules({"甲", "乙"});
    TTestRuleFm& w = open();
    // The first row of the page is in the panel, ready to change.
    EXPECT_EQ(w.EditState, TWListEditFm::esEdit);
    EXPECT_EQ(w.EditName->text(), "甲");
    EXPECT_EQ(w.ComboKind->currentText(), "甲类");
    w.ListDataset->next();
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_EQ(w.CurrentKey, 2);
    EXPECT_EQ(buttons(), std::vector<bool>({false, true, true, true, true}));

    // Cancelling shows the selected row, which takes no input until it is chosen again.
    w.EditName->setText("改");
    w.BtnCancel->trigger();
    EXPECT_EQ(w.EditState, TWListEditFm::esBrowse);
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_FALSE(w.EditName->isEnabled());
    EXPECT_EQ(buttons(), std::vector<bool>({true, true, true, false, false}));
    // A click on a cell reads the current row again.
    w.KVBDBGrid->OnCellClick(nullptr);
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_EQ(w.EditState, TWListEditFm::esEdit);
    EXPECT_TRUE(w.EditName->isEnabled());
}

// New, save, edit, save: one new record, with the edited values.
TEST_F(ListEditTest, ANewRowSavedAndChangedIsOneRecord)
{
    rules({"甲"});
    TTestRuleFm& w = open();
    w.BtnNew->trigger();
    EXPECT_EQ(w.EditName->text(), "");
    w.EditName->setText("丙");
    w.BtnSave->trigger();
    EXPECT_EQ(w.EditState, TWListEditFm::esBrowse);
    const std::int64_t key = scalar("select max(iNo) from T_Rule").asInteger();
    EXPECT_EQ(w.CurrentKey, key);
    EXPECT_EQ(w.ListDataset->fieldByName("iNo").asInteger(), key);
    EXPECT_EQ(w.ListDataset->recordCount(), 2);
    EXPECT_EQ(w.Panel6->LabelCount->text(), "总数:2 / 页数:1");

    w.BtnEdit->trigger();
    EXPECT_EQ(w.EditState, TWListEditFm::esEdit);
    w.EditName->setText("丁");
    w.CheckUse->setChecked(true);
    w.BtnSave->trigger();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("vName = '丁' and bUse = 1 and iNo = " + std::to_string(key)), 1);
    EXPECT_EQ(w.ListDataset->recordCount(), 2);

    // Copy keeps the values and saves them as another record.
    w.BtnCopy->trigger();
    EXPECT_EQ(w.EditName->text(), "丁");
    w.EditName->setText("戊");
    w.BtnSave->trigger();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("vName = '丁'"), 1);
    EXPECT_EQ(w.Panel6->LabelCount->text(), "总数:3 / 页数:1");
}

// A change given up shows the row as stored; 修改 then starts from the row, so saving stores the
// row as it was. A new row given up shows the row selected before it.
TEST_F(ListEditTest, ACancelledChangeIsNotSavedLater)
{
    rules({"甲", "乙"});
    TTestRuleFm& w = open();
    w.ListDataset->next();
    w.BtnNew->trigger();
    w.EditName->setText("新");
    w.BtnCancel->trigger();
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_EQ(w.CurrentKey, 2);
    EXPECT_EQ(buttons(), std::vector<bool>({true, true, true, false, false}));

    w.KVBDBGrid->OnCellClick(nullptr);
    w.EditName->setText("改");
    w.BtnCancel->trigger();
    EXPECT_EQ(w.EditName->text(), "乙");
    w.BtnEdit->trigger();
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_EQ(w.ComboKind->currentText(), "甲类");
    w.BtnSave->trigger();
    EXPECT_EQ(count("vName = '乙' and vKind = '甲类'"), 1);
    EXPECT_EQ(count("vName = '改' or vName = '新' or vName = ''"), 0);
    EXPECT_TRUE(messages_.empty());
}

// The server refuses a row without a name; nothing is left behind, and the good save stores one.
TEST_F(ListEditTest, AFailedSaveLeavesNoRowBehind)
{
    rules({"甲"});
    TTestRuleFm& w = open();
    w.BtnNew->trigger();
    w.ComboKind->setCurrentText("乙类");
    w.BtnSave->trigger();
    EXPECT_EQ(messages_, std::vector<std::string>({"保存时出现异常！"}));
    EXPECT_EQ(w.EditState, TWListEditFm::esInsert);
    EXPECT_EQ(w.ListDataset->recordCount(), 1);
    EXPECT_EQ(w.ComboKind->currentText(), "乙类");
    w.EditName->setText("己");
    w.BtnSave->trigger();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(w.ListDataset->recordCount(), 2);
}

TEST_F(ListEditTest, DeletingAsksThenReadsThePageAgain)
{
    rules({"甲", "乙"});
    TTestRuleFm& w = open();
    w.ListDataset->next();
    answers = {mrCancel};
    w.BtnDelete->trigger();
    EXPECT_EQ(messages_, std::vector<std::string>({"Tarvix提示:确定删除?"}));
    EXPECT_EQ(count(), 2);

    tracing_.deleteAnswer = 0;
    w.BtnDelete->trigger();
    EXPECT_EQ(messages_.back(), "删除时出现异常！");
    EXPECT_EQ(count(), 2);

    tracing_.deleteAnswer.reset();
    w.BtnDelete->trigger();
    EXPECT_EQ(count("vName = '乙'"), 0);
    EXPECT_EQ(w.ListDataset->recordCount(), 1);
    EXPECT_EQ(w.Panel6->LabelCount->text(), "总数:1 / 页数:1");
    EXPECT_EQ(w.EditName->text(), "甲");
}

TEST_F(ListEditTest, ButtonRightsAndTheQuickSearch)
{
    rules({"甲一", "乙二", "甲三"});
    exec("update Sys_Functions set bActionRight = 1 where vFunctionName = '测试.规则'; "
         "insert into Sys_ActionRight (vFunctionName, vGroupID, vActions) values ('测试.规则', 'A0', "
         "'[Insert][Edit]')");
    TTestRuleFm& w = open();
    for (QAction* hidden : {w.BtnDelete, w.BtnCopy})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QAction* shown : {w.BtnNew, w.BtnEdit, w.BtnSave, w.BtnCancel, w.BtnExit})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();

    TQuickSearchBar& bar = *w.Panel2;
    bar.ComboBoxSearchField->setCurrentText("名称");
    bar.ComboBoxSearchFieldChange();
    bar.ComboBoxOpType->setCurrentText("模糊查询");
    bar.ComboBoxOpTypeChange();
    bar.EditValueString->setText("甲");
    bar.SpeedButtonSearch->click();
    EXPECT_EQ(w.ListDataset->recordCount(), 2);
    EXPECT_EQ(w.Panel6->LabelCount->text(), "总数:2 / 页数:1");
    EXPECT_EQ(w.EditName->text(), "甲一");
}

// The change typed on row 1 and a click on row 3: Cancel stays on row 1 with the change, No shows
// row 3 and stores nothing, Yes stores the change and shows row 3. A click on the row the panel
// stands on asks nothing and keeps the change.
TEST_F(ListEditTest, ATypedChangeIsStoredDroppedOrKeptAsAnswered)
{
    rules({"提交申请", "部门审批", "财务审核"});
    TTestRuleFm& w = show();
    ASSERT_EQ(w.CurrentKey, 1);
    // Opened on a row, the window is in its edit state: save and cancel lit, edit grey.
    EXPECT_EQ(buttons(), std::vector<bool>({false, true, true, true, true}));

    type(w.EditName, "X");
    EXPECT_EQ(w.EditName->text(), "提交申请X");
    clickRow(1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(w.EditName->text(), "提交申请X");

    answers = {mrCancel};
    clickRow(3);
    EXPECT_EQ(messages_, std::vector<std::string>({kAsked}));
    EXPECT_EQ(w.CurrentKey, 1);
    EXPECT_EQ(w.ListDataset->recNo(), 1);
    EXPECT_EQ(w.KVBDBGrid->Row(), 1);
    EXPECT_EQ(w.EditName->text(), "提交申请X");
    EXPECT_EQ(stored(1), "提交申请");

    answers = {mrNo};
    clickRow(3);
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(w.CurrentKey, 3);
    EXPECT_EQ(w.EditName->text(), "财务审核");
    EXPECT_EQ(stored(1), "提交申请");

    clickRow(1);
    EXPECT_EQ(messages_.size(), 2u) << "nothing typed, nothing asked";
    type(w.EditName, "X");
    answers = {mrYes};
    clickRow(3);
    EXPECT_EQ(messages_.size(), 3u);
    EXPECT_EQ(stored(1), "提交申请X");
    EXPECT_EQ(w.CurrentKey, 3);
    EXPECT_EQ(w.EditName->text(), "财务审核");
    EXPECT_EQ(w.EditState, TWListEditFm::esEdit);
    EXPECT_EQ(w.ListDataset->recordCount(), 3);

    // A new row typed and left for another row is stored as a record of its own.
    click(w.BtnNew);
    type(w.EditName, "Y");
    answers = {mrYes};
    clickRow(2);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(count("vName = 'Y'"), 1);
    EXPECT_EQ(w.EditName->text(), "部门审批");
    EXPECT_EQ(w.CurrentKey, 2);
}

// The other ways away from the row ask the same, and Cancel leaves the window as it was: the keys,
// another page, a search, a new row, closing.
TEST_F(ListEditTest, EveryWayAwayFromTheRowAsks)
{
    for (int i = 1; i <= 25; ++i)
        exec("insert into T_Rule (vName) values ('规则" + std::to_string(i) + "')");
    TTestRuleFm& w = show();
    TQuickSearchBar& bar = *w.Panel2;
    bar.ComboBoxSearchField->setCurrentText("名称");
    bar.ComboBoxSearchFieldChange();
    bar.ComboBoxOpType->setCurrentText("模糊查询");
    bar.ComboBoxOpTypeChange();
    bar.EditValueString->setText("规则2");
    const std::vector<std::pair<const char*, std::function<void()>>> ways {
        {"key down", [&] {
             clickRow(1);
             tarvix::test::keyThroughWindow(w.KVBDBGrid, Qt::Key_Down);
         }},
        {"next page", [&] { click(w.Panel6->BtnNext); }},
        {"page size", [&] {
             w.Panel6->ComboPageSize->setFocus();
             tarvix::test::keyThroughWindow(w.Panel6->ComboPageSize, Qt::Key_Down);
         }},
        {"search", [&] { click(bar.SpeedButtonSearch); }},
        {"new row", [&] { click(w.BtnNew); }},
        {"closing", [&] { w.close(); }},
    };
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        messages_.clear();
        ASSERT_EQ(w.CurrentKey, 1);
        type(w.EditName, "X");
        answers = {mrCancel};
        way();
        EXPECT_EQ(messages_, std::vector<std::string>({kAsked}));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.CurrentKey, 1);
        EXPECT_EQ(w.EditName->text(), "规则1X");
        EXPECT_EQ(w.Panel6->EditPage->text(), "1");
        EXPECT_EQ(w.Panel6->ComboPageSize->currentText(), "20");
        EXPECT_EQ(w.ListDataset->recordCount(), 20);
        // No: the row as stored comes back before the window goes on.
        answers = {mrNo};
        way();
        EXPECT_EQ(messages_.size(), 2u);
        EXPECT_EQ(stored(1), "规则1");
        EXPECT_FALSE(w.EditName->text().endsWith("X"));
        if (w.isVisible()) {
            w.Panel6->ComboPageSize->setCurrentIndex(0);
            w.Paging.SetPageSize(20);
            w.SearchWhere.clear();
            w.RefreshData();
        }
    }
    EXPECT_FALSE(w.isVisible());

    // Yes stores the change before the next page comes.
    TTestRuleFm& again = show();
    type(again.EditName, "Z");
    answers = {mrYes};
    click(again.Panel6->BtnNext);
    EXPECT_EQ(stored(1), "规则1Z");
    EXPECT_EQ(again.Panel6->EditPage->text(), "2");
    EXPECT_EQ(again.CurrentKey, 21);
}

// A save refused by the window's checks keeps the row and what was typed.
TEST_F(ListEditTest, ARefusedSaveKeepsTheRowAndTheInput)
{
    rules({"甲", "乙"});
    TTestRuleFm& w = show();
    w.EditName->clear();
    answers = {mrYes};
    clickRow(2);
    EXPECT_EQ(messages_.front(), kAsked);
    EXPECT_EQ(messages_.back(), "保存时出现异常！");
    EXPECT_EQ(w.CurrentKey, 1);
    EXPECT_EQ(w.ListDataset->recNo(), 1);
    EXPECT_EQ(w.EditName->text(), "");
    EXPECT_EQ(stored(1), "甲");
}

} // namespace

#include "tst_wlisteditfm.moc"
