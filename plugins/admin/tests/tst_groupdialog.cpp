// The role dialog on the real server: names refused with their messages, a new role's code, an
// edit keeping its own name, and no role stored once every code is taken.

#include "admintesting.h"

#include "plugins/admin/groupdialog.h"
#include "plugins/admin/logic/groupcodes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using GroupDialogTest = AdminTest;

// Drives the role dialog through its own widgets: each test fills the name, clicks the confirm
// button and compares the message, the dialog's result and the rows of Sys_Group. A dialog used as
// built creates a role, while LoadGroup turns it to the row with the given iNo. Expected counts
// and codes rest on four starting roles, coded A0, B0, B1 and C2.
TEST_F(GroupDialogTest, NamesAreRefusedWhenBlankOrAnotherRolesAndTheDialogStaysOpen)
{
    TFmSys_Group dialog;
    dialog.EditvGroupName->setText("   ");
    dialog.SpeedButtonOK->click();
    EXPECT_TRUE(messaged("角色名称不能为空！"));
    dialog.EditvGroupName->setText("销售人员");
    dialog.SpeedButtonOK->click();
    EXPECT_TRUE(messaged("角色名称不能重复！"));
    // A QDialog's result starts as Rejected, so this holds only while neither click has accepted
    // the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_Group"), 4);
}

TEST_F(GroupDialogTest, ANewRoleTakesTheFirstFreeCodeAndTheNameAsTyped)
{
    // With A0, A1 and A3 taken, the gap at A2 must be filled before any later code is tried.
    server_.exec("INSERT INTO Sys_Group (vGroupID, vGroupName) VALUES ('A1', 'r1'), ('A3', 'r3')");
    TFmSys_Group dialog;
    EXPECT_EQ(dialog.windowTitle(), "新建角色");
    EXPECT_EQ(dialog.size(), QSize(480, 360));
    dialog.EditvGroupName->setText("客户经理 ");
    dialog.EditvDescript->setPlainText("管理大客户");
    dialog.SpeedButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT vGroupID FROM Sys_Group WHERE vDescript = '管理大客户'"), "A2");
    EXPECT_EQ(value("SELECT vGroupName FROM Sys_Group WHERE vGroupID = 'A2'"), "客户经理 ");
}

TEST_F(GroupDialogTest, AnEditKeepsItsOwnNameAndMayNotTakeAnothers)
{
    const int no = static_cast<int>(count("SELECT iNo FROM Sys_Group WHERE vGroupID = 'B1'"));
    TFmSys_Group dialog;
    dialog.LoadGroup(no);
    EXPECT_EQ(dialog.windowTitle(), "属性");
    EXPECT_EQ(dialog.EditvGroupName->text(), "销售人员");
    dialog.EditvGroupName->setText("销售经理");
    dialog.SpeedButtonOK->click();
    EXPECT_TRUE(messaged("角色名称不能重复！"));
    // The same dialog goes on after the refusal; its own stored name must not count as a
    // duplicate.
    dialog.EditvGroupName->setText("销售人员");
    dialog.EditvDescript->setPlainText("新的描述");
    dialog.SpeedButtonOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(value("SELECT vDescript FROM Sys_Group WHERE vGroupID = 'B1'"), "新的描述");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_Group"), 4);
}

TEST_F(GroupDialogTest, WithEveryCodeTakenNoRoleIsStored)
{
    std::string rows;
    // The four codes left out already have rows, so 256 inserts bring the table to 260 and leave
    // no code free.
    for (const std::string& code : TGroupCodes::BuildGroupIDList())
        if (code != "A0" && code != "B0" && code != "B1" && code != "C2")
            rows += std::string(rows.empty() ? "" : ",") + "('" + code + "', 'r" + code + "')";
    server_.exec("INSERT INTO Sys_Group (vGroupID, vGroupName) VALUES " + rows);
    ASSERT_EQ(count("SELECT COUNT(*) FROM Sys_Group"), 260);

    TFmSys_Group dialog;
    dialog.EditvGroupName->setText("第二百六十一");
    dialog.SpeedButtonOK->click();
    EXPECT_TRUE(messaged("角色编码已用完，不能新建角色！"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Sys_Group"), 260);
}

} // namespace
