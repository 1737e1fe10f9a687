#pragma once

// The link between a data-aware grid and its data source. It keeps the grid's record window: the
// rows of the dataset the grid has room for, following the dataset's scrolls (the current record
// stays in sight, moving the window as little as it can) and jumps (a record out of sight is
// centred). Painting reads a row of the window through the dataset's row reader; nothing else in
// the dataset is touched.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "zaru/core/zaru_global.h"

#include <QStringList>

#include <vector>

class TKVBCustomDBGrid;

class ZARU_EXPORT TGridDataLink : public tarvix::dataset::DataLink {
 public:
  explicit TGridDataLink(TKVBCustomDBGrid* Grid) : FGrid(Grid) {}

  TKVBCustomDBGrid* Grid() const { return FGrid; }
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int Value);
  // Rows of the window that hold a record (at most BufferCount).
  int RecordCount() const;
  // The current record's place in the window; -1 without one.
  int ActiveRecord() const;
  // The dataset row shown first.
  int FirstRow() const { return FFirst; }
  // Brings the window after the dataset; Centre puts a current record out of sight in the middle.
  void Follow(bool Centre);

  // The field map: the field name behind each data column of the grid, as the grid's
  // DefineFieldMap and layout made it.
  void ClearMapping() { FFieldMap.clear(); }
  void AddMapping(const QString& FieldName) { FFieldMap << FieldName; }
  int FieldCount() const { return int(FFieldMap.size()); }
  const QStringList& FieldMap() const { return FFieldMap; }
  // The mapped field of the open dataset; none when the dataset is closed or lacks it.
  tarvix::dataset::Field* Fields(int Index) const;

 protected:
  void activeChanged() override;
  void editingChanged() override;
  void dataSetChanged() override;
  void dataSetScrolled(int Distance) override;
  void layoutChanged() override;
  void recordChanged(tarvix::dataset::Field* Field) override;
  void updateData() override;

 private:
  TKVBCustomDBGrid* FGrid;
  int FBufferCount = 1;
  int FFirst = 0;
  QStringList FFieldMap;
};

// The selected rows of a multi-select grid, kept in the dataset's order.
class ZARU_EXPORT TBookmarkList {
 public:
  explicit TBookmarkList(TGridDataLink* Link) : FLink(Link) {}

  int Count() const { return int(FList.size()); }
  const tarvix::dataset::Bookmark& Items(int Index) const { return FList.at(std::size_t(Index)); }
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool Value);
  bool Contains(const tarvix::dataset::Bookmark& Bookmark) const;
  void Select(const tarvix::dataset::Bookmark& Bookmark, bool Value);
  void Clear();
  // Re-sorts after the dataset's order changed and drops rows that are gone.
  void Refresh();
  // Deletes every selected record from the dataset.
  void Delete();

 private:
  tarvix::dataset::ClientDataSet* DataSet() const;
  std::vector<tarvix::dataset::Bookmark>::const_iterator Find(const tarvix::dataset::Bookmark& Bookmark) const;

  TGridDataLink* FLink;
  std::vector<tarvix::dataset::Bookmark> FList;
};
