// Menu authorization on the real server: check states from a menu row, users told apart by the
// ";" enclosure, roles saved in list order, nothing saved before an entry is chosen, and the
// cached row following the post.

#include "admintesting.h"

#include "plugins/admin/admintrees.h"
#include "plugins/admin/menurightsform.h"
#include "zaru/core/global.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Puts users and menu entries into the database, then works the authorization form through its
// trees, role list and buttons. Select makes an entry current, which fills the check states that
// User and CheckedRoles read back. Saves are judged by the columns of Sys_MenuManage. The
// constructor builds the form last, so the inserted rows are there before it opens.
class MenuRightsTest : public AdminTest {
protected:
    MenuRightsTest()
    {
        // The name li is the beginning of lily, so a plain substring search would confuse the two.
        // Department code 09 has no matching department, which keeps lost out of the tree.
        server_.exec("INSERT INTO Sys_SystemUser (vUserName, vName, vDepartCode, vDepartment, vGroup, bIsUse) VALUES "
                     "('li', '李', '0201', '销售一部', 'B1', 0), ('lily', '莉莉', '0201', '销售一部', 'B1', 1),"
                     "('lost', '无部门', '09', '不存在', 'B1', 0)");
        // 8101 belongs below 81 because its code begins with it. Role codes stand side by side,
        // two characters each, while user names are parted by semicolons.
        server_.exec("INSERT INTO Sys_MenuManage (vCode, vAlias, bShare, vAllowedGroups, vAllowedUsers) VALUES "
                     "('81', '客户', 0, 'A0B1', 'lily;manager'), ('8101', '客户中心', 1, '', ''),"
                     "('82', '报表', 0, 'C2', 'li')");
        form = std::make_unique<TSysMenuFm>();
    }

    // A failed ASSERT_NE returns from this helper only; the calling test carries on with the entry
    // that was current before.
    void Select(const char* node)
    {
        QTreeWidgetItem* item = Find(form->TreeviewMenu, node);
        ASSERT_NE(item, nullptr) << node;
        form->TreeviewMenu->setCurrentItem(item);
    }
    // The name must be in the tree, since Find gives null for a missing user and the result is
    // used at once.
    Qt::CheckState User(const char* name) { return Find(form->CheckTreeUser, name)->checkState(0); }
    std::vector<std::string> CheckedRoles()
    {
        std::vector<std::string> names;
        for (int i = 0; i < form->ChecklistGroup->count(); ++i)
            if (form->ChecklistGroup->item(i)->checkState() == Qt::Checked)
                names.push_back(form->ChecklistGroup->item(i)->text().toStdString());
        return names;
    }

    std::unique_ptr<TSysMenuFm> form;
};

TEST_F(MenuRightsTest, TreesFollowTheCodesAndUsersHangBelowTheirDepartment)
{
    EXPECT_EQ(form->windowTitle(), "菜单授权");
    QTreeWidgetItem* customers = Find(form->TreeviewMenu, "81|客户");
    ASSERT_NE(customers, nullptr);
    ASSERT_EQ(customers->childCount(), 1);
    EXPECT_EQ(customers->child(0)->text(0), "8101|客户中心");
    EXPECT_EQ(Find(form->TreeviewMenu, "82|报表")->parent(), nullptr);

    std::vector<std::string> roles;
    for (int i = 0; i < form->ChecklistGroup->count(); ++i)
        roles.push_back(form->ChecklistGroup->item(i)->text().toStdString());
    // The order is that of the codes A0, B0, B1 and C2; the saving test picks items by these
    // positions.
    EXPECT_EQ(roles, (std::vector<std::string> {"系统管理员", "销售经理", "销售人员", "客服"}));

    QTreeWidgetItem* li = Find(form->CheckTreeUser, "li");
    ASSERT_NE(li, nullptr);
    EXPECT_EQ(li->parent()->text(0), "0201|销售一部");
    EXPECT_EQ(li->parent()->parent()->text(0), "02|销售部");
    EXPECT_GE(NodeNumber(li), 1);
    EXPECT_EQ(Find(form->CheckTreeUser, "lost"), nullptr) << "a user no department matches is not offered";
}

TEST_F(MenuRightsTest, ChoosingAnEntryShowsItsSharingRolesAndUsers)
{
    EXPECT_FALSE(form->BitBtnSave->isEnabled());
    EXPECT_FALSE(form->BitBtnRecover->isEnabled());
    Select("81|客户");
    EXPECT_TRUE(form->BitBtnSave->isEnabled());
    EXPECT_EQ(form->EditSelected->text(), "81|客户");
    EXPECT_FALSE(form->CheckBoxShare->isChecked());
    // A0B1 is read as the two codes A0 and B1.
    EXPECT_EQ(CheckedRoles(), (std::vector<std::string> {"系统管理员", "销售人员"}));
    EXPECT_EQ(User("lily"), Qt::Checked);
    EXPECT_EQ(User("li"), Qt::Unchecked) << "li is not lily";
    EXPECT_EQ(User("manager"), Qt::Checked);

    Select("82|报表");
    EXPECT_EQ(User("li"), Qt::Checked);
    EXPECT_EQ(User("lily"), Qt::Unchecked);
    EXPECT_EQ(CheckedRoles(), (std::vector<std::string> {"客服"}));

    Select("8101|客户中心");
    EXPECT_TRUE(form->CheckBoxShare->isChecked());
    // This row names no roles, so the mark left by the entry shown before must have been cleared.
    EXPECT_TRUE(CheckedRoles().empty());

    // "恢复" shows the row again after changes.
    form->SetAllGroups(true);
    form->SetAllUsers(true);
    EXPECT_EQ(Find(form->CheckTreeUser, "02|销售部")->checkState(0), Qt::Checked);
    form->BitBtnRecover->click();
    EXPECT_TRUE(CheckedRoles().empty());
    EXPECT_EQ(User("li"), Qt::Unchecked);
}

TEST_F(MenuRightsTest, SavingWritesRolesInListOrderAndUsersBySemicolons)
{
    Select("82|报表");
    form->SetAllGroups(false);
    // B1 is checked before A0 on purpose: the stored A0B1 must come from the list's order, not
    // from the order of checking.
    form->ChecklistGroup->item(2)->setCheckState(Qt::Checked); // 销售人员 B1
    form->ChecklistGroup->item(0)->setCheckState(Qt::Checked); // 系统管理员 A0
    // Only the roles were cleared above, so li is still checked from the row and lily joins it.
    Find(form->CheckTreeUser, "lily")->setCheckState(0, Qt::Checked);
    Find(form->CheckTreeUser, "02|销售部")->setCheckState(0, Qt::Checked); // a department is no user
    form->CheckBoxShare->setChecked(true);
    form->BitBtnSave->click();
    EXPECT_TRUE(messaged("保存成功！"));
    EXPECT_EQ(value("SELECT vAllowedGroups FROM Sys_MenuManage WHERE vCode = '82'"), "A0B1");
    EXPECT_EQ(value("SELECT vAllowedUsers FROM Sys_MenuManage WHERE vCode = '82'"), "li;lily");
    EXPECT_EQ(value("SELECT bShare FROM Sys_MenuManage WHERE vCode = '82'"), "1");
    // The entry that was not chosen keeps its users.
    EXPECT_EQ(value("SELECT vAllowedUsers FROM Sys_MenuManage WHERE vCode = '81'"), "lily;manager");

    // The cached row holds what was saved: choosing the entry again shows it.
    Select("81|客户");
    Select("82|报表");
    EXPECT_EQ(CheckedRoles(), (std::vector<std::string> {"系统管理员", "销售人员"}));
    EXPECT_EQ(User("lily"), Qt::Checked);
    TClientDataSet* menu = TGlobal::GetInstance()->GetMenuDataset(false);
    ASSERT_TRUE(menu->locate("vCode", std::string("82")));
    EXPECT_EQ(menu->fieldByName("vAllowedUsers").asString(), "li;lily");
}

TEST_F(MenuRightsTest, NothingIsSavedBeforeAnEntryIsChosen)
{
    // Everything is checked first, so a save that went through would visibly change the row of 81.
    form->SetAllGroups(true);
    form->SetAllUsers(true);
    // The handler is called directly because the button is disabled until an entry is chosen, and
    // click() on a disabled button does nothing.
    form->BitBtnSaveClick();
    EXPECT_FALSE(messaged("保存成功！"));
    EXPECT_EQ(value("SELECT vAllowedGroups FROM Sys_MenuManage WHERE vCode = '81'"), "A0B1");
    EXPECT_EQ(value("SELECT vAllowedUsers FROM Sys_MenuManage WHERE vCode = '81'"), "lily;manager");
}

} // namespace
