/*
 * Keeps a window of dataset rows in step with the dataset, and a list of selected bookmarks in
 * step with its order. Dataset notifications that can move the window adjust it first and tell the
 * grid afterwards, so the grid reads a first row that is already right. The bookmark list reaches
 * the dataset through the link and finds nothing while the link is inactive. Its binary searches
 * need the list sorted by compareBookmarks, so Refresh must run after the dataset's order changes
 * and before the next lookup.
 */
#include "zaru/controls/dbgrid/griddatalink.h"

#include "zaru/controls/dbgrid/kvbdbgrid.h"

#include <algorithm>

using tarvix::dataset::Bookmark;
using tarvix::dataset::ClientDataSet;

// ---- TGridDataLink

void TGridDataLink::SetBufferCount(int Value) {
  // With a count of 0, Follow would place the window one row past the current record.
  Value = std::max(1, Value);
  if (Value == FBufferCount) return;
  FBufferCount = Value;
  Follow(false);
}

int TGridDataLink::RecordCount() const {
  const ClientDataSet* ds = dataSet();
  if (!active() || !ds) return 0;
  // A short dataset fills part of the window: 3 rows with room for 5 give 3. The lower bound gives
  // 0 when the dataset has shrunk above FFirst.
  return std::clamp(ds->shownRowCount() - FFirst, 0, FBufferCount);
}

int TGridDataLink::ActiveRecord() const {
  const ClientDataSet* ds = dataSet();
  if (!active() || !ds) return -1;
  const int current = ds->shownCurrentRow();
  return current < 0 ? -1 : current - FFirst;
}

void TGridDataLink::Follow(bool Centre) {
  const ClientDataSet* ds = dataSet();
  if (!active() || !ds) {
    FFirst = 0;
    return;
  }
  const int count = ds->shownRowCount();
  const int current = ds->shownCurrentRow();
  if (current >= 0) {
    const bool inSight = current >= FFirst && current < FFirst + FBufferCount;
    // Room for 10 and current row 50 give a first row of 45. The two steps below then change
    // nothing; without Centre they do the moving alone.
    if (Centre && !inSight) FFirst = current - FBufferCount / 2;
    FFirst = std::min(FFirst, current);
    // The smallest move down that shows the current row: a window of 10 starting at 0 with current
    // row 12 moves to 3.
    FFirst = std::max(FFirst, current - FBufferCount + 1);
  }
  // Keeps the window filled to its last row while the dataset has enough rows, and at 0 when it
  // has fewer than fit.
  FFirst = std::clamp(FFirst, 0, std::max(0, count - FBufferCount));
}

tarvix::dataset::Field* TGridDataLink::Fields(int Index) const {
  ClientDataSet* ds = active() ? dataSet() : nullptr;
  if (!ds || Index < 0 || Index >= FieldCount()) return nullptr;
  return ds->findField(FFieldMap[Index].toStdString());
}

void TGridDataLink::activeChanged() {
  FFirst = 0;
  Follow(true);
  FGrid->LinkActive(active());
}

void TGridDataLink::editingChanged() { FGrid->EditingChanged(); }

void TGridDataLink::dataSetChanged() {
  Follow(true);
  FGrid->DataChanged();
}

void TGridDataLink::dataSetScrolled(int Distance) {
  // A scroll never centres, so stepping past the edge moves the window just far enough.
  Follow(false);
  FGrid->Scroll(Distance);
}

void TGridDataLink::layoutChanged() {
  Follow(true);
  FGrid->LayoutChanged();
}

void TGridDataLink::recordChanged(tarvix::dataset::Field* Field) { FGrid->RecordChanged(Field); }

void TGridDataLink::updateData() { FGrid->UpdateData(); }

// ---- TBookmarkList

ClientDataSet* TBookmarkList::DataSet() const { return FLink->active() ? FLink->dataSet() : nullptr; }

std::vector<Bookmark>::const_iterator TBookmarkList::Find(const Bookmark& Mark) const {
  const ClientDataSet* ds = DataSet();
  if (!ds) return FList.end();
  auto it = std::lower_bound(FList.begin(), FList.end(), Mark,
                             [ds](const Bookmark& a, const Bookmark& b) { return ds->compareBookmarks(a, b) < 0; });
  // lower_bound also returns the insertion place of an absent mark, so equality has to be tested.
  return it != FList.end() && *it == Mark ? it : FList.end();
}

bool TBookmarkList::Contains(const Bookmark& Mark) const { return !Mark.isNull() && Find(Mark) != FList.end(); }

bool TBookmarkList::CurrentRowSelected() const {
  const ClientDataSet* ds = DataSet();
  return ds && Contains(ds->bookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool Value) {
  if (const ClientDataSet* ds = DataSet()) Select(ds->bookmark(), Value);
}

void TBookmarkList::Select(const Bookmark& Mark, bool Value) {
  const ClientDataSet* ds = DataSet();
  if (!ds || Mark.isNull()) return;
  const auto found = Find(Mark);
  // Leaving when the state is already right keeps duplicates out of the list and makes sure erase
  // gets a real element.
  if (Value == (found != FList.end())) return;
  if (!Value) {
    FList.erase(found);
    return;
  }
  auto at = std::lower_bound(FList.begin(), FList.end(), Mark,
                             [ds](const Bookmark& a, const Bookmark& b) { return ds->compareBookmarks(a, b) < 0; });
  FList.insert(at, Mark);
}

void TBookmarkList::Clear() { FList.clear(); }

void TBookmarkList::Refresh() {
  const ClientDataSet* ds = DataSet();
  if (!ds) {
    FList.clear();
    return;
  }
  // Rows that are gone are dropped before sorting, so compareBookmarks is not asked to order them.
  std::erase_if(FList, [ds](const Bookmark& b) { return !ds->bookmarkValid(b); });
  std::sort(FList.begin(), FList.end(),
            [ds](const Bookmark& a, const Bookmark& b) { return ds->compareBookmarks(a, b) < 0; });
}

void TBookmarkList::Delete() {
  ClientDataSet* ds = DataSet();
  if (!ds) return;
  // The deletions walk a copy while the selection is already empty, so code reacting to them finds
  // no marks of rows being deleted.
  const std::vector<Bookmark> marks = FList;
  FList.clear();
  ds->disableControls();
  try {
    for (const Bookmark& b : marks) {
      if (!ds->bookmarkValid(b)) continue;
      ds->gotoBookmark(b);
      ds->deleteRecord();
    }
  } catch (...) {
    // Balances disableControls when a deletion throws; the remaining marked records stay in the
    // dataset, but are no longer selected.
    ds->enableControls();
    throw;
  }
  ds->enableControls();
}
