#pragma once

// The bookmark tree on the left of the list and centre windows: the saved searches of the
// window's record kind that the user may see, as a tree of their "\"-separated names. A click
// makes a bookmark the last search; administrators ("A0") get a menu to run an advanced search
// and to create, rename, edit and delete bookmarks.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class IConnection;
class IServicesInterface;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class ZARU_EXPORT TSearchFrame : public QWidget {
    Q_OBJECT

public:
    // The window's search event (SQL text, caption); kept for the window, never called here.
    using TSearchEvent = std::function<void(const std::string& SQL, const std::string& Caption)>;

    explicit TSearchFrame(QWidget* Parent = nullptr);

    void InitUI(IServicesInterface* Services, const std::string& TableName, const QString& DatasetName,
        const std::string& Ext, TSearchEvent SearchEvent);
    void LoadFiltersToTreeView();
    // Makes the named bookmark (letter case aside) the last search.
    void OpenFilter(const std::string& Name);
    const std::string& GetLastSearchSQL() const { return FLastSearchSQL; }
    const std::string& CurrentPath() const { return FCurrentPath; }
    const std::string& Ext() const { return FExt; }
    const TSearchEvent& SearchEvent() const { return FSearchEvent; }

    void SetSupportRecent(bool Value) { FSupportRecent = Value; }
    void SetSupportRights(bool Value) { FSupportRights = Value; }
    void LoadRecent() { }
    void OpenVisitedHistory();

    // What a double-click and the menu's advanced search do; a window replaces them with its own
    // handlers, which call the frame's and then refresh.
    std::function<void()> OnTreeDblClick;
    std::function<void()> OnAdvSearch;

    // The handlers.
    void TreeViewSearchClick();
    void TreeViewSearchDblClick();
    void NAdvSearchClick();
    void NNewClick();
    void NChangeNameClick();
    void NEditClick();
    void NDeleteClick();
    void PopupMenuViewsPopup();
    // The path of a node: its text after its ancestors', joined by "\".
    static std::string PathOf(const QTreeWidgetItem* Item);

    QTreeWidget* TreeViewSearch;
    QMenu* PopupMenuViews;
    QAction* NAdvSearch;
    QAction* NNew;
    QAction* NChangeName;
    QAction* NEdit;
    QAction* NDelete;

private:
    // The stored SQL of a bookmark path (letter case aside); false when no bookmark has it.
    bool FindBookmark(const std::string& Path, std::string* SQL) const;
    void ReplacePlaceholders();
    // The selected bookmark and what is stored with it.
    struct TStoredRights {
        std::string Path, Owner, AllowedUsers, Description;
        bool Share = false;
    };
    // A bookmark is selected and its owner, or an administrator, works on it; otherwise the refusal
    // is shown (nothing for a folder) and the answer is false.
    bool SelectedBookmark(const char* Refusal, TStoredRights& Rights);

    IConnection* FConnection = nullptr;
    IServicesInterface* FServices = nullptr;
    std::string FTableName;
    QString FDatasetName;
    std::string FExt;
    std::string FUserName;
    TSearchEvent FSearchEvent;
    std::string FCurrentPath;
    std::string FLastSearchSQL;
    TClientDataSet* FBookmarks = nullptr;
    bool FSupportRecent = false;
    bool FSupportRights = false;
};
