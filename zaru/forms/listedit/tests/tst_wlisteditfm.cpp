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

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

    w.BtnCancel->trigger();
    EXPECT_EQ(w.EditState, TWListEditFm::esBrowse);
    EXPECT_EQ(w.EditName->text(), "");
    EXPECT_EQ(buttons(), std::vector<bool>({true, true, true, false, false}));
    // A click on a cell reads the current row again.
    w.KVBDBGrid->OnCellClick(nullptr);
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_EQ(w.EditState, TWListEditFm::esEdit);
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

// A change given up empties the panel; 修改 then starts from the row, so saving stores the row
// as it was, neither the cancelled text nor the emptied panel.
TEST_F(ListEditTest, ACancelledChangeIsNotSavedLater)
{
    rules({"甲", "乙"});
    TTestRuleFm& w = open();
    w.ListDataset->next();
    w.EditName->setText("改");
    w.BtnCancel->trigger();
    EXPECT_EQ(w.EditName->text(), "");
    w.BtnEdit->trigger();
    EXPECT_EQ(w.EditName->text(), "乙");
    EXPECT_EQ(w.ComboKind->currentText(), "甲类");
    w.BtnSave->trigger();
    EXPECT_EQ(count("vName = '乙' and vKind = '甲类'"), 1);
    EXPECT_EQ(count("vName = '改' or vName = ''"), 0);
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

} // namespace

#include "tst_wlisteditfm.moc"
