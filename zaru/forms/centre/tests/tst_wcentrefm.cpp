// The centre window on the demo database through the real server, with the named statements and
// related-item texts the server is staged with: what each user lists, its app-link keys, the
// related tabs following the current customer, the bulk actions and links, the remembered layout.

#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/tests/tracingconnection.h"
#include "zaru/forms/centre/centresettings.h"
#include "zaru/forms/centre/dockabledbgridframe.h"
#include "zaru/forms/centre/listconfig.h"
#include "zaru/forms/centre/wcentrefm.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/dialogs/bulkdialogs.h"
#include "zaru/forms/dialogs/fmcustsms.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "zaru/forms/search/searcheditor.h"
#include "zaru/forms/tests/formsfixture.h"
#include "tests/support/testpaths.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The path is taken from the source tree, so the tests run on the staged statements and
// configuration and not on copies of them. The files are read as GB18030.
std::string stagedFile(const std::string& relative)
{
    return tarvix::text::readGb18030File(std::filesystem::path(TARVIX_SOURCE_DIR) / "stage/server" / relative).text;
}

// Answers the bulk actions' questions as a test sets them, and counts them.
class TScriptedDialogs : public TCentreDialogs {
public:
    // Each answer starts unset, so a question returns an empty optional until a test sets one. A
    // set answer stays in force for later questions too, and a test that wants another has to
    // replace it.
    std::optional<TTransOwnerAnswer> trans;
    std::optional<TAssignAnswer> assign;
    std::optional<TShareAnswer> share;
    std::optional<TSMSAnswer> sms;
    std::string greeting;
    bool hasMobile = false;
    // One count for all four questions; tests compare it with the total asked since the fixture
    // was made.
    int asked = 0;

    // The comma expression counts first and then copies the answer out, so the stored one is not
    // used up.
    std::optional<TTransOwnerAnswer> AskTransOwner(IConnection*, int, int) override { return ++asked, trans; }
    std::optional<TAssignAnswer> AskAssign(IConnection*, int, int) override { return ++asked, assign; }
    std::optional<TShareAnswer> AskShare(IConnection*, int, int) override { return ++asked, share; }
    std::optional<TSMSAnswer> AskSMS(
        IServicesInterface*, const std::string&, const std::string& Greeting, bool HasMobile, int, int) override
    {
        // Keeps what the centre worked out for the selected row before answering, so a test can
        // check the greeting even when it leaves the answer unset.
        greeting = Greeting;
        hasMobile = HasMobile;
        return ++asked, sms;
    }
};

// A centre as the plug-ins derive it, on the test's connection and the process's registry.
class TTestCentreFm : public TWCentreFm {
public:
    // The defaults describe the customer centre; tests for another table pass their own function,
    // record type, related-item text and settings name.
    explicit TTestCentreFm(std::string Function = "业务.客户中心", std::string Receipt = "客户",
        std::string Related = "ItemCustomer.ini", std::string Settings = "CustomerIni")
        : FFunction(std::move(Function))
        , FReceipt(std::move(Receipt))
        , FRelated(std::move(Related))
        , FSettings(std::move(Settings))
    { }
    IConnection* GetFormConnection() override
    {
        // A connection set by the test wins over the process's own. This is how a tracing
        // connection gets between the centre and the server, so it has to be set before the calls
        // that are to be traced.
        return TestFormConnection() ? TestFormConnection() : TGlobal::GetInstance()->GetConnection();
    }
    IServicesInterface* GetFormServices() override { return TCRMFunctions::GetInstance(); }
    void InitData() override
    {
        // The four names are set before the base method runs, so that it finds them in place.
        FunctionName = FFunction;
        ReceiptType = FReceipt;
        RelatedItemsIni = FRelated;
        SettingsName = FSettings;
        TWCentreFm::InitData();
    }
    bool CheckCanTrans(const std::string& NewOwner, const std::string& Keys) override
    {
        // Keeps owner and keys as "owner|keys" and answers with allowTrans, so a test sees both
        // that the centre asked and what it was about to transfer.
        checked.push_back(NewOwner + "|" + Keys);
        return allowTrans;
    }
    void Navigate(const std::string& Link) override
    {
        // The link is kept first and then really followed, so it is recorded even if following it
        // throws.
        links.push_back(Link);
        TWCentreFm::Navigate(Link);
    }
    std::vector<std::string> checked;
    std::vector<std::string> links;
    bool allowTrans = true;

private:
    std::string FFunction, FReceipt, FRelated, FSettings;
};

// Stages the server, the dialogs and the rights for one centre window. Tests change the data or
// texts first, call open(), and then drive the window's own actions and read the database back.
class CentreTest : public FormsTest {
protected:
    explicit CentreTest(const std::string& user = "sales")
        : FormsTest(user)
    {
        // Both texts are staged before a window is opened, since opening one already reads them. A
        // test that replaces one later also clears the server's caches.
        server_.addSqlFile("业务.客户中心", stagedFile("SQL/业务.客户中心.sql"));
        server_.addIniFile("ItemCustomer.ini", stagedFile("Ini/ItemCustomer.ini"));
        dialogs = std::make_shared<TScriptedDialogs>();
        // A right is granted by putting its name into the rights set, even after this point,
        // because the function looks the set up at each call. It captures the fixture, so the
        // destructor has to take it back.
        TCRMFunctions::SetCheckRightsFunc([this](const std::string& name) { return rights.count(name) > 0; });
    }
    ~CentreTest() override
    {
        // The window goes first, while the dialogs, the rights function and the connection it
        // works with still exist.
        window.reset();
        TCRMFunctions::SetCheckRightsFunc({});
    }

    // Opening again replaces the window: the new one is built while the old still exists, and the
    // old is destroyed by the assignment, before the new one gets its link. References to the old
    // window or its parts are dead from then on.
    TTestCentreFm& open(const std::string& params = "", std::unique_ptr<TTestCentreFm> made = {})
    {
        window = made ? std::move(made) : std::make_unique<TTestCentreFm>();
        // The scripted dialogs must be in place before a bulk action runs; a test that wants the
        // framework's own dialogs makes its window without this method.
        window->Dialogs = dialogs;
        window->resize(1000, 700);
        bool handled = false;
        window->ApplinkInit(nullptr, params.c_str(), handled);
        EXPECT_TRUE(handled);
        return *window;
    }
    std::vector<std::string> keys() const
    {
        std::vector<std::string> result;
        // The walk leaves the list's cursor at the end, so a test that depends on the current
        // customer has to locate it again after calling this.
        TClientDataSet& list = *window->ListDataset;
        for (list.first(); !list.eof(); list.next())
            result.push_back(list.fieldByName(window->KeyField).asString());
        // The keys are sorted as text, so the result does not depend on the list's order; "10"
        // would come before "2".
        std::sort(result.begin(), result.end());
        return result;
    }
    // Selects the rows of these keys in the grid.
    void select(const std::vector<int>& wanted)
    {
        TClientDataSet& list = *window->ListDataset;
        // Old marks are removed first, so the selection ends up as exactly the wanted keys.
        // Marking works on the current row, which is why each key is located before it is marked.
        window->KVBDBGridMain->SelectedRows().Clear();
        for (int key : wanted) {
            // A key that is not listed ends only this method; the test goes on with the rows
            // marked so far.
            ASSERT_TRUE(list.locate(window->KeyField, tarvix::dataset::Variant(key))) << key;
            window->KVBDBGridMain->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    std::vector<std::string> tabs() const
    {
        std::vector<std::string> result;
        // Tabs that exist but are hidden for the current record are left out, so this can be
        // shorter than the tab count.
        for (int i = 0; i < window->PageControl->count(); ++i)
            if (window->PageControl->isTabVisible(i))
                result.push_back(window->PageControl->tabText(i).toStdString());
        return result;
    }
    // The section must have been registered, for the result is used without a check.
    TContactItem& item(const std::string& name) { return *window->ListConfig->ContactItems().GetItem(name); }
    std::string column(const std::string& sql) { return scalar(sql).asText(); }

    std::shared_ptr<TScriptedDialogs> dialogs;
    std::set<std::string> rights;
    std::unique_ptr<TTestCentreFm> window;
};

// The same fixture logged in as the administrator, whose group is A0 and who lists customer 4 as
// well.
class AdminCentreTest : public CentreTest {
protected:
    AdminCentreTest()
        : CentreTest("admin")
    { }
};

TEST_F(CentreTest, SalesListsOwnSharedAndAllowedCustomersOnly)
{
    open();
    // 1 and 2 are his own and 3 is shared; 4 belongs to admin, is not shared and does not name him
    // yet.
    EXPECT_EQ(keys(), (std::vector<std::string> {"1", "2", "3"}));
    EXPECT_EQ(window->PagingBar->LabelCount->text().toStdString(), "总数:3 / 页数:1");
    EXPECT_EQ(window->RightsMacro,
        "[$FunctionName=业务.客户中心\r\nTable=Cust_Customer\r\nUserName=sales\r\nGroup=B1\r\nDepartCode=0201\r\n"
        "ControlDepart=$]");
    // The list has a comma on both sides of each name, the form in which the filter looks for
    // ",sales,". The grant shows only after the list is read again.
    exec("update Cust_Customer set vAllowedUsers = ',li,sales,' where iCustomerNo = 4");
    window->RefreshData();
    EXPECT_EQ(keys(), (std::vector<std::string> {"1", "2", "3", "4"}));
}

TEST_F(CentreTest, ClickedRowsAloneAreDrawnSelected)
{
    open();
    window->show();
    TKVBDBGrid& grid = *window->KVBDBGridMain;
    ClickGridRow(grid, 2);
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    EXPECT_EQ(HighlightedRows(grid), (std::vector<int> {2}));
    // Shift extends the selection from row 2 to row 3, while the plain click afterwards drops both
    // and leaves row 1 alone.
    ClickGridRow(grid, 3, Qt::ShiftModifier);
    EXPECT_EQ(HighlightedRows(grid), (std::vector<int> {2, 3}));
    ClickGridRow(grid, 1);
    EXPECT_EQ(HighlightedRows(grid), (std::vector<int> {1}));
}

TEST_F(CentreTest, ASearchForAHiddenCustomerNamesItsOwner)
{
    // Customer 4 exists but the rights filter hides it. The empty result then brings up a message
    // naming the owner, so the user knows whom to ask.
    open("SearchSQL=iCustomerNo=4");
    EXPECT_TRUE(window->ListDataset->isEmpty());
    EXPECT_EQ(messages_, (std::vector<std::string> {"拥有者：admin"}));

    messages_.clear();
    // The blanks are written as %20 in the link, while the two % signs of the LIKE pattern have to
    // come through the decoding unchanged.
    open("SearchSQL=vCustomerName%20like%20'%华天%'");
    EXPECT_EQ(keys(), (std::vector<std::string> {"1"}));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CentreTest, LinkKeysOnAFreshWindow)
{
    // A field and a keyword: the first load prepares the bar, then the keyword searches.
    open("SearchField=单位名称&KeyWord=东方");
    EXPECT_EQ(keys(), (std::vector<std::string> {"2"}));
    EXPECT_EQ(window->Panel3->ComboBoxSearchField->currentText().toStdString(), "单位名称");

    // A saved filter is a row of Sys_FileBase whose vDescription holds the condition itself. It is
    // shared because sales opens it and admin owns it.
    exec("insert into Sys_FileBase (vFileName, vExt, vOwner, bShare, vAllowedUsers, vDescription) values "
         "('常用\\广东客户', '.CustomerFlt', 'admin', 1, '', 'vProvince=''广东''')");
    open("FilterName=常用\\广东客户");
    // Customer 4 is in the same province, but the filter runs inside the rights and sales does not
    // see it.
    EXPECT_EQ(keys(), (std::vector<std::string> {"3"}));

    open("ParamField=vOwner&Param=sales");
    EXPECT_EQ(keys(), (std::vector<std::string> {"1", "2"}));
    EXPECT_EQ(window->WhereCondition, " 1=1  AND vOwner='sales'");
    // The condition is built again from its parts, so refreshing must not add a second "AND
    // vOwner='sales'".
    window->RefreshData();
    EXPECT_EQ(window->WhereCondition, " 1=1  AND vOwner='sales'");
}

TEST_F(AdminCentreTest, TheSearchFollowsTheConditionsLeftInTheEditor)
{
    open();
    std::string statement;
    // The hook works the editor while the trigger below is still waiting for it, so the whole
    // dialogue has to be written down before the button is pressed.
    onModal = [&](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        ASSERT_NE(editor, nullptr);
        const auto add = [&](const char* field, const char* value) {
            editor->ListBoxFieldsClick(QString::fromUtf8(field));
            editor->ComboboxOpType->setCurrentText("模糊查询");
            editor->ComboboxOpTypeChange();
            // The field decides whether the editor shows a list or a plain edit for the value, so
            // the text goes to the one that is visible.
            if (editor->ComboValueString->isHidden())
                editor->EditValueString->setText(QString::fromUtf8(value));
            else
                editor->ComboValueString->setCurrentText(QString::fromUtf8(value));
            editor->ButtonAdd->click();
        };
        add("级别", "重要客户");
        add("行业", "电子");
        ASSERT_EQ(editor->ListView->topLevelItemCount(), 2);
        // The second condition is removed again, so the statement must hold the first alone, with
        // no AND left over from the pair.
        editor->ListView->topLevelItem(1)->setSelected(true);
        editor->ButtonDelete->click();
        // The text is taken before OK, while the editor is sure to be open.
        statement = editor->SQLText();
        editor->SpeedButtonOK->click();
    };
    window->BtnSearch->trigger();
    EXPECT_EQ(statement, "vCustomerKind like '%重要客户%'");
    EXPECT_EQ(keys(), (std::vector<std::string> {"1", "4"}));
}

TEST_F(CentreTest, PinyinSearchOverTheName)
{
    open();
    TQuickSearchBar& bar = *window->Panel3;
    bar.ComboBoxSearchField->setCurrentText("拼音查询");
    // The handler is called directly, so the bar has taken up the new field before the value is
    // typed.
    bar.ComboBoxSearchFieldChange();
    bar.EditValueString->setText("bj");
    window->SpeedButtonSearchClick();
    // "bj" are the initials of the name's first two characters.
    EXPECT_EQ(keys(), (std::vector<std::string> {"1"}));
    EXPECT_EQ(window->ListDataset->fieldByName("vCustomerName").asString(), "北京华天科技有限公司");
}

TEST_F(CentreTest, RelatedTabsFollowTheCurrentCustomer)
{
    TracingConnection tracer(connection_);
    // Set before the window opens, so the statements of the first load are counted too.
    TestFormConnection() = &tracer;
    open();
    EXPECT_EQ(tabs(), (std::vector<std::string> {"联系人", "跟进记录"}));
    EXPECT_FALSE(window->PageControl->isHidden());
    EXPECT_EQ(window->PageControl->tabText(window->PageControl->currentIndex()).toStdString(), "联系人");
    TContactItem& contacts = item("联系人");
    TContactItem& records = item("跟进记录");
    EXPECT_EQ(contacts.GetFrame()->objectName().left(3), "FRM");
    std::vector<std::string> names;
    // The toolbar has other tool buttons besides the item's own, so only names starting with
    // "BUTTON_" are taken.
    for (QToolButton* b : records.GetFrame()->ToolBar->findChildren<QToolButton*>())
        if (b->objectName().startsWith("BUTTON_"))
            names.push_back(b->objectName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string> {"BUTTON_INSERT", "BUTTON_EDIT", "BUTTON_REPORT", "BUTTON_ALL"}));
    // The contacts have a detail statement and show the second grid; the records have none and
    // keep it hidden.
    EXPECT_FALSE(contacts.GetFrame()->GridDetail->isHidden());
    EXPECT_TRUE(records.GetFrame()->GridDetail->isHidden());

    // The list's order is the key descending: customer 3 first, without contacts.
    const auto queriesOf = [&](const char* table) {
        return std::count_if(tracer.statements.begin(), tracer.statements.end(),
            [&](const std::string& s) { return s.find(table) != std::string::npos; });
    };
    EXPECT_EQ(window->CurrentKey, 3);
    EXPECT_TRUE(contacts.GetFrame()->MainDataset()->isEmpty());
    // Moving the list's cursor is enough: the shown tab has its rows and its detail row by the
    // time locate returns.
    ASSERT_TRUE(window->ListDataset->locate("iCustomerNo", tarvix::dataset::Variant(1)));
    EXPECT_EQ(contacts.GetFrame()->MainDataset()->fieldByName("vContact").asString(), "王明");
    EXPECT_EQ(contacts.GetFrame()->DetailDataset()->fieldByName("号码").asString(), "13700000001");
    EXPECT_EQ(contacts.Params(), "MainDataset=" + window->ListDatasetName.toStdString() + ";iCustomerNo=1");
    const auto recordQueries = queriesOf("From Cust_Record");
    EXPECT_EQ(recordQueries, 0); // not shown: only kept

    // The same parameters again query nothing; the other tab refreshes once when chosen.
    const auto contactQueries = queriesOf("From Cust_Contacts");
    // RefreshData compares the parameters with those it holds and stops when they are equal;
    // RefreshDataNoCheck reads in any case, so the count rises by exactly one.
    contacts.RefreshData(contacts.Params());
    EXPECT_EQ(queriesOf("From Cust_Contacts"), contactQueries);
    contacts.RefreshDataNoCheck(contacts.Params());
    EXPECT_EQ(queriesOf("From Cust_Contacts"), contactQueries + 1);
    // Customers 3 and 1 have both been current by now, yet the tab reads once: a hidden tab keeps
    // only the latest parameters and uses them when it is chosen.
    window->PageControl->setCurrentIndex(1);
    EXPECT_EQ(queriesOf("From Cust_Record"), 1);
    EXPECT_GT(records.GetFrame()->MainDataset()->recordCount(), 0);
    EXPECT_EQ(records.GetFrame()->MainDataset()->fieldByName("vTopic").isNull(), false);
}

TEST_F(CentreTest, ButtonsAndDoubleClicksOpenTheirLinks)
{
    // Links nothing claims reach the registry's last resort: the related items' links.
    std::vector<std::string> links;
    // The hook writes to a local list, so it has to be removed before the test ends.
    TCRMFunctions::SetExtraAppLinkExecuteProc([&](TObject*, const std::string& Name, const std::string& Params) {
        links.push_back("app://" + Name + "?" + Params);
    });
    server_.addIniFile("ItemCustomer.ini",
        "[联系人]\nCommand=select iContactNo, vContact from Cust_Contacts where iCustomerNo=[iCustomerNo]\n"
        "CommandDetail=select vPhoneNumber from Cust_PhoneBook where iContactNo=[KeyField]\nKeyField=iContactNo\n"
        "InsertAction=app://C?Action=INSERT&c=[iCustomerNo]&k=[KeyField]&n=[vCustomerName]\n"
        "EditAction=app://C?Action=EDIT&KeyField=[KeyField]\n"
        "GridAction=app://DocumentFTP?KeyField=[keyfield]\n");
    open();
    TContactItem& contacts = item("联系人");
    const auto press = [&](const char* name) { contacts.GetFrame()->ToolBar->findChild<QToolButton*>(name)->click(); };
    // Customer 3 has no contacts: a button needing rows does nothing, one that does not opens
    // with an empty key, and the detail statement reads "0".
    press("BUTTON_EDIT");
    press("BUTTON_INSERT");
    EXPECT_EQ(links, (std::vector<std::string> {"app://C?Action=INSERT&c=3&k=&n=广州南方制造厂"}));
    EXPECT_TRUE(contacts.GetFrame()->DetailDataset()->isEmpty());
    // The double click also needs a row: on the empty grid it opens nothing and the count stays at
    // the one insert link.
    contacts.GridDBClickProc();
    EXPECT_EQ(links.size(), 1u);

    TracingConnection tracer(connection_);
    ASSERT_TRUE(window->ListDataset->locate("iCustomerNo", tarvix::dataset::Variant(1)));
    links.clear();
    press("BUTTON_EDIT");
    contacts.GridDBClickProc();
    // GridAction writes [keyfield] in small letters and still gets the key, 1.
    EXPECT_EQ(links, (std::vector<std::string> {"app://C?Action=EDIT&KeyField=1", "app://DocumentFTP?KeyField=1"}));
    TCRMFunctions::SetExtraAppLinkExecuteProc({});
}

TEST_F(CentreTest, TabsByConfigurationRightsAndKinds)
{
    // Each section meets a different rule: the first is named like a file, 甲 needs a right the
    // user lacks, 乙 has a name without a point that is not checked, and 丙 is for another kind of
    // record.
    server_.addIniFile("ItemCustomer.ini",
        "[说明.INI]\nCommand=select 1\n[甲]\nFunctionName=业务.客户中心\nCommand=select 1 a\n"
        "[乙]\nFunctionName=随便\nCommand=select 2 b\n[丙]\nKinds=供应商\nCommand=select 3 c\n");
    open();
    EXPECT_EQ(tabs(), (std::vector<std::string> {"乙"}));
    // 乙 and 丙 are both registered. Kinds only hide a tab, while the other two sections never
    // became items, so the count is 2 with one tab visible.
    EXPECT_EQ(window->ListConfig->ContactItems().Count(), 2);

    rights.insert("业务.客户中心");
    server_.core().clearCaches();
    open();
    EXPECT_EQ(tabs(), (std::vector<std::string> {"甲", "乙"}));

    server_.addIniFile("ItemCustomer.ini", "");
    // Without this the server could answer with the text it has already read.
    server_.core().clearCaches();
    open();
    EXPECT_EQ(window->PageControl->count(), 0);
    EXPECT_TRUE(window->PageControl->isHidden());
}

TEST_F(CentreTest, TheLayoutComesBackAtTheNextOpening)
{
    open();
    EXPECT_EQ(window->Paging.PageSize(), 20);
    window->PageControl->setCurrentIndex(1);
    window->PagingBar->ComboPageSize->setCurrentText("40");
    // Setting the text in code does not emit activated, which Qt sends only for a choice by the
    // user, so the test emits it.
    emit window->PagingBar->ComboPageSize->activated(window->PagingBar->ComboPageSize->currentIndex());
    // The layout is written at closing, so the file is read only after this.
    window->close();
    const tarvix::text::IniFile written(TCentreSettings::File());
    EXPECT_EQ(written.readString("CONST", "CustomerIni_PageSize", ""), "40");
    EXPECT_EQ(written.readString("CONST", "CustomerIni_BOTTOM", ""), "240");
    EXPECT_EQ(written.readString("CONST", "CustomerIni_LEFT", ""), "180");
    // The last tab is kept under the settings name with the related-item text as its key, while
    // the sizes share CONST and carry the settings name as a prefix.
    EXPECT_EQ(written.readString("CustomerIni", "ItemCustomer.ini", ""), "跟进记录");
    EXPECT_TRUE(written.valueExists("CustomerIni", "联系人"));

    open();
    EXPECT_EQ(window->Paging.PageSize(), 40);
    EXPECT_EQ(window->PageControl->tabText(window->PageControl->currentIndex()).toStdString(), "跟进记录");

    // A stored size the list does not offer: its first item.
    tarvix::text::IniFile settings(TCentreSettings::File());
    settings.writeInteger("CONST", "CustomerIni_PageSize", 33);
    settings.saveToFile(TCentreSettings::File());
    window->close();
    setOption("PageSizeItems", "15;25");
    open();
    EXPECT_EQ(window->Paging.PageSize(), 15);
}

// A centre left open while an administrator changes the option offers the new sizes when it is
// taken up again, keeping the size chosen while the option still offers it.
TEST_F(CentreTest, AnOpenCentreFollowsTheOptionsPageSizes)
{
    open();
    ASSERT_EQ(window->Paging.PageSize(), 20);
    QComboBox* sizes = window->PagingBar->ComboPageSize;
    // Sends the activation straight to the window, with no real switching. The event is handled
    // before sendEvent returns, so the sizes read afterwards are already the new ones.
    const auto takeUp = [&](const char* option) {
        setOption("PageSizeItems", option);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window.get(), &activate);
        std::vector<std::string> offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered.push_back(sizes->itemText(i).toStdString());
        return offered;
    };
    EXPECT_EQ(takeUp("15;25"), (std::vector<std::string> {"15", "25"}));
    // 20 is no longer offered, so the first size takes its place and the list is read again with
    // it.
    EXPECT_EQ(sizes->currentText(), "15");
    EXPECT_EQ(window->Paging.PageSize(), 15);
    EXPECT_EQ(window->ListDataset->recordCount(), 3); // read again: sales sees three customers

    sizes->setCurrentIndex(1);
    emit sizes->activated(1);
    // 25 is in the new list as well, so it stays chosen although the sizes around it have changed.
    EXPECT_EQ(takeUp("10;25;50"), (std::vector<std::string> {"10", "25", "50"}));
    EXPECT_EQ(sizes->currentText(), "25");
    EXPECT_EQ(window->Paging.PageSize(), 25);
}

// Taken up again while one of the client's calls waits (the user switching windows during a save),
// the centre reads the changed option, and its page, once the call is over: a call inside the wait
// would run inside the handler that made the other.
TEST_F(CentreTest, TakenUpWhileACallWaitsItFollowsTheOptionOnceTheCallIsOver)
{
    open();
    window->show();
    // A second window takes the activation away first; otherwise activating the centre later would
    // be no change and send no event.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    setOption("PageSizeItems", "15;25");
    const int pages = server_.callsOf("GetPageQueryEx");
    // -1 tells apart a queued step that never ran from one that saw no page read, since the check
    // below wants 0.
    int pagesInTheWait = -1;
    server_.holdCalls("GetServerDate");
    // The step is queued now and runs while GetServerDate waits below. It must release the held
    // call itself, or the wait would not end.
    tarvix::test::queueInput([&] {
        tarvix::test::activateThroughPlatform(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        pagesInTheWait = server_.callsOf("GetPageQueryEx") - pages;
        server_.releaseHeldCalls();
    });
    connection_->GetServerDate();
    EXPECT_EQ(pagesInTheWait, 0);
    EXPECT_EQ(window->Paging.PageSize(), 20);

    // The centre has put its reading off until the call is over; running the waiting events lets
    // it happen, and exactly one page is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Paging.PageSize(), 15);
    EXPECT_EQ(server_.callsOf("GetPageQueryEx") - pages, 1);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(CentreTest, TransferringAllChangesOnlyOwnAndSharedRecords)
{
    open();
    // The second value asks for all listed records and not just the selected ones, so the centre
    // passes a statement for the keys instead of a list of numbers.
    dialogs->trans = TTransOwnerAnswer {"manager", true};
    // This makes customer 4 visible to sales without making it his or shared, so it is among the
    // keys but must fail the transfer's condition.
    exec("update Cust_Customer set vAllowedUsers = ',sales,' where iCustomerNo = 4");
    window->RefreshData();
    window->MITransTo->trigger();
    EXPECT_EQ(window->checked.size(), 1u);
    EXPECT_NE(window->checked[0].find("| Select iCustomerNo From ([$FunctionName=业务.客户中心"), std::string::npos);
    // 1 and 2 are his own, 3 is shared; 4 he may see but is admin's.
    EXPECT_EQ(column("select group_concat(vOwner) from (select vOwner from Cust_Customer order by iCustomerNo)"),
        "manager,manager,manager,admin");
    // The TransRecord option is not set here, so the transfer writes no audit rows.
    EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger(), 0);
}

TEST_F(AdminCentreTest, AdministratorsTransferAnyRecordWithAuditRows)
{
    setOption("TransRecord", "是");
    open();
    select({2, 4});
    dialogs->trans = TTransOwnerAnswer {"sales", false};
    window->MITransTo->trigger();
    // The keys come in the list's order, which is descending, and not in the order they were
    // selected: 2 and 4 give "4,2".
    EXPECT_EQ(window->checked, (std::vector<std::string> {"sales|4,2"}));
    EXPECT_EQ(column("select group_concat(vOwner) from (select vOwner from Cust_Customer order by iCustomerNo)"),
        "sales,sales,manager,sales");
    // Customer 2 already belonged to sales and still gets a row, "sales>sales": the audit covers
    // every transferred key, changed or not.
    EXPECT_EQ(column("select group_concat(x) from (select iKeyvalue || ':' || vValue || '>' || vValueEdit || ':' || "
                     "vEditor || ':' || vTableName x from Sys_RecordEdit order by iKeyvalue)"),
        "2:sales>sales:admin:Cust_Customer,4:admin>sales:admin:Cust_Customer");

    // Refused by the centre: nothing runs.
    window->allowTrans = false;
    dialogs->trans = TTransOwnerAnswer {"manager", true};
    window->MITransTo->trigger();
    EXPECT_EQ(column("select group_concat(vOwner) from (select vOwner from Cust_Customer order by iCustomerNo)"),
        "sales,sales,manager,sales");
    EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger(), 2);
}

TEST_F(AdminCentreTest, AuditRowsReadTheCentresOwnKey)
{
    setOption("TransRecord", "是");
    // This centre lists another table, whose key column is iNo, and has no related items. A key
    // name fixed to iCustomerNo would fail here.
    open("", std::make_unique<TTestCentreFm>("业务.跟进记录列表", "跟进记录", "", "RecordIni"));
    ASSERT_EQ(window->KeyField, "iNo");
    select({1});
    dialogs->trans = TTransOwnerAnswer {"manager", false};
    window->MITransTo->trigger();
    EXPECT_EQ(column("select iKeyvalue || ':' || vValueEdit from Sys_RecordEdit"), "1:manager");
    EXPECT_EQ(column("select vOwner from Cust_Record where iNo = 1"), "manager");
}

TEST_F(AdminCentreTest, GrantsAppendOrOverwriteInTheFormTheFilterReads)
{
    open();
    // The two customers cover both starts of a list: one that already names x and one that is
    // empty.
    exec("update Cust_Customer set vAllowedUsers = ',x,' where iCustomerNo = 4");
    exec("update Cust_Customer set vAllowedUsers = '' where iCustomerNo = 2");
    select({4, 2});
    dialogs->assign = TAssignAnswer {"a;b;x;", false, true};
    window->MIAssignTo->trigger();
    // x is already in the list and is not added again: ",x," gets "a," and "b,". The empty list of
    // customer 2 gets its opening comma first and then all three names.
    EXPECT_EQ(column("select vAllowedUsers from Cust_Customer where iCustomerNo = 4"), ",x,a,b,");
    EXPECT_EQ(column("select vAllowedUsers from Cust_Customer where iCustomerNo = 2"), ",a,b,x,");

    select({4});
    // The last value chooses between appending and overwriting. Overwriting drops x, a and b and
    // leaves the new name alone.
    dialogs->assign = TAssignAnswer {"sales;", false, false};
    window->MIAssignTo->trigger();
    EXPECT_EQ(column("select vAllowedUsers from Cust_Customer where iCustomerNo = 4"), ",sales,");

    // Sales now lists customer 4 too.
    login("sales", "sales");
    open();
    EXPECT_EQ(keys(), (std::vector<std::string> {"1", "2", "3", "4"}));
}

TEST_F(AdminCentreTest, GrantingNobodyRevokesOnOverwriteAndSaysSoOnAppend)
{
    exec("update Cust_Customer set vAllowedUsers = ',li,sales,' where iCustomerNo = 4");
    open();
    select({4});
    // With nobody chosen, appending has nothing to do, so the user is told and the old grants
    // stay.
    dialogs->assign = TAssignAnswer {"", false, true};
    window->MIAssignTo->trigger();
    EXPECT_EQ(messages_, (std::vector<std::string> {"尚未选定授权用户，没有追加任何授权!"}));
    EXPECT_EQ(column("select vAllowedUsers from Cust_Customer where iCustomerNo = 4"), ",li,sales,");

    // The same empty choice with overwriting is a real change: it clears the list, and sales no
    // longer sees customer 4.
    dialogs->assign = TAssignAnswer {"", false, false};
    window->MIAssignTo->trigger();
    EXPECT_EQ(column("select vAllowedUsers from Cust_Customer where iCustomerNo = 4"), "");
    login("sales", "sales");
    open();
    EXPECT_EQ(keys(), (std::vector<std::string> {"1", "2", "3"}));
}

TEST_F(AdminCentreTest, SharingSelectedOrAllAndEmptyKeySetsDoNothing)
{
    open();
    select({4});
    // The first value is the new state and the second asks for all records. Only 4 is selected,
    // and 3 was shared already, which gives 0,0,1,1.
    dialogs->share = TShareAnswer {true, false};
    window->MIShareState->trigger();
    EXPECT_EQ(
        column("select group_concat(bShare) from (select bShare from Cust_Customer order by iCustomerNo)"), "0,0,1,1");
    dialogs->share = TShareAnswer {false, true};
    window->MIShareState->trigger();
    EXPECT_EQ(
        column("select group_concat(bShare) from (select bShare from Cust_Customer order by iCustomerNo)"), "0,0,0,0");

    // Nothing listed: none of the actions runs a statement.
    TracingConnection tracer(connection_);
    TestFormConnection() = &tracer;
    // A condition that is never true empties the list, whatever the data.
    window->SearchWhere = "1=0";
    window->RefreshData();
    ASSERT_TRUE(window->ListDataset->isEmpty());
    dialogs->share = TShareAnswer {true, false};
    dialogs->trans = TTransOwnerAnswer {"sales", false};
    dialogs->assign = TAssignAnswer {"sales;", false, true};
    dialogs->sms = TSMSAnswer {"你好", false, true, false};
    window->MIShareStateClick();
    window->MITransToClick();
    window->MIAssignToClick();
    window->BtnSMSClick();
    // Two questions were asked above and four here: the dialogs come up even when nothing is
    // listed, and only the statements after them are left out.
    EXPECT_EQ(dialogs->asked, 6);
    EXPECT_TRUE(std::none_of(tracer.statements.begin(), tracer.statements.end(), [](const std::string& s) {
        return s.find("Update") != std::string::npos || s.find("Exec") != std::string::npos;
    }));
    EXPECT_TRUE(window->checked.empty());
}

TEST_F(AdminCentreTest, AfterASearchTheBulkActionsTakeTheCurrentRecord)
{
    // Every share is removed first, so the one found at the end can only come from this action.
    exec("update Cust_Customer set bShare = 0");
    // Made without open(), so the centre keeps its default dialogs and the real share dialog comes
    // up.
    window = std::make_unique<TTestCentreFm>();
    bool handled = false;
    window->ApplinkInit(nullptr, "SearchSQL=vProvince='广东'", handled);
    ASSERT_EQ(keys(), (std::vector<std::string> {"3", "4"}));
    ASSERT_EQ(window->KVBDBGridMain->SelectedRows().Count(), 0);
    // Read after keys() has moved the cursor, so it is the record that is current when the action
    // runs.
    const std::int32_t current = window->CurrentKey;
    QString selectedChoice;
    onModal = [&](QWidget* form) {
        auto* share = qobject_cast<TFmShareState*>(form);
        ASSERT_NE(share, nullptr);
        selectedChoice = share->RzRadioButton1->text();
        share->BitBtn1->click(); // "共享" the selected records
    };
    window->MIShareState->trigger();
    // With no row marked, the current record counts as the selection, so the dialog offers one
    // record and not zero.
    EXPECT_TRUE(selectedChoice.endsWith("(数量: 1)")) << selectedChoice.toStdString();
    EXPECT_EQ(column("select group_concat(iCustomerNo) from Cust_Customer where bShare = 1"), std::to_string(current));
}

TEST_F(AdminCentreTest, ShortMessagesThroughTheDatabaseOrTheGateway)
{
    // A named statement with quotes, as the rights filter has them.
    server_.addSqlFile("业务.客户中心", "select * from Cust_Customer where vOwner <> 'nobody'");
    server_.core().clearCaches();
    open();
    select({1});
    dialogs->sms = TSMSAnswer {"你好", false, true, false};
    window->BtnSMSClick();
    // The row gives no sex, so the greeting is the name with no ending.
    EXPECT_EQ(dialogs->greeting, "北京华天科技有限公司");
    EXPECT_TRUE(dialogs->hasMobile);
    EXPECT_EQ(messages_.back(), "系统没有配置短信网关，短信未发送。");

    TracingConnection tracer(connection_);
    TestFormConnection() = &tracer;
    window->KVBDBGridMain->SelectedRows().Clear();
    dialogs->sms = TSMSAnswer {"全体", true, true, true};
    messages_.clear();
    window->BtnSMSClick();
    ASSERT_FALSE(tracer.statements.empty());
    // The key statement is passed as a string, so the quotes inside the rights macro are doubled,
    // and the condition is that of the whole list because every record was asked for.
    EXPECT_EQ(tracer.statements.back(),
        " Exec SP_SendSMS '客户','Cust_Customer','全体',-1,-1,' Select iCustomerNo From ("
            + tarvix::text::quotesDoubled(window->RightsMacro) + ") a where  1=1 ','admin'");
    EXPECT_EQ(messages_, (std::vector<std::string> {"系统没有配置短信网关，短信未发送。"}));

    setOption("SMSType", "HTTP");
    // The inner catch checks that the message names the call and throws the same exception on, so
    // the outer check still sees it.
    EXPECT_THROW(
        {
            try {
                window->BtnSMSClick();
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find("SendSMS"), std::string::npos) << e.what();
                throw;
            }
        },
        std::exception);
}

TEST_F(AdminCentreTest, GreetingByTheSexOfTheListedRow)
{
    // A centre over the contacts, whose rows carry the sex.
    exec("insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField) values "
         "('测试.联系人中心', 'Cust_Contacts', 'iContactNo', 'vContact')");
    open("", std::make_unique<TTestCentreFm>("测试.联系人中心", "联系人", "", "ContactIni"));
    select({1});
    window->BtnSMSClick();
    EXPECT_EQ(dialogs->greeting, "先生，"); // the contacts have no vCustomerName column
    exec("alter table Cust_Contacts add column vCustomerName varchar(50)");
    exec("update Cust_Contacts set vCustomerName = '陈丽' where iContactNo = 2");
    // The list has to be read again before its rows carry the new column.
    window->RefreshData();
    select({2});
    window->BtnSMSClick();
    EXPECT_EQ(dialogs->greeting, "陈丽女士，");
}

TEST_F(AdminCentreTest, LinksOfTheRecordButtonsWebDetailExportsAndMail)
{
    setOption("WebSite", "http://crm");
    // The web link is joined from two places, the WebSite option and the function's vWebpage, so
    // both are set before the window opens.
    exec("update Sys_Functions set vWebpage = 'cust.asp' where vFunctionName = '业务.客户中心'");
    open();
    // The list is in descending order, so the administrator's first record is 4, the key in the
    // links below.
    ASSERT_EQ(window->CurrentKey, 4);
    const std::string list = window->ListDatasetName.toStdString();
    window->BtnEdit->trigger();
    window->BtnNew->trigger();
    window->BtnInternet->trigger();
    window->NExportDetail->trigger();
    window->NExportList->trigger();
    // The links come in the order the buttons were pressed. A new record has the key 0 whatever
    // row is current, and the export's macro carries the administrator's three departments.
    EXPECT_EQ(window->links,
        (std::vector<std::string> {"app://Customer?Action=Edit&KeyField=4&ListDataset=" + list,
            "app://Customer?Action=Insert&KeyField=0&ListDataset=" + list,
            "app://Browser?Caption=客户#URL=http://crm\\cust.asp?iCustomerNo=4&Username=admin",
            "app://ExecuteReport?ReportName=客户.明细&Paras=p1=4",
            "app://XLSExport?SQLExport=Select * from ([$FunctionName=业务.客户中心##Table=Cust_Customer##"
            "UserName=admin##Group=A0##DepartCode=01##ControlDepart=01;02;03$]) a where  1=1 "}));

    std::vector<QUrl> opened;
    // The hook takes the address in place of the desktop and reports success, so no mail program
    // starts. It writes to a local list and is removed right after use.
    SetOpenAddressHook([&](const QString& address) {
        opened.push_back(QUrl(address));
        return true;
    });
    exec("update Cust_Customer set vMail = 'li@example.com' where iCustomerNo = 4");
    window->RefreshData();
    window->BtnMailClick();
    SetOpenAddressHook({});
    EXPECT_EQ(opened, (std::vector<QUrl> {QUrl("mailto:li@example.com")}));
}

} // namespace

namespace {

// The framework's dialogs answer the bulk actions of a centre that keeps its default dialogs.
TEST_F(AdminCentreTest, TheFrameworkDialogsAskTheBulkActions)
{
    // open() would put in the scripted dialogs, so the window is made here by hand.
    window = std::make_unique<TTestCentreFm>();
    bool handled = false;
    window->ApplinkInit(nullptr, "", handled);
    select({4});
    // One hook serves all three actions and tells the dialogs apart by type. The share dialog has
    // no branch of its own and falls to the last one, which cancels it.
    onModal = [](QWidget* form) {
        if (auto* owner = qobject_cast<TFmTransOwner*>(form)) {
            owner->BtnEditvOwner->setText("manager");
            owner->BitBtn1->click();
        } else if (auto* sms = qobject_cast<TFmCustSMS*>(form)) {
            sms->EditText->setPlainText("新品上市");
            sms->BtnConfirm->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(form)) {
            dialog->reject();
        }
    };
    window->MITransTo->trigger();
    EXPECT_EQ(column("select vOwner from Cust_Customer where iCustomerNo = 4"), "manager");
    window->MIShareState->trigger(); // cancelled: nothing changes
    EXPECT_EQ(column("select bShare from Cust_Customer where iCustomerNo = 4"), "0");
    messages_.clear();
    select({1});
    window->BtnSMS->trigger();
    EXPECT_EQ(messages_, (std::vector<std::string> {"系统没有配置短信网关，短信未发送。"}));
}

} // namespace
