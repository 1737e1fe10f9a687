#pragma once

// The rights console: roles and users on the left, the function groups in the middle, and on the
// right the functions of the chosen group with the basic right and one column per action right.
// Saving writes the basic rights into the functions' allowed lists and the action rights into
// Sys_ActionRight; roles and users are created, edited and deleted from here. Marks set and not
// yet stored are never dropped without a word: before the grid shows another role, user, group or
// tab (or is read again, or the console closes other than by 取消), the console asks
// "权限尚未保存，是否保存？" (Yes stores them as 确定 does, No drops them, Cancel stays).

#include "plugins/admin/logic/rightsmodel.h"
#include "zaru/core/interfaces/platformtypes.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TKVBStringGrid;

class TFmSys_UserManage : public QWidget {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFmSys_UserManage(QWidget* Parent = nullptr);
    ~TFmSys_UserManage() override;

    TRightsMode Mode() const { return FMode; }

    void FillGroupTree();
    void FillUserTree();
    void FillFunctionTree();
    void ShowSelectedRights();
    void LoadActionRights();
    void ApplyActionRights();
    // A click on a cell of the rights grid.
    void KVBStringGridFuncClick();
    void SelectAll(bool Select);
    // Stores the basic and action rights of the grid together, then says so.
    void SpeedButtonOKClick();
    // The grid holds marks other than those it showed or stored last.
    bool MarksChanged() const;

    void CreateGroup();
    void EditGroup();
    void DeleteGroup();
    void CreateUser();
    void EditUser();
    void DeleteUser();
    void RefreshUser();

    // The grid row of a function; -1 when it is not shown.
    int FunctionRow(const std::string& FunctionName) const;
    QString Cell(int Row, const QString& Column) const;

    QTabWidget* RzPageControl1;
    QTreeWidget* TreeViewGroup;
    QTreeWidget* TreeViewUser;
    QTreeWidget* TreeViewFunc;
    TKVBStringGrid* KVBStringGridFunc;
    QPushButton* BitBtnSelAll;
    QPushButton* BitBtnSelUn;
    QPushButton* SpeedButtonOK;
    QPushButton* SpeedButtonCancel;
    QToolBar* ToolBar1;
    QAction* ActCreateGroup;
    QAction* ActCreateUser;
    QAction* ActRefreshUser;
    QAction* ActExit;
    QMenu* PopupMenuGroupDetail;
    QAction* NDCreateGroup;
    QAction* NDeleteGroup;
    QAction* NGroupProperty;
    QMenu* PopupMenuUserDetail;
    QAction* NDeleteUser;
    QAction* NUserProperty;

private:
    struct TModule {
        TModuleAttrib Attrib;
        QTreeWidgetItem* Node = nullptr;
        std::vector<TFunctionRow> Rows;
    };

    // The module's visible function rows with their allowed lists, read afresh. The grid is
    // drawn from them, so they are read again whenever the console changes an allowed list
    // (saving, deleting a role or a user) and on "刷新": every role and user, a new role's
    // members too, then shows what is stored.
    void LoadModuleData(TModule& Module);
    void ReloadModules();
    void BuildForm();
    void AddActionColumns();
    void RzPageControl1PageChange();
    void ShowPopup(QTreeWidget* Tree, QMenu* Menu, const QPoint& At);
    // The statements storing the grid's basic rights of the selected role or user in the allowed
    // lists of its functions, and its action rights; none when there is nothing to store.
    std::vector<std::string> RightsStatements();
    std::vector<std::string> ActionRightsStatements();
    // The functions' lists and the action rights as stored, after a save or a failed one.
    void ReloadAfterSave();
    // The module whose group node is selected; none with a module root or nothing selected.
    const TModule* SelectedGroupModule() const;
    std::string SelectedGroupText() const;
    // The role code (role mode) or user name of the selection; empty when nothing is selected.
    std::string SelectedWho() const;
    int SelectedNumber() const;
    int CanRunCol() const;
    // "CanRun" and the action columns, in column order of the option; the grid moves hidden
    // columns to its end, so they are found by name.
    std::vector<std::string> MarkColumns() const;
    bool IsMarkColumn(int Col) const;
    void CloseConsole();
    // 确定's work; answers whether the marks were stored.
    bool SaveMarks();
    // The marks of every function row, as text.
    QStringList MarksOnGrid() const;
    // With unsaved marks, asks whether to store them first; false keeps what is shown.
    bool MayLeaveMarks();
    void closeEvent(QCloseEvent* Event) override;

    TRightsMode FMode = TRightsMode::Role;
    std::vector<TActionColumn> FActionColumns;
    std::vector<TModule> FModules;
    std::unique_ptr<TClientDataSet> FActionData;
    // Whom and which group the action rights were read for.
    std::string FActionWho;
    std::string FActionGroup;
    // The marks as shown or stored last, and the tab they were shown on.
    QStringList FShownMarks;
    int FPageIndex = 0;
    // 取消 closes without storing, as asked.
    bool FDiscarding = false;
};
