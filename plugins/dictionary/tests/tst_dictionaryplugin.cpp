// The Dictionary plug-in loaded as the client loads it, under the client's application object:
// its client and registrations, the list window and the record input dialog opened by their links
// on the demo database, and the two working together.

#include "client/menumodel.h"
#include "client/tests/clientapp.h"
#include "plugins/base/tests/plugintesting.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/functionkinds.h"
#include "zaru/core/mainmenumanage.h"
#include "tests/support/testpaths.h"
#include "tests/support/windowinput.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

class DictPlugInTest : private TClientAppFirst, public PlugInTest {
protected:
    DictPlugInTest()
        : PlugInTest(TARVIX_DICTIONARY, "manager")
    {
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
    }
    ~DictPlugInTest() override
    {
        TCRMFunctions* registry = TCRMFunctions::GetInstance();
        client->UnregisterFromHost(registry);
        for (const char* name : {"字典管理.编辑字典", "字典管理.字典编辑器"})
            registry->UnRegisterFunction(name);
    }

    void open(const std::string& Link) { TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, Link); }

    // The list window a link opened, with its grid.
    QWidget* list(const std::string& Link)
    {
        delete shown.data();
        open(Link);
        EXPECT_NE(shown.data(), nullptr) << Link;
        return shown.data();
    }
    static TKVBDBGrid* grid(QWidget* Window) { return Window->findChild<TKVBDBGrid*>("DBGrid"); }
    static void trigger(QWidget* Window, const char* Action) { Window->findChild<QAction*>(Action)->trigger(); }
    template <class C> static C* control(QWidget* Window, const char* Name) { return Window->findChild<C*>(Name); }

    std::string kinds() { return column("select vKind from Test_Kind order by iNo"); }
    std::string column(const std::string& sql)
    {
        std::string joined;
        for (const auto& row : rows(sql).rows) {
            if (!joined.empty())
                joined += ',';
            joined += row.at(0).asText();
        }
        return joined;
    }

    QObject plugIn;
};

TEST_F(DictPlugInTest, TheClientRegistersThreeFunctionsAndTakesBackOne)
{
    EXPECT_EQ(ClientText(&IClientInterface::GetClientName, *client), "字典编辑模块[Tarvix插件] ");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientVersion, *client), "Ver 5.0 最后更新于2012-04-22");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientAppLink, *client), "app://DictionaryEditor");
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    struct Row {
        const char* name;
        const char* link;
    };
    for (const Row& row : {Row {"字典管理.字典编辑", "DictionaryEditor"}, Row {"字典管理.编辑字典", "MiniDictEditor"},
             Row {"字典管理.字典编辑器", "MiniDictEditorInput"}}) {
        ASSERT_TRUE(registry->QueryFunction(row.name)) << row.name;
        EXPECT_EQ(
            registry->GetFunction(row.name)->GetAttribValue("AppLink"), QString(row.link).toUpper().toStdString());
    }
    client->UnregisterFromHost(registry);
    EXPECT_FALSE(registry->QueryFunction("字典管理.字典编辑"));
    EXPECT_TRUE(registry->QueryFunction("字典管理.编辑字典"));
    EXPECT_TRUE(registry->QueryFunction("字典管理.字典编辑器"));
    for (const char* name : {"字典管理.编辑字典", "字典管理.字典编辑器"})
        registry->UnRegisterFunction(name);
    client->RegisterToHost(registry, &plugIn);
}

// The list window and the record dialog need a link that names their table: the demo's menus
// show neither, so no menu entry opens an empty window. The toolbar's link to the phone kinds
// still passes the right check.
TEST_F(DictPlugInTest, TheMenusOfferOnlyTheEditor)
{
    const auto menu = [&](const char* user) {
        login(user, user);
        TMainMenuManage manage(TCRMFunctions::GetInstance());
        manage.UpdateDefaultFuncList();
        manage.InitFunctionsOutSide();
        manage.UpdateFunctionsList();
        manage.InitFuncState();
        EXPECT_TRUE(manage.CheckRights("字典管理.编辑字典")) << user;
        std::vector<std::string> entries;
        for (const TGroupMenu& group : PlanGroupMenus(MenuGroupsOf(manage)))
            for (const TGroupMenuNode& node : group.Nodes)
                for (const TGroupMenuItem& item : node.Items)
                    entries.push_back(group.Caption + "." + item.Caption);
        return entries;
    };
    EXPECT_EQ(menu("sales"), std::vector<std::string> {});
    EXPECT_EQ(menu("admin"), std::vector<std::string> {"字典管理.字典编辑"});
}

TEST_F(DictPlugInTest, TheEditorOpensByItsLink)
{
    open("app://DictionaryEditor?DictTable=基础资料\\职位角色");
    ASSERT_NE(shown.data(), nullptr);
    EXPECT_EQ(shown->windowTitle(), "字典编辑");
    auto* pages = shown->findChild<QTabWidget*>("PageControl");
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabText(0), "职位角色");
}

TEST_F(DictPlugInTest, TheListWindowListsTheTableOfItsLink)
{
    QWidget* w = list("app://MiniDictEditor?DictName=Dic_PhoneKind");
    EXPECT_STREQ(w->metaObject()->className(), "TMiniEditorFm");
    EXPECT_EQ(w->windowTitle(), "字典维护");
    ASSERT_NE(grid(w)->DataSet(), nullptr);
    EXPECT_EQ(std::to_string(grid(w)->DataSet()->recordCount()), column("select count(*) from Dic_PhoneKind"));
    EXPECT_EQ(grid(w)->Columns().Items(1)->Title().Caption(), "电话类别");

    w = list("app://MiniDictEditor?DictName=Dic_PositionRole&Caption=职位&Width=700&Height=400");
    EXPECT_EQ(w->windowTitle(), "职位");
    EXPECT_EQ(w->size(), QSize(700, 400));

    // Deleting asks first.
    ASSERT_TRUE(grid(w)->DataSet()->locate("vType", "供应商"));
    answers = {mrCancel, mrOk};
    trigger(w, "BtnDelete");
    EXPECT_EQ(messages_, std::vector<std::string> {"提示:确定要删除本记录吗？"});
    const std::string before = column("select count(*) from Dic_PositionRole");
    trigger(w, "BtnDelete");
    EXPECT_EQ(column("select count(*) from Dic_PositionRole"), std::to_string(std::stoi(before) - 1));
    EXPECT_EQ(column("select count(*) from Dic_PositionRole where vType = '供应商'"), "0");
    EXPECT_EQ(grid(w)->DataSet()->recordCount(), std::stoi(before) - 1);
}

// The toolbar's entry clicked again while its list is open reads the table into the same window:
// the grid shows the table's columns and rows again, as on the first opening.
TEST_F(DictPlugInTest, OpenedAgainTheListShowsItsTable)
{
    QWidget* w = list("app://MiniDictEditor?DictName=Dic_PhoneKind&Caption=电话类别");
    w->show();
    QCoreApplication::processEvents();
    const auto captions = [&] {
        std::vector<std::string> titles;
        for (int i = 0; i < grid(w)->Columns().Count(); ++i)
            titles.push_back(grid(w)->Columns().Items(i)->Title().Caption().toStdString());
        return titles;
    };
    const std::vector<std::string> first = captions();
    ASSERT_EQ(first, (std::vector<std::string> {"编号", "电话类别"}));
    for (const char* table : {"Dic_PhoneKind", "Dic_PositionRole", "Dic_PhoneKind"}) {
        open(std::string("app://MiniDictEditor?DictName=") + table);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown.data(), w) << table;
        EXPECT_GT(grid(w)->Columns().Count(), 0) << table;
        EXPECT_EQ(std::to_string(grid(w)->DataSet()->recordCount()), column(std::string("select count(*) from ") + table))
            << table;
    }
    EXPECT_EQ(captions(), first);
}

TEST_F(DictPlugInTest, LinksWithoutATableOrWithAForeignNameOpenNothing)
{
    int dialogs = 0;
    onModal = [&](QWidget*) { ++dialogs; };
    open("app://MiniDictEditorInput");
    open("app://MiniDictEditorInput?TableName=Dic_PhoneKind where 1=1");
    open("app://MiniDictEditorInput?TableName=Dic_PhoneKind&SearchField=1=1 or iNo");
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(messages_,
        (std::vector<std::string> {
            "错误提示:无效的表名：Dic_PhoneKind where 1=1", "错误提示:无效的字段名：1=1 or iNo"}));

    messages_.clear();
    open("app://MiniDictEditor?DictName=Sys_SystemUser;delete from Sys_SystemUser");
    EXPECT_EQ(messages_, std::vector<std::string> {"错误提示:无效的表名：Sys_SystemUser;delete from Sys_SystemUser"});
    EXPECT_EQ(shown.data(), nullptr);
    EXPECT_EQ(column("select count(*) from Sys_SystemUser"), "3");
}

// A link adding a row that belongs to a parent value: the search field comes filled and fixed.
TEST_F(DictPlugInTest, AnInsertLinkFillsItsSearchFieldAndClosesOnSaving)
{
    bool shownDialog = false;
    onModal = [&](QWidget* dialog) {
        shownDialog = true;
        EXPECT_EQ(dialog->windowTitle(), "职位");
        EXPECT_EQ(dialog->size(), QSize(541, 472));
        auto* type = control<QComboBox>(dialog, "COMBO_Com1");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->currentText(), "供应商");
        EXPECT_FALSE(type->isEnabled());
        EXPECT_FALSE(dialog->findChild<QAction*>("BtnDelete")->isEnabled()); // CanDel=Reject
        auto* role = control<QLineEdit>(dialog, "EDT_Com2");
        ASSERT_TRUE(role->isEnabled());
        role->setText("仓库主管");
        trigger(dialog, "BtnSave");
        EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), QDialog::Accepted);
    };
    open("app://MiniDictEditorInput?TableName=Dic_PositionRole&KeyField=iNo&SearchField=vType&SearchValue=供应商"
         "&Action=Insert&CanDel=Reject&Caption=职位");
    EXPECT_TRUE(shownDialog);
    EXPECT_EQ(column("select vType from Dic_PositionRole where vPositionRole = '仓库主管'"), "供应商");
    EXPECT_TRUE(messages_.empty());
}

// Editing the row of the search value by link, and deleting it after the question.
TEST_F(DictPlugInTest, AnEditLinkShowsTheRowOfItsSearchValue)
{
    onModal = [&](QWidget* dialog) {
        auto* role = control<QLineEdit>(dialog, "EDT_Com2");
        EXPECT_EQ(role->text(), "决策人;采购;技术;财务");
        EXPECT_FALSE(control<QComboBox>(dialog, "COMBO_Com1")->isEnabled());
        EXPECT_TRUE(dialog->findChild<QAction*>("BtnDelete")->isEnabled());
        answers = {mrCancel, mrOk};
        trigger(dialog, "BtnDelete");
        EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), QDialog::Rejected);
        trigger(dialog, "BtnDelete");
        EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), QDialog::Accepted);
    };
    open("app://MiniDictEditorInput?TableName=Dic_PositionRole&SearchField=vType&SearchValue=客户");
    EXPECT_EQ(messages_, std::vector<std::string>(2, "提示:确定要删除本记录吗？"));
    EXPECT_EQ(column("select count(*) from Dic_PositionRole where vType = '客户'"), "0");
    EXPECT_EQ(column("select count(*) from Sys_RecordDelete where vTableName = 'Dic_PositionRole'"), "1");
}

// From the list: several records in one opening of the dialog, a refused one among them, then
// "退出"; the list reads the rows back once the dialog is closed.
TEST_F(DictPlugInTest, TheListAddsRecordsOneAfterAnotherThroughTheDialog)
{
    exec("create table Test_Kind (iNo integer primary key autoincrement, vKind varchar(20) not null unique)");
    exec("insert into Test_Kind (vKind) values ('手机'), ('传真')");
    QWidget* w = list("app://MiniDictEditor?DictName=Test_Kind");
    TClientDataSet* rows = grid(w)->DataSet();
    int openings = 0;
    onModal = [&](QWidget* dialog) {
        ++openings;
        auto* kind = control<QLineEdit>(dialog, "EDT_Com1");
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->isEnabled());
        for (const char* name : {"卫星电话", "手机", "寻呼机", "对讲机"}) {
            kind->setText(QString::fromUtf8(name));
            trigger(dialog, "BtnSave");
            EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), 0); // still open
        }
        // The refused one was cancelled: the list's rows are as they were while the dialog is open.
        EXPECT_EQ(rows->recordCount(), 2);
        EXPECT_EQ(rows->state(), tarvix::dataset::DataSetState::Browse);
        EXPECT_EQ(kind->text(), ""); // ready for the next record
        trigger(dialog, "BtnExit");
        EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), QDialog::Accepted);
    };
    trigger(w, "BtnNew");
    EXPECT_EQ(openings, 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("UNIQUE"), std::string::npos) << messages_[0];
    EXPECT_EQ(kinds(), "手机,传真,卫星电话,寻呼机,对讲机");
    EXPECT_EQ(rows->recordCount(), 5);

    // Editing the current row.
    ASSERT_TRUE(rows->locate("vKind", "寻呼机"));
    onModal = [&](QWidget* dialog) {
        auto* kind = control<QLineEdit>(dialog, "EDT_Com1");
        EXPECT_EQ(kind->text(), "寻呼机");
        kind->setText("BP机");
        trigger(dialog, "BtnSave");
        trigger(dialog, "BtnExit");
    };
    trigger(w, "BtnEdit");
    EXPECT_EQ(kinds(), "手机,传真,卫星电话,BP机,对讲机");
}

// A required field left empty is refused with the field's own message before anything is sent,
// whether the field dictionary or only the table says it is required; the dialog stays as it was.
TEST_F(DictPlugInTest, AnEmptyRequiredFieldIsRefusedWithTheFieldsOwnMessage)
{
    QWidget* w = list("app://MiniDictEditor?DictName=Dic_PhoneKind&Caption=电话类别");
    onModal = [&](QWidget* dialog) {
        // On the screen and active, as the user has it: the refused field takes the focus.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* kind = control<QLineEdit>(dialog, "EDT_Com1");
        kind->setText("卫星电话");
        trigger(dialog, "BtnSave");
        EXPECT_EQ(kind->text(), ""); // saved, ready for the next record
        kind->clearFocus();
        ASSERT_FALSE(kind->hasFocus());
        trigger(dialog, "BtnSave");
        EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), 0);
        EXPECT_TRUE(kind->hasFocus());
        trigger(dialog, "BtnExit");
    };
    trigger(w, "BtnNew");
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:\"电话类别\"不可为空"}));
    EXPECT_EQ(column("select count(*) from Dic_PhoneKind where vPhoneKind = '卫星电话'"), "1");

    exec("create table Test_Kind (iNo integer primary key autoincrement, vKind varchar(20) not null, vNote "
         "varchar(20))");
    messages_.clear();
    onModal = [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "EDT_Com2")->setText("备注");
        trigger(dialog, "BtnSave");
        EXPECT_EQ(qobject_cast<QDialog*>(dialog)->result(), 0);
        trigger(dialog, "BtnExit");
    };
    open("app://MiniDictEditorInput?TableName=Test_Kind&Action=Insert");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "错误提示:\"类别\"不可为空"); // the column's caption, read by its name
    EXPECT_EQ(column("select count(*) from Test_Kind"), "0");
}

// The phone kinds' list and the editor's page of the same table follow each other when taken up
// again, and adding through the list's dialog leaves the list its key column.
TEST_F(DictPlugInTest, TheListAndTheEditorPageFollowEachOther)
{
    open("app://DictionaryEditor?DictTable=基础资料\\电话类别");
    std::unique_ptr<QWidget> editor(shown.data());
    ASSERT_NE(editor, nullptr);
    auto* pages = editor->findChild<QTabWidget*>("PageControl");
    ASSERT_EQ(pages->count(), 1);
    TClientDataSet* page = pages->widget(0)->findChild<TKVBDBGrid*>()->DataSet();
    shown = nullptr;
    QWidget* w = list("app://MiniDictEditor?DictName=Dic_PhoneKind&Caption=电话类别");
    TColumn* key = grid(w)->Columns().Items(0);
    ASSERT_EQ(key->Title().Caption(), "编号");
    const int keyWidth = key->Width();
    ASSERT_GT(keyWidth, 0);

    onModal = [&](QWidget* dialog) {
        control<QLineEdit>(dialog, "EDT_Com1")->setText("卫星电话");
        trigger(dialog, "BtnSave");
        trigger(dialog, "BtnExit");
    };
    trigger(w, "BtnNew");
    EXPECT_EQ(grid(w)->DataSet()->recordCount(), std::stoi(column("select count(*) from Dic_PhoneKind")));
    EXPECT_EQ(grid(w)->Columns().Items(0)->Width(), keyWidth);

    const auto activate = [](QWidget* window) {
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window, &event);
    };
    EXPECT_FALSE(page->locate("vPhoneKind", "卫星电话"));
    activate(editor.get());
    EXPECT_TRUE(page->locate("vPhoneKind", "卫星电话"));

    exec("insert into Dic_PhoneKind (vPhoneKind) values ('对讲机')");
    activate(w);
    EXPECT_TRUE(grid(w)->DataSet()->locate("vPhoneKind", "对讲机"));
}

// Taken up again while one of the client's calls waits (the user switching to another window and
// back during a save), the list and the editor read their tables once the call is over, once each,
// not inside it: a call inside the wait would run inside the handler that made the other, and a box
// of its failure would keep the other waiting past its time.
TEST_F(DictPlugInTest, TakenUpWhileACallWaitsTheWindowsReadOnceTheCallIsOver)
{
    open("app://DictionaryEditor?DictTable=基础资料\\电话类别");
    std::unique_ptr<QWidget> editor(shown.data());
    ASSERT_NE(editor, nullptr);
    TClientDataSet* page
        = editor->findChild<QTabWidget*>("PageControl")->widget(0)->findChild<TKVBDBGrid*>()->DataSet();
    shown = nullptr;
    QWidget* w = list("app://MiniDictEditor?DictName=Dic_PhoneKind&Caption=电话类别");
    QWidget other;
    for (QWidget* window : {editor.get(), w, &other}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    exec("insert into Dic_PhoneKind (vPhoneKind) values ('对讲机')");
    const int reads = server_.callsOf("GetRemoteQuery");
    int readsInTheWait = -1;
    server_.holdCalls("GetServerDate");
    tarvix::test::queueInput([&] {
        for (QWidget* window : {w, &other, editor.get(), &other, w}) {
            tarvix::test::activateThroughPlatform(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        readsInTheWait = server_.callsOf("GetRemoteQuery") - reads;
        server_.releaseHeldCalls();
    });
    connection_->GetServerDate();
    EXPECT_EQ(readsInTheWait, 0);
    EXPECT_FALSE(grid(w)->DataSet()->locate("vPhoneKind", "对讲机"));

    QCoreApplication::processEvents();
    EXPECT_EQ(server_.callsOf("GetRemoteQuery") - reads, 2);
    EXPECT_TRUE(grid(w)->DataSet()->locate("vPhoneKind", "对讲机"));
    EXPECT_TRUE(page->locate("vPhoneKind", "对讲机"));
    EXPECT_TRUE(messages_.empty());
}

} // namespace
