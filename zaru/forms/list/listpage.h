#pragma once

// What the paged list windows (the list window and the list with an editor panel) do alike: fetch
// the page their paging state names, and make their toolbar actions.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QStyle>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class IConnection;
class IServicesInterface;
class QAction;
class QString;
class QToolBar;
class TKVBDBGrid;
class TPagingBar;
class TPagingState;

class ZARU_EXPORT TListPage {
public:
    TListPage() = delete;

    // Fetches the page Paging names into List: a sort a title click left is dropped, the order
    // defaults to the key descending (OrderField and OrderType take the defaults), the records are
    // counted when the total is 0 (Count, before a later page) and the bar then shows the count,
    // and the navigation follows the page. Answers the current row's key (0 without a row);
    // nothing when the list is not open.
    static std::optional<std::int32_t> Fetch(IConnection* Connection, TClientDataSet* List, TKVBDBGrid* Grid,
        TPagingState& Paging, TPagingBar* Bar, const std::string& FunctionName, const std::string& TableName,
        const std::string& KeyField, std::string& OrderField, std::string& OrderType, const std::string& Where);
    // Counts the records afresh and shows the count. The server counts with the first page
    // only, so the count is asked as an empty first page; the list is not read again.
    static void Count(IConnection* Connection, TPagingState& Paging, TPagingBar* Bar, const std::string& FunctionName,
        const std::string& TableName, const std::string& OrderField, const std::string& OrderType,
        const std::string& Where);

    // Visits the grid's selected rows in the list's order, skipping rows that are gone, without
    // scroll events; the current row is the same afterwards.
    static void ForEachSelected(TClientDataSet* List, TKVBDBGrid* Grid, const std::function<void()>& Visit);
    // The KeyField texts of the selected rows joined by ","; empty keys are skipped.
    static std::string SelectedKeys(TClientDataSet* List, TKVBDBGrid* Grid, const std::string& KeyField);
    // The rows an action on "the selected records" means: the selection, or the current row
    // while none is selected (as after a search, whose new page starts with no selection).
    // Answers how many rows were visited.
    static int ForEachChosen(TClientDataSet* List, TKVBDBGrid* Grid, const std::function<void()>& Visit);

    // Publishes the list through Services under a name it answers in Name, for the editors the
    // window opens; Withdraw takes it back (once: Name is emptied).
    static void Publish(IServicesInterface* Services, TClientDataSet* List, QString& Name);
    static void Withdraw(IServicesInterface* Services, QString& Name);
    // A toolbar action; Hint is the action word the button rights test (controlhints.h).
    static QAction* ToolAction(
        QToolBar* Bar, const char* Name, const char* Caption, QStyle::StandardPixmap Icon, const char* Hint = "");
};
