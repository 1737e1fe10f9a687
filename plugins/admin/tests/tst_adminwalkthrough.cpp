// What an administrator does on the first day, through the plug-in's windows only: a new role
// and a colleague in it, a function and one of its actions granted to the role, a custom-menu
// entry taken from the sales people; then the colleague logs in and has exactly that.

#include "plugins/admin/tests/hollerttesting.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/global.h"
#include "zaru/core/mainmenumanage.h"
#include "zaru/forms/editor/weditorfm.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using AdminWalkthroughTest = AdminPlugInTest;

// Looks through every level of the named tree for a node with exactly this text and returns the
// first, or null when there is none. The window must contain a tree of that name.
QTreeWidgetItem* node(QWidget& w, const char* tree, const QString& text)
{
    auto* items = w.findChild<QTreeWidget*>(tree);
    const auto found = items->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

// One story in order, where each step needs the one before: the role, the user in it, the grant,
// the menu entry, and last the login that reads them all.
TEST_F(AdminWalkthroughTest, ANewColleagueGetsWhatWasGranted)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QWidget& console = *open<QWidget>("SysUserManage");

    // Set before the action is triggered, because the dialog is modal and has to be filled in and
    // confirmed while it is open.
    onModal = [&](QWidget* dialog) {
        control<QLineEdit>(*dialog, "EditvGroupName")->setText("客服");
        control<QPushButton>(*dialog, "SpeedButtonOK")->click();
    };
    control<QAction>(console, "ActCreateGroup")->trigger();
    ASSERT_NE(node(console, "TreeViewGroup", "客服"), nullptr);
    // The code given to the new role comes back below, in the card's node "A1|客服" and in the
    // user's stored vGroup.
    const std::string code = scalar("select vGroupID from Sys_Group where vGroupName = '客服'").asText();
    EXPECT_EQ(code, "A1");

    // The card is used through its base class and the object names of its controls. The password
    // goes into both boxes.
    onModal = [&](QWidget* form) {
        auto& card = *qobject_cast<TWEditorFm*>(form);
        control<QLineEdit>(card, "EditvUserName")->setText("kefu");
        control<QLineEdit>(card, "EditvName")->setText("王客服");
        control<QLineEdit>(card, "EditvPassword")->setText("kefu");
        control<QLineEdit>(card, "EditRevPassword")->setText("kefu");
        control<TTreeComboBox>(card, "TreeComboDepart")->SelectNode("0202|销售二部");
        node(card, "CheckTreeGroup", "A1|客服")->setCheckState(0, Qt::Checked);
        card.BtnSave->click();
        // Closing ends the modal card, so the console carries on and the queries below find the
        // saved user.
        card.close();
    };
    control<QAction>(console, "ActCreateUser")->trigger();
    EXPECT_EQ(scalar("select vGroup from Sys_SystemUser where vUserName = 'kefu'").asText(), "A1");
    EXPECT_NE(node(console, "TreeViewUser", "王客服"), nullptr) << "the user nodes are filled again";

    // The grid depends on both trees: the role whose rights are shown and the branch of functions
    // listed.
    console.findChild<QTreeWidget*>("TreeViewGroup")->setCurrentItem(node(console, "TreeViewGroup", "客服"));
    console.findChild<QTreeWidget*>("TreeViewFunc")->setCurrentItem(node(console, "TreeViewFunc", "业务"));
    auto* grid = control<TKVBStringGrid>(console, "KVBStringGridFunc");
    // Row 0 holds the headings, so the search starts at 1 and 0 can stand for a function that is
    // not listed.
    const auto rowOf = [grid](const QString& function) {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(grid->ColByName("FuncShortName"), r) == function)
                return r;
        return 0;
    };
    const int row = rowOf("供应商");
    ASSERT_GT(row, 0);
    // One click in each cell grants running the function and its Insert action; nothing is stored
    // until the OK button.
    for (const char* column : {"CanRun", "Insert"})
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->ColByName(column), row).center());
    control<QPushButton>(console, "SpeedButtonOK")->click();
    // The grant takes effect at the next login, which is why the test logs in as the colleague at
    // the end.
    EXPECT_EQ(messages_, std::vector<std::string>({"权限已经保存, 用户下次登录生效！"}));

    // The console shows the grant at once: on the colleague's grid as his role's, and on the
    // role's own grid when it is chosen again.
    console.findChild<QTabWidget*>("RzPageControl1")->setCurrentIndex(1);
    console.findChild<QTreeWidget*>("TreeViewUser")->setCurrentItem(node(console, "TreeViewUser", "王客服"));
    ASSERT_GT(rowOf("供应商"), 0);
    EXPECT_EQ(grid->Cells(grid->ColByName("CanRun"), rowOf("供应商")), "●");
    EXPECT_EQ(grid->Cells(grid->ColByName("TColor"), rowOf("供应商")), "$00E1E1E1");
    console.findChild<QTabWidget*>("RzPageControl1")->setCurrentIndex(0);
    // Another role is chosen first, since selecting the item that is already current signals no
    // change and the grid would not be filled again.
    console.findChild<QTreeWidget*>("TreeViewGroup")->setCurrentItem(node(console, "TreeViewGroup", "系统管理员"));
    console.findChild<QTreeWidget*>("TreeViewGroup")->setCurrentItem(node(console, "TreeViewGroup", "客服"));
    EXPECT_EQ(grid->Cells(grid->ColByName("CanRun"), rowOf("供应商")), "●");

    QWidget& menus = *open<QWidget>("SysMenuManage");
    menus.findChild<QTreeWidget*>("TreeviewMenu")->setCurrentItem(node(menus, "TreeviewMenu", "0102|客户跟进"));
    auto* roles = control<QListWidget>(menus, "ChecklistGroup");
    const auto sales = roles->findItems("销售人员", Qt::MatchExactly);
    ASSERT_EQ(sales.size(), 1);
    // Ticked beforehand, so unticking it is a real change.
    EXPECT_EQ(sales.front()->checkState(), Qt::Checked);
    sales.front()->setCheckState(Qt::Unchecked);
    control<QPushButton>(menus, "BitBtnSave")->click();
    EXPECT_EQ(messages_.back(), "保存成功！");
    // The stored text is role codes of two characters run together: A0B0 is A0 and B0, and the
    // sales people's code is gone.
    EXPECT_EQ(scalar("select vAllowedGroups from Sys_MenuManage where vCode = '0102'").asText(), "A0B0");

    // The supplier function is not one of this plug-in's, so it is registered here under its name
    // for the rights check. It is removed at the end because the registry outlives the test.
    registry->RegisterDLLMDIForm("业务.供应商", &TWListEditFm::staticMetaObject, nullptr);
    login("kefu", "kefu");
    // Built after the login, so the rights worked out here are the colleague's and not those of
    // admin.
    TMainMenuManage manage(registry);
    manage.UpdateDefaultFuncList();
    manage.InitFunctionsOutSide();
    manage.UpdateFunctionsList();
    manage.InitFuncState();
    EXPECT_TRUE(manage.CheckRights("业务.供应商"));
    // A function nobody granted him stays closed.
    EXPECT_FALSE(manage.CheckRights("系统管理.用户管理"));
    // Exactly the two cells clicked above; any further action in the text would fail the
    // comparison.
    EXPECT_EQ(TClientUtils::GetActionRight(TGlobal::GetInstance()->GetConnection(), "业务.供应商"), "[CanRun][Insert]");
    registry->UnRegisterFunction("业务.供应商");
}

} // namespace
