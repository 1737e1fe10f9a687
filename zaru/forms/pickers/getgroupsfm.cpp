/*
 * Turns a choice of roles into a text of codes and back: the constructor fills the check tree,
 * SetGroupsList ticks nodes from such a text, and GetSelectGroups reads the ticks.
 */
#include "zaru/forms/pickers/getgroupsfm.h"

#include "zaru/core/clientutils.h"
#include "zaru/core/global.h"
#include "zaru/forms/pickers/pickerdialog.h"
#include "zaru/forms/pickers/pickerlists.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

TGetGroupsFm::TGetGroupsFm(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName("GetGroupsFm");
    setWindowTitle("选择角色");
    resize(580, 550);
    CheckTreeGroups = new QTreeWidget;
    CheckTreeGroups->setObjectName("CheckTreeGroups");
    LayOutPicker(this, "角色", CheckTreeGroups, BitBtn1, BitBtn2);
    FillCheckTree(CheckTreeGroups, TPickerLists::RoleNodes(TGlobal::GetInstance()->GetGroupDataset(false)));
}

void TGetGroupsFm::SetGroupsList(const std::string& Checked)
{
    // The code is the part before the first '|', so "A|Sales" is ticked by "CAB". Ticks already
    // set are not removed.
    for (QTreeWidgetItemIterator it(CheckTreeGroups); *it; ++it)
        if (Checked.find((*it)->text(0).section('|', 0, 0).toStdString()) != std::string::npos)
            (*it)->setCheckState(0, Qt::Checked);
}

std::string TGetGroupsFm::GetSelectGroups() const
{
    std::string codes = TClientUtils::GetCheckTreeItems(CheckTreeGroups);
    // For example, "A;B" becomes "AB".
    std::erase(codes, ';');
    return codes;
}
