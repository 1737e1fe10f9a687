/*
 * Lets the operator tick system users in a department tree: the constructor fills the tree, the
 * caller ticks the initial names and shows the dialog, and the ticks are then read back as a name
 * list.
 */
#include "zaru/forms/pickers/getusersfm.h"

#include "zaru/core/global.h"
#include "zaru/forms/common/userlist.h"
#include "zaru/forms/pickers/pickerdialog.h"
#include "zaru/forms/pickers/pickerlists.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// FillCheckTree stores a user number in this role for user nodes only, so a valid value, even 0,
// tells a user from a department.
bool isUser(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).isValid();
}

} // namespace

TGetUsersFm::TGetUsersFm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("GetUsersFm");
    setWindowTitle("选择系统用户");
    resize(580, 550);
    CheckTreeUser = new QTreeWidget;
    CheckTreeUser->setObjectName("CheckTreeUser");
    LayOutPicker(this, "用户", CheckTreeUser, BitBtn1, BitBtn2);
    TGlobal* global = TGlobal::GetInstance();
    FillCheckTree(
        CheckTreeUser, TPickerLists::UserNodes(global->GetDepartmentDataset(false), global->GetUserDataset(false)));
}

void TGetUsersFm::SetUsersList(const std::string& Checked)
{
    // Users missing from the list are unticked as well, so each call replaces the earlier choice.
    for (QTreeWidgetItemIterator it(CheckTreeUser); *it; ++it)
        if (isUser(*it))
            (*it)->setCheckState(
                0, TUserList::InSemicolonList(Checked, (*it)->text(0).toStdString()) ? Qt::Checked : Qt::Unchecked);
}

std::string TGetUsersFm::GetSelectUsers() const
{
    std::string users;
    for (QTreeWidgetItemIterator it(CheckTreeUser); *it; ++it)
        if (isUser(*it) && (*it)->checkState(0) == Qt::Checked)
            users += (*it)->text(0).toStdString() + ";";
    return users;
}
