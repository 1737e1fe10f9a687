#pragma once

// Menu authorization: for each entry of the custom menu, whether everyone sees it, which roles
// and which users do. Works on the cached datasets of the user's context.

#include "zaru/core/interfaces/platformtypes.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSysMenuFm : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSysMenuFm(QWidget* Parent = nullptr);

    void TreeviewMenuChange();
    void BitBtnRecoverClick();
    void BitBtnSaveClick();
    void SetAllGroups(bool Checked);
    void SetAllUsers(bool Checked);
    // The menu row the boxes show; none until a node with a row is selected.
    bool HasCurrentRow() const { return FCurrentNo >= 0; }

    QTreeWidget* TreeviewMenu;
    QLabel* LabelSelected;
    QLineEdit* EditSelected;
    QCheckBox* CheckBoxShare;
    QPushButton* BitBtnClose;
    QLabel* RzLabel1;
    QPushButton* BitBtnAllGroup;
    QPushButton* BitBtnClearGroup;
    QListWidget* ChecklistGroup;
    QLabel* RzLabel2;
    QPushButton* BitBtnAllUser;
    QPushButton* BitBtnClearUser;
    QTreeWidget* CheckTreeUser;
    QPushButton* BitBtnSave;
    QPushButton* BitBtnRecover;

private:
    void BuildForm();
    void FillMenuTree();
    void FillGroupList();
    void FillUserTree();
    // Steps 1 to 3 of a selection for the menu row that is current.
    void ShowCurrentRow();
    // The cached menu row of the window made current; false when it is gone.
    bool LocateCurrentRow();
    std::string GroupIDOf(const QString& GroupName) const;

    TClientDataSet* FMenu;
    TClientDataSet* FGroups;
    TClientDataSet* FDepartments;
    TClientDataSet* FUsers;
    int FCurrentNo = -1;
};
