// The rights console on the real server: grants to roles and users stored in the functions'
// allowed lists (the removal statement translated for SQLite), action rights kept and shown
// again, a new client's menu following them, and roles and users deleted without leaving their
// grants behind.

#include "admintesting.h"

#include "plugins/admin/groupdialog.h"
#include "plugins/admin/usermanageform.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/core/mainmenumanage.h"
#include "platform/desktop/doubleclicks.h"
#include "tests/support/windowinput.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Opens the console, chooses a role or user and a function group, marks rights in the grid and
// compares what a save stored. Tests of stored rights use Open, the Select helpers and Click,
// which act on the widgets directly. Tests of unsaved marks use Show and the ClickAt family, which
// send input through the window so that focus and event filters take part. All helpers work on the
// current console, and a function's group must be chosen before Mark or Click can find its row.
// messages_ collects what the console said, and answers holds the replies to its questions.
class RightsConsoleTest : public AdminTest {
protected:
    // Calling this again stands for reopening: the new console is built first, then the assignment
    // destroys the old one. References to the earlier console are invalid from then on.
    TFmSys_UserManage& Open()
    {
        console = std::make_unique<TFmSys_UserManage>();
        console->resize(990, 547);
        console->show();
        // The click helpers aim at cell and node rectangles, so the window must be shown and laid
        // out before they run.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(console.get()));
        return *console;
    }

    void SelectRole(const char* name)
    {
        QTreeWidgetItem* node = Find(console->TreeViewGroup, name);
        ASSERT_NE(node, nullptr) << name;
        console->TreeViewGroup->setCurrentItem(node);
    }
    // Turning to the users' page first puts the console in user mode, so the marks that follow
    // belong to the user and not to the role.
    void SelectUser(const char* name)
    {
        console->RzPageControl1->setCurrentWidget(console->TreeViewUser);
        QTreeWidgetItem* node = Find(console->TreeViewUser, name);
        ASSERT_NE(node, nullptr) << name;
        console->TreeViewUser->setCurrentItem(node);
    }
    void SelectGroup(const char* name)
    {
        QTreeWidgetItem* node = Find(console->TreeViewFunc, name);
        ASSERT_NE(node, nullptr) << name;
        console->TreeViewFunc->setCurrentItem(node);
    }
    // Gives the cell's text: "●" for a right held through a role, "√" for the user's own, empty
    // for none. The column TColor gives the row's colour in the same way. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    QString Mark(const char* function, const char* column = "CanRun")
    {
        const int row = console->FunctionRow(function);
        EXPECT_GT(row, 0) << function;
        return console->Cell(row, column);
    }
    // One click toggles the mark, so calling this twice restores it. The event goes straight to
    // the grid's viewport, the widget whose coordinates CellRect uses.
    void Click(const char* function, const char* column = "CanRun")
    {
        TKVBStringGrid* grid = console->KVBStringGridFunc;
        const int row = console->FunctionRow(function);
        ASSERT_GT(row, 0) << function;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->ColByName(column), row).center());
    }
    // Role dialogs opened by the console are answered with this name.
    void AnswerRoleDialogs(const std::string& name)
    {
        // The name is captured by value because the hook outlives this call. Calling the helper
        // again replaces the hook, and with it the name given to the next dialog.
        SetModalHook([name](TForm* form) {
            auto* dialog = qobject_cast<TFmSys_Group*>(form);
            ASSERT_NE(dialog, nullptr);
            dialog->EditvGroupName->setText(QString::fromStdString(name));
            dialog->SpeedButtonOK->click();
        });
    }

    // ---- input through the window system, with the double-click filter the client installs
    TFmSys_UserManage& Show()
    {
        // The initializer of a local static runs once, so the filter is installed on the
        // application a single time however many consoles are shown.
        static const bool filtered = [] {
            tarvix::desktop::KeepDoubleClicksOnOneWidget(*qApp);
            return true;
        }();
        (void)filtered;
        Open();
        // Keys sent through the window reach a focused widget only while the window is active.
        QApplication::setActiveWindow(console.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(console.get()));
        // The console's questions are answered in turn (Cancel when none is left), the others with OK.
        SetMessageDialogHook([this](const TMessageDialogRequest& r) {
            // Messages are kept as caption, colon and text, the form of kAsked. When neither the
            // request nor its type gives a caption, the text stands alone.
            const std::string caption = r.Caption.empty() ? DialogTypeCaption(r.DlgType) : r.Caption;
            messages_.push_back(caption.empty() ? r.Msg : caption + ":" + r.Msg);
            // A notice without a Cancel button gets OK and uses up no answer, so a single mrYes
            // covers both the question and the message that reports the save.
            if (!(r.Buttons & mbCancel))
                return mrOk;
            const int answer = answers.empty() ? mrCancel : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return answer;
        });
        return *console;
    }
    // Translates the point from the inner widget to the console and clicks the native window, so
    // Qt itself finds the target and the application's event filters see the click.
    void ClickAt(QWidget* in, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(console->windowHandle(), button, {}, in->mapTo(console.get(), at));
    }
    // visualItemRect counts from the viewport, not from the tree's frame, so the viewport is the
    // widget to map from.
    void ClickNode(QTreeWidget* tree, const char* name, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem* node = Find(tree, name);
        ASSERT_NE(node, nullptr) << name;
        ClickAt(tree->viewport(), tree->visualItemRect(node).center(), button);
    }
    void ClickMark(const char* function, const char* column = "CanRun")
    {
        TKVBStringGrid* grid = console->KVBStringGridFunc;
        const int row = console->FunctionRow(function);
        ASSERT_GT(row, 0) << function;
        ClickAt(grid->viewport(), grid->CellRect(grid->ColByName(column), row).center());
    }
    void ClickTab(int index)
    {
        QTabBar* bar = console->RzPageControl1->tabBar();
        ClickAt(bar, bar->tabRect(index).center());
    }
    // Clicks the button the toolbar made for the action; calling trigger() would skip the mouse
    // handling under test.
    void ClickTool(QAction* action) { tarvix::test::clickThroughWindow(console->ToolBar1->widgetForAction(action)); }
    static QString Current(QTreeWidget* tree)
    {
        return tree->currentItem() ? tree->currentItem()->text(0) : QString();
    }
    // Current and selected nodes are separate states in a Qt tree. A refused change must restore
    // both, or the highlight would name another node than the grid shows.
    static QStringList Selected(QTreeWidget* tree)
    {
        QStringList texts;
        for (const QTreeWidgetItem* node : tree->selectedItems())
            texts << node->text(0);
        return texts;
    }
    static constexpr const char* kAsked = "提示:权限尚未保存，是否保存？";

    std::unique_ptr<TFmSys_UserManage> console;
    // Taken from the front, one for each question that offers Cancel.
    std::deque<int> answers;
};

TEST_F(RightsConsoleTest, GrantingARoleChangesOnlyTheListedFunctions)
{
    Open();
    SelectRole("销售人员");
    SelectGroup("业务");
    // The allowed lists start as A0C2 for 业务.客户中心 and A0B1 for 业务.跟进记录, so only the second is
    // marked for B1.
    EXPECT_EQ(Mark("业务.客户中心"), "");
    EXPECT_EQ(Mark("业务.跟进记录"), "●");
    // FunctionRow gives -1 for a function outside the chosen group.
    EXPECT_EQ(console->FunctionRow("其他.计算器"), -1);

    Click("业务.客户中心");
    Click("业务.跟进记录");
    EXPECT_EQ(Mark("业务.客户中心"), "●");
    EXPECT_EQ(Mark("业务.跟进记录"), "");
    console->SpeedButtonOK->click();
    EXPECT_TRUE(messaged("权限已经保存, 用户下次登录生效！"));
    // B1 goes between the codes already there, turning A0C2 into A0B1C2, while the other list
    // loses B1 and becomes A0.
    EXPECT_EQ(allowedGroups("业务.客户中心"), "A0B1C2");
    EXPECT_EQ(allowedGroups("业务.跟进记录"), "A0");
    EXPECT_EQ(allowedGroups("其他.计算器"), "A0B1C2") << "a function not listed keeps its roles";

    // A second click in the still open console revokes the grant, and the list returns to its
    // starting value.
    Click("业务.客户中心");
    console->SpeedButtonOK->click();
    EXPECT_EQ(allowedGroups("业务.客户中心"), "A0C2");
}

TEST_F(RightsConsoleTest, AdministratorsRowsAreGreyAndTheModuleRootShowsNothing)
{
    Open();
    SelectRole("系统管理员");
    SelectGroup("业务");
    // The grey colour is read from the TColor column for every function of the group; the other
    // role chosen below must have it cleared again.
    for (const char* function : {"业务.客户中心", "业务.跟进记录"})
        EXPECT_EQ(Mark(function, "TColor"), "$00E1E1E1") << function;
    SelectRole("销售人员");
    EXPECT_EQ(Mark("业务.客户中心", "TColor"), "");

    SelectGroup("功能");
    EXPECT_EQ(console->FunctionRow("业务.客户中心"), -1);
    // The grid keeps two rows even when it lists no function, so the row count alone does not tell
    // that it is empty.
    EXPECT_EQ(console->KVBStringGridFunc->RowCount(), 2);
    // Saving while no function is listed must still succeed, and must not take that as a revoke:
    // B1 stays in A0B1.
    console->SpeedButtonOK->click();
    EXPECT_TRUE(messaged("权限已经保存, 用户下次登录生效！"));
    EXPECT_EQ(allowedGroups("业务.跟进记录"), "A0B1");
}

TEST_F(RightsConsoleTest, OneUserIsGrantedWhatARoleDoesNotAlreadyGive)
{
    Open();
    // The user's role B1 is in the list A0B1 of 业务.跟进记录, which gives the grey "●" without any
    // grant to the user.
    SelectUser("张销售"); // sales, role B1
    EXPECT_EQ(console->Mode(), TRightsMode::User);
    SelectGroup("业务");
    EXPECT_EQ(Mark("业务.跟进记录"), "●");
    EXPECT_EQ(Mark("业务.跟进记录", "TColor"), "$00E1E1E1");
    EXPECT_EQ(Mark("业务.客户中心"), "");

    Click("业务.跟进记录");
    EXPECT_EQ(Mark("业务.跟进记录"), "●") << "granted through the role: not the user's to toggle";
    Click("业务.客户中心");
    EXPECT_EQ(Mark("业务.客户中心"), "√");
    // Clearing and selecting all touch only what is the user's own: the role's "●" outlasts the
    // first, and the second adds "√" in the action columns as well as in CanRun.
    console->BitBtnSelUn->click();
    EXPECT_EQ(Mark("业务.客户中心"), "");
    EXPECT_EQ(Mark("业务.跟进记录"), "●");
    console->BitBtnSelAll->click();
    EXPECT_EQ(Mark("业务.客户中心"), "√");
    EXPECT_EQ(Mark("业务.客户中心", "Insert"), "√");
    console->SpeedButtonOK->click();
    // Each name has a comma on both sides, so ",li," cannot be found inside ",lily,".
    EXPECT_EQ(allowedUsers("业务.客户中心"), ",sales,");
    EXPECT_EQ(allowedUsers("业务.跟进记录"), ",li,lily,") << "a role's grant is not stored for the user";
}

TEST_F(RightsConsoleTest, ActionRightsAreSavedAndShownAgainAfterReopening)
{
    Open();
    SelectRole("销售人员");
    SelectGroup("业务");
    Click("业务.客户中心");
    Click("业务.客户中心", "Insert");
    console->SpeedButtonOK->click();
    // Each marked column is stored by name in brackets, CanRun first.
    EXPECT_EQ(value("SELECT vActions FROM Sys_ActionRight WHERE vGroupID = 'B1' AND vFunctionName = '业务.客户中心'"),
        "[CanRun][Insert]");
    // This function was not clicked, yet the save writes a row for it too, since it is listed in
    // the group and marked for the role.
    EXPECT_EQ(value("SELECT vActions FROM Sys_ActionRight WHERE vGroupID = 'B1' AND vFunctionName = '业务.跟进记录'"),
        "[CanRun]");

    // A second save edits the rows the first appended.
    const std::int64_t saved = count("SELECT COUNT(*) FROM Sys_ActionRight WHERE vGroupID = 'B1'");
    Click("业务.客户中心", "Edit");
    console->SpeedButtonOK->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_ActionRight WHERE vGroupID = 'B1'"), saved);

    // The new console has to read the marks from the database, as nothing is left of the old grid.
    Open();
    SelectRole("销售人员");
    SelectGroup("业务");
    EXPECT_EQ(Mark("业务.客户中心", "Insert"), "●");
    EXPECT_EQ(Mark("业务.客户中心", "Edit"), "●");
    EXPECT_EQ(Mark("业务.跟进记录", "Insert"), "");
    // 客服 may run 业务.客户中心 through C2 but has no action rights there; the marks of B1 must not stay
    // on screen.
    SelectRole("客服");
    EXPECT_EQ(Mark("业务.客户中心", "Insert"), "");
}

// The grant and its action rights are stored, together, before the console says so: a client
// closed at the message has lost nothing, and a write that fails takes the whole grant back and
// says why instead.
TEST_F(RightsConsoleTest, TheWholeGrantIsStoredBeforeTheMessageOrNothingIs)
{
    // Joins both halves of a grant into one text, with "-" where no action row exists, so a
    // half-written state differs from either complete one.
    const auto stored = [this] {
        const auto actions = rows("SELECT vActions FROM Sys_ActionRight WHERE vGroupID = 'B1' AND vFunctionName = "
                                  "'业务.客户中心'");
        return allowedGroups("业务.客户中心") + " " + (actions.rows.empty() ? "-" : actions.rows[0][0].asText());
    };
    Open();
    SelectRole("销售人员");
    SelectGroup("业务");
    Click("业务.客户中心");
    Click("业务.客户中心", "Insert");
    std::vector<std::string> storedAtMessage;
    // This hook replaces the earlier one and runs while the message is up, before click() returns.
    // What it reads is therefore what a client closed at that moment would have left behind.
    SetMessageDialogHook([&](const TMessageDialogRequest& r) {
        messages_.push_back(r.Msg);
        storedAtMessage.push_back(stored());
        return mrOk;
    });
    console->SpeedButtonOK->click();
    EXPECT_EQ(messages_, std::vector<std::string>({"权限已经保存, 用户下次登录生效！"}));
    EXPECT_EQ(storedAtMessage, std::vector<std::string>({"A0B1C2 [CanRun][Insert]"}));

    // The first save already appended the action rows, so the next one must update them and runs
    // into this trigger. Sys_ActionRight alone is blocked; the function's allowed list could still
    // be written.
    server_.dm().Execute("CREATE TRIGGER RefuseActions BEFORE UPDATE ON Sys_ActionRight "
                         "BEGIN SELECT RAISE(ABORT, '动作权限被锁定'); END",
        {.native = true});
    messages_.clear();
    // Both marks are taken off. Had only the revoke been kept, the list would read A0C2.
    Click("业务.客户中心");
    Click("业务.客户中心", "Insert");
    console->SpeedButtonOK->click();
    EXPECT_EQ(stored(), "A0B1C2 [CanRun][Insert]") << "the revoke went back with the action rights";
    // A single message, carrying the trigger's text, also shows that success was not announced.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("动作权限被锁定"), std::string::npos) << messages_[0];
}

TEST_F(RightsConsoleTest, ANewClientsMenuFollowsTheGrant)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    // The registry is one shared instance that outlives the test, so the entry is taken out again
    // at the end.
    registry->RegisterDLLMDIForm("业务.客户中心", &TFmSys_UserManage::staticMetaObject, nullptr);
    // Plays a client starting anew: it logs in as sales, builds a fresh menu manager, loads it and
    // only then asks for the right. Logging in as admin again matters because the console goes on
    // saving after each call.
    auto salesMaySee = [&] {
        login("sales", "sales");
        TMainMenuManage manage(registry);
        manage.UpdateDefaultFuncList();
        manage.InitFunctionsOutSide();
        manage.UpdateFunctionsList();
        manage.InitFuncState();
        const bool allowed = manage.CheckRights("业务.客户中心");
        login("admin", "admin");
        return allowed;
    };
    // The user's only role is B1, which the starting list A0C2 does not hold.
    EXPECT_FALSE(salesMaySee());

    Open();
    SelectRole("销售人员");
    SelectGroup("业务");
    Click("业务.客户中心");
    console->SpeedButtonOK->click();
    EXPECT_TRUE(salesMaySee());

    Click("业务.客户中心");
    console->SpeedButtonOK->click();
    EXPECT_FALSE(salesMaySee());
    registry->UnRegisterFunction("业务.客户中心");
}

TEST_F(RightsConsoleTest, AdministratorsAreNeitherDeletedNorTheirRole)
{
    Open();
    SelectRole("系统管理员");
    console->DeleteGroup();
    EXPECT_TRUE(messaged(" 不能删除管理员角色！ "));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_Group WHERE vGroupID = 'A0'"), 1);

    // 系统管理员 is both a role and the shown name of the user admin; the tree searched decides which
    // of the two is meant.
    SelectUser("系统管理员");
    console->DeleteUser();
    EXPECT_TRUE(messaged("不允许删除管理员！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_SystemUser WHERE vUserName = 'admin'"), 1);
}

TEST_F(RightsConsoleTest, ADeletedRolesCodeLeavesEveryGrantSoTheNextRoleInheritsNothing)
{
    Open();
    AnswerRoleDialogs("临时");
    console->ActCreateGroup->trigger();
    // With A0 taken, A1 is the first free code. The rows inserted below name A1 directly, so the
    // test stops here if the role got another.
    ASSERT_EQ(value("SELECT vGroupID FROM Sys_Group WHERE vGroupName = '临时'"), "A1");
    SelectRole("临时");
    SelectGroup("业务");
    Click("业务.客户中心");
    Click("业务.客户中心", "Insert");
    console->SpeedButtonOK->click();
    ASSERT_EQ(allowedGroups("业务.客户中心"), "A0A1C2");
    // The code stands first here, alone in the page row and last in the popup row, so its removal
    // is tried at each position. The users below hold it last and alone, there parted by a
    // semicolon.
    server_.exec("INSERT INTO Sys_MenuManage (vCode, vAlias, vAllowedGroups) VALUES ('81', '客户', 'A1B1')");
    server_.exec(
        "INSERT INTO Sys_PageControl (vReceiptType, vPageCaption, vAllowedGroups) VALUES ('客户', '联系人', 'A1')");
    server_.exec("INSERT INTO Sys_Popupmenu (vFunctionName, vCode, vAllowedGroups) VALUES ('客户', '01', 'A0A1')");
    server_.exec("INSERT INTO Sys_SystemUser (vUserName, vName, vDepartCode, vDepartment, vGroup) VALUES "
                 "('kefu', '客服一', '0201', '销售一部', 'B1;A1'), ('solo', '独行', '0201', '销售一部', 'A1')");

    SelectRole("临时");
    console->DeleteGroup();
    EXPECT_TRUE(messaged("是否确定删除 临时 ?"));
    EXPECT_FALSE(messaged("出现异常, 删除失败"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_Group WHERE vGroupName = '临时'"), 0);
    // Only the two characters of A1 go: A0A1C2 becomes A0C2 and the neighbours stay whole.
    EXPECT_EQ(allowedGroups("业务.客户中心"), "A0C2");
    EXPECT_EQ(value("SELECT vAllowedGroups FROM Sys_MenuManage WHERE vCode = '81'"), "B1");
    EXPECT_EQ(value("SELECT vAllowedGroups FROM Sys_PageControl WHERE vPageCaption = '联系人'"), "");
    EXPECT_EQ(value("SELECT vAllowedGroups FROM Sys_Popupmenu WHERE vFunctionName = '客户'"), "A0");
    // The separator goes with the code, leaving B1 and not "B1;".
    EXPECT_EQ(value("SELECT vGroup FROM Sys_SystemUser WHERE vUserName = 'kefu'"), "B1");
    EXPECT_EQ(value("SELECT vGroup FROM Sys_SystemUser WHERE vUserName = 'solo'"), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_ActionRight WHERE vGroupID = 'A1'"), 0);
    EXPECT_EQ(value("SELECT vGroup FROM Sys_SystemUser WHERE vUserName = 'sales'"), "B1");

    // The freed code is given out again, which is why a leftover A1 in any list would hand its
    // grants to this role.
    AnswerRoleDialogs("新角色");
    console->ActCreateGroup->trigger();
    EXPECT_EQ(value("SELECT vGroupID FROM Sys_Group WHERE vGroupName = '新角色'"), "A1");
    SelectRole("新角色");
    SelectGroup("业务");
    EXPECT_EQ(Mark("业务.客户中心"), "");
    EXPECT_EQ(Mark("业务.客户中心", "Insert"), "");
}

TEST_F(RightsConsoleTest, AUserNameHoldingAQuoteIsGrantedAndDeletedAlone)
{
    // The doubled quote is SQL's way of writing one, so the stored name is o'neil. Without a role,
    // every mark this user shows is a grant of its own.
    server_.exec("INSERT INTO Sys_SystemUser (vUserName, vName, vDepartCode, vDepartment, vGroup) VALUES "
                 "('o''neil', '奥尼尔', '0201', '销售一部', '')");
    // Owning a customer makes the first deletion fail, so refusal and success are both seen with
    // the same name.
    server_.exec("INSERT INTO Cust_Customer (vCustomerName, vOwner) VALUES ('测试客户', 'o''neil')");
    Open();
    SelectUser("奥尼尔");
    SelectGroup("业务");
    Click("业务.客户中心");
    Click("业务.客户中心", "Edit");
    console->SpeedButtonOK->click();
    EXPECT_EQ(allowedUsers("业务.客户中心"), ",o'neil,");
    EXPECT_EQ(allowedUsers("业务.跟进记录"), ",li,lily,");
    EXPECT_EQ(value("SELECT vActions FROM Sys_ActionRight WHERE vUserName = 'o''neil' AND vFunctionName = "
                    "'业务.客户中心'"),
        "[CanRun][Edit]");
    Open();
    SelectUser("奥尼尔");
    SelectGroup("业务");
    EXPECT_EQ(Mark("业务.客户中心"), "√");
    EXPECT_EQ(Mark("业务.客户中心", "Edit"), "√");

    // The procedure refuses while the user owns a customer; its text is shown.
    messages_.clear();
    // Exactly one message is expected and it must name the user; the row has to be still there
    // afterwards.
    console->DeleteUser();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("o'neil"), std::string::npos) << messages_[0];
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_SystemUser WHERE vUserName = 'o''neil'"), 1);

    server_.exec("DELETE FROM Cust_Customer WHERE vOwner = 'o''neil'");
    // Nothing else changed since the refusal, so the same call must now go through.
    console->DeleteUser();
    EXPECT_FALSE(messaged("出现异常, 删除失败"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_SystemUser WHERE vUserName = 'o''neil'"), 0);
    // Searching for neil alone also catches a name cut at its quote; the other users' list must
    // keep its text.
    EXPECT_EQ(allowedUsers("业务.客户中心").find("neil"), std::string::npos);
    EXPECT_EQ(allowedUsers("业务.跟进记录"), ",li,lily,");
}

TEST_F(RightsConsoleTest, UsersAreCreatedAndEditedThroughTheUserCardsLinks)
{
    Open();
    console->ActCreateUser->trigger();
    SelectUser("张销售");
    console->NUserProperty->trigger();
    // The key in the edit link is iUserNo, read from the table because the number is given by the
    // database. The insert link carries no key.
    const std::string salesNo = value("SELECT iUserNo FROM Sys_SystemUser WHERE vUserName = 'sales'");
    EXPECT_EQ(
        links, (std::vector<std::string> {"SystemUser?Action=INSERT", "SystemUser?Action=Edit&KeyField=" + salesNo}));
}

// 客服's marks on 业务, and another group clicked: Cancel keeps the group and the marks, No shows
// the other group and stores nothing, Yes stores the marks as 确定 does and then shows it.
TEST_F(RightsConsoleTest, UnsavedMarksAreStoredDroppedOrKeptAsAnswered)
{
    TFmSys_UserManage& c = Show();
    // A console just shown has the first role and the function root selected, so no functions are
    // listed until a group is clicked.
    EXPECT_EQ(Selected(c.TreeViewGroup), QStringList({"系统管理员"}));
    EXPECT_EQ(Selected(c.TreeViewFunc), QStringList({"功能"}));
    ClickNode(c.TreeViewGroup, "客服");
    ClickNode(c.TreeViewFunc, "业务");
    ASSERT_EQ(Mark("业务.跟进记录"), "");
    ClickMark("业务.跟进记录");
    ClickMark("业务.跟进记录", "Insert");
    // Neither choosing a role and group without marks pending nor the marking itself asks
    // anything.
    EXPECT_TRUE(messages_.empty());

    answers = {mrCancel};
    ClickNode(c.TreeViewFunc, "其他");
    EXPECT_EQ(messages_, std::vector<std::string>({kAsked}));
    // The click has already moved the tree when the question comes, so Cancel must bring back the
    // current node as well as the selection.
    EXPECT_EQ(Current(c.TreeViewFunc), "业务");
    EXPECT_EQ(Selected(c.TreeViewFunc), QStringList({"业务"}));
    EXPECT_EQ(Mark("业务.跟进记录"), "●");
    EXPECT_EQ(Mark("业务.跟进记录", "Insert"), "●");
    EXPECT_EQ(allowedGroups("业务.跟进记录"), "A0B1");

    answers = {mrNo};
    ClickNode(c.TreeViewFunc, "其他");
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(Current(c.TreeViewFunc), "其他");
    EXPECT_EQ(allowedGroups("业务.跟进记录"), "A0B1");
    // Coming back reads the stored rights again, and the marks dropped with No are gone.
    ClickNode(c.TreeViewFunc, "业务");
    EXPECT_EQ(messages_.size(), 2u) << "nothing marked, nothing asked";
    EXPECT_EQ(Mark("业务.跟进记录"), "");

    ClickMark("业务.跟进记录");
    ClickMark("业务.跟进记录", "Insert");
    answers = {mrYes};
    ClickNode(c.TreeViewFunc, "其他");
    // The question comes before the notice of the save, and the move to the other group follows
    // both.
    EXPECT_EQ(messages_, std::vector<std::string>({kAsked, kAsked, kAsked, "权限已经保存, 用户下次登录生效！"}));
    EXPECT_EQ(allowedGroups("业务.跟进记录"), "A0B1C2");
    EXPECT_EQ(value("SELECT vActions FROM Sys_ActionRight WHERE vGroupID = 'C2' AND vFunctionName = '业务.跟进记录'"),
        "[CanRun][Insert]");
    EXPECT_EQ(Current(c.TreeViewFunc), "其他");
    ClickNode(c.TreeViewFunc, "业务");
    EXPECT_EQ(Mark("业务.跟进记录", "Insert"), "●");
    // The save leaves nothing pending, so the last change of group added no fourth question.
    EXPECT_EQ(messages_.size(), 4u);
}

// Every other way the grid would show something else asks the same; Cancel leaves the console as
// it was, No goes on without storing. 取消 closes without asking, as it says.
TEST_F(RightsConsoleTest, EveryWayAwayFromUnsavedMarksAsks)
{
    // go runs twice for each entry, answered first with Cancel and then with No, so it must work
    // again from an unchanged console.
    struct Way {
        const char* name;
        std::function<void()> go;
        // What shows the console went on (with No).
        std::function<bool()> wentOn;
    };
    // The console is looked up at each call, because every round of the loop replaces it.
    const auto roleIs = [this](const char* role) { return Current(console->TreeViewGroup) == role; };
    // Refreshing changes neither role nor group, so its sign of going on is that the unsaved mark
    // has vanished.
    const std::vector<Way> ways {
        {"another role", [&] { ClickNode(console->TreeViewGroup, "销售人员"); }, [&] { return roleIs("销售人员"); }},
        {"a role by the keys",
            [&] {
                // 客服 is last in the list, so Up reaches another role; which one does not matter
                // here.
                console->TreeViewGroup->setFocus();
                tarvix::test::keyThroughWindow(console->TreeViewGroup, Qt::Key_Up);
            },
            [&] { return !roleIs("客服"); }},
        {"a role by a right click",
            [&] {
                // A right click selects the role and also opens its menu, which has to be closed
                // before more input can reach the window.
                ClickNode(console->TreeViewGroup, "销售人员", Qt::RightButton);
                console->PopupMenuGroupDetail->close();
            },
            [&] { return roleIs("销售人员"); }},
        {"the users' tab", [&] { ClickTab(1); }, [&] { return console->Mode() == TRightsMode::User; }},
        {"刷新", [&] { ClickTool(console->ActRefreshUser); }, [&] { return Mark("业务.跟进记录") == ""; }},
        {"退出", [&] { ClickTool(console->ActExit); }, [&] { return !console->isVisible(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Every way starts from a new console with one unsaved mark. The unique_ptr owns it and
        // isVisible is read after 退出, so it has to outlive its own closing.
        TFmSys_UserManage& c = Show();
        // The console frees itself when it closes.
        c.setAttribute(Qt::WA_DeleteOnClose, false);
        ClickNode(c.TreeViewGroup, "客服");
        ClickNode(c.TreeViewFunc, "业务");
        ClickMark("业务.跟进记录");
        messages_.clear();
        answers = {mrCancel};
        way.go();
        EXPECT_EQ(messages_, std::vector<std::string>({kAsked}));
        EXPECT_TRUE(c.isVisible());
        // After Cancel the role, its highlight, the mode, the page and the mark must all be as
        // before; a page that changed while the mode did not would show one thing and save
        // another.
        EXPECT_EQ(Current(c.TreeViewGroup), "客服");
        EXPECT_EQ(Selected(c.TreeViewGroup), QStringList({"客服"}));
        EXPECT_EQ(c.Mode(), TRightsMode::Role);
        EXPECT_EQ(c.RzPageControl1->currentIndex(), 0);
        EXPECT_EQ(Mark("业务.跟进记录"), "●");
        answers = {mrNo};
        way.go();
        EXPECT_EQ(messages_.size(), 2u);
        EXPECT_TRUE(way.wentOn());
        // The marks were never stored, so C2 is missing from A0B1 and the next round begins with
        // the same rights.
        EXPECT_EQ(allowedGroups("业务.跟进记录"), "A0B1");
    }

    // A user's marks, and the tab changed back with Yes: stored for the user.
    TFmSys_UserManage& c = Show();
    ClickTab(1);
    ClickNode(c.TreeViewUser, "张销售");
    ClickNode(c.TreeViewFunc, "业务");
    ClickMark("业务.客户中心");
    answers = {mrYes};
    // The answer must be carried out before the mode changes, or the mark would be saved for a
    // role instead of sales.
    ClickTab(0);
    EXPECT_EQ(c.Mode(), TRightsMode::Role);
    EXPECT_EQ(allowedUsers("业务.客户中心"), ",sales,");

    // Back on the roles' page this click leaves a new mark unsaved, so the silent closing below is
    // not due to a clean grid.
    ClickMark("业务.客户中心");
    messages_.clear();
    // The console frees itself once closed.
    const QPointer<TFmSys_UserManage> closing = console.release();
    // The unique_ptr has let go of the console, otherwise it would be deleted twice. The reference
    // c is still valid for this click but not after the deferred deletion.
    tarvix::test::clickThroughWindow(c.SpeedButtonCancel);
    // No event loop runs here, so the deletion that closing posted has to be delivered by hand;
    // the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(allowedUsers("业务.客户中心"), ",sales,");
}

} // namespace
