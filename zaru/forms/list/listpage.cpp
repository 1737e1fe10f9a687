/*
 * Loads pages and walks rows for list windows that keep the state themselves: paging, order and
 * published name come in by reference and are updated here. Fetch reads one page and has the total
 * counted when it is missing, through Count if the page is not the first. ForEachSelected is the
 * one walk over the selection, and SelectedKeys and ForEachChosen are built on it.
 */
#include "zaru/forms/list/listpage.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/common/standardicons.h"
#include "zaru/forms/list/listlinks.h"

#include <QAction>
#include <QToolBar>

#include <memory>

std::optional<std::int32_t> TListPage::Fetch(IConnection* Connection, TClientDataSet* List, TKVBDBGrid* Grid,
    TPagingState& Paging, TPagingBar* Bar, const std::string& FunctionName, const std::string& TableName,
    const std::string& KeyField, std::string& OrderField, std::string& OrderType, const std::string& Where)
{
    if (!List->indexName().empty())
        Grid->Cancel_Sort();
    // The defaults are written into the caller's variables, so a later Count by the window asks
    // with the same order.
    if (OrderField.empty())
        OrderField = KeyField;
    if (OrderType.empty())
        OrderType = " DESC";
    // A later page carries no count: the count comes first, and may move the page.
    if (Paging.NeedsCount() && Paging.StartID() != 0)
        Count(Connection, Paging, Bar, FunctionName, TableName, OrderField, OrderType, Where);
    // Must be asked before the query, which writes the total through RecordTotalRef; afterwards
    // the state may no longer say that a count was due.
    const bool counting = Paging.NeedsCount();
    Connection->OpenPageQueryEx(List, FunctionName, TableName, OrderField, OrderType, Where, Paging.StartID(),
        Paging.PageSize(), Paging.RecordTotalRef());
    if (counting) {
        Paging.TakeCount();
        Bar->ShowCount();
    }
    Bar->UpdateActions();
    // The two empty answers differ: nothing means the query left the list closed, 0 means it is
    // open but has no row or no key column.
    if (!List->active())
        return std::nullopt;
    const tarvix::dataset::Field* key = List->findField(KeyField);
    return key && !List->isEmpty() ? key->asInteger() : 0;
}

void TListPage::Count(IConnection* Connection, TPagingState& Paging, TPagingBar* Bar, const std::string& FunctionName,
    const std::string& TableName, const std::string& OrderField, const std::string& OrderType, const std::string& Where)
{
    // The dataset is made without an owner, so the unique_ptr frees it; it takes the result in
    // place of the list, whose rows stay untouched.
    const std::unique_ptr<TClientDataSet> none(Connection->NewClientDataSet(nullptr));
    // The order matters: the old total is reset, the query writes the new one, and TakeCount then
    // takes it over before the bar shows it.
    Paging.Recount();
    Connection->OpenPageQueryEx(
        none.get(), FunctionName, TableName, OrderField, OrderType, Where, 0, 0, Paging.RecordTotalRef());
    Paging.TakeCount();
    Bar->ShowCount();
    Bar->UpdateActions();
}

void TListPage::ForEachSelected(TClientDataSet* List, TKVBDBGrid* Grid, const std::function<void()>& Visit)
{
    if (!List || !List->active() || List->isEmpty())
        return;
    const tarvix::dataset::Bookmark current = List->bookmark();
    // The handler is taken off so that the moves below do not set off what the window does on a
    // scroll. It goes back only after the return to the current row, which is a move as well.
    auto handler = std::exchange(List->afterScroll, nullptr);
    TBookmarkList& selected = Grid->SelectedRows();
    // The walk goes by index through the grid's own list, so Visit must not change the selection.
    for (int i = 0; i < selected.Count(); ++i) {
        if (!List->bookmarkValid(selected.Items(i)))
            continue;
        List->gotoBookmark(selected.Items(i));
        Visit();
    }
    List->gotoBookmark(current);
    List->afterScroll = std::move(handler);
}

std::string TListPage::SelectedKeys(TClientDataSet* List, TKVBDBGrid* Grid, const std::string& KeyField)
{
    std::vector<std::string> keys;
    ForEachSelected(List, Grid, [&] {
        // The field is read anew at each row; without such a column no key is collected and the
        // answer is "".
        if (const tarvix::dataset::Field* key = List->findField(KeyField))
            keys.push_back(key->asString());
    });
    return TListLinks::JoinKeys(keys);
}

int TListPage::ForEachChosen(TClientDataSet* List, TKVBDBGrid* Grid, const std::function<void()>& Visit)
{
    int visited = 0;
    // The size of the selection decides, not the rows still there: if two rows are selected and
    // both are gone, the answer is 0 and the current row is not visited in their place.
    if (Grid->SelectedRows().Count() > 0) {
        ForEachSelected(List, Grid, [&] {
            ++visited;
            Visit();
        });
    } else if (List && List->active() && !List->isEmpty()) {
        ++visited;
        Visit();
    }
    return visited;
}

void TListPage::Publish(IServicesInterface* Services, TClientDataSet* List, QString& Name)
{
    bool registered = false;
    GuardedCheck(Services->RegisterDataset(List, Name, registered));
}

void TListPage::Withdraw(IServicesInterface* Services, QString& Name)
{
    // An empty name means nothing is published, which is also how a second call ends here. The
    // name is needed for the call below and cleared whatever done says.
    if (Name.isEmpty() || !Services)
        return;
    bool done = false;
    Services->UnRegisterDataset(Name, done);
    Name.clear();
}

QAction* TListPage::ToolAction(
    QToolBar* Bar, const char* Name, const char* Caption, QStyle::StandardPixmap Icon, const char* Hint)
{
    QAction* action = Bar->addAction(StandardIcon(Icon), QString::fromUtf8(Caption));
    action->setObjectName(QString::fromUtf8(Name));
    // The hint stored here is what the rights test of the window later reads back from the action.
    SetHint(action, Hint);
    return action;
}
