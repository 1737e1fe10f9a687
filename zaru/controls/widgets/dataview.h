#pragma once

// One record painted as flowing caption/value cells: each pair takes as many cells of a row as
// its text needs, a pair that does not fit the rest of a row starts the next one, and a pair
// wider than a row gets the full width and is word-wrapped.

#include "zaru/controls/recordview/recordpage.h"
#include "zaru/core/zaru_global.h"

#include <QRect>
#include <QScrollArea>

#include <vector>

class TKVBCustomDBGrid;

// The rectangles of pairs whose texts are TextWidths pixels wide, in a box Width pixels wide
// with ColumnCount cells a row (a count below 1 counts as 1), cells CellHeight high.
ZARU_EXPORT std::vector<QRect> LayoutDataView(const std::vector<int>& TextWidths, int Width, int ColumnCount,
                                              int CellHeight = 20);

class ZARU_EXPORT TDataView : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int CellHeight = 20;

  explicit TDataView(QWidget* Parent = nullptr);

  int ColumnCount() const { return FPage.ColumnCount(); }
  void SetColumnCount(int Value);
  TRecordPage& Page() { return FPage; }

  // The current record under the listed captions, or every field under its field-dictionary
  // caption. A closed or empty dataset shows nothing.
  void ShowDataset(TDataSet* DataSet);
  // The grid's current record under its column titles.
  void ShowGrid(TKVBCustomDBGrid* Grid);
  // The column captions from the grid's shown columns.
  void InitFieldsCaptions(TKVBCustomDBGrid* Grid);
  void AddItem(const std::string& Caption, const std::string& Value);
  void Clear();
  void Refresh();

  // The painting surface: as wide as the view, as high as the pairs plus 50.
  QWidget* PaintBox() const { return FPaintBox; }
  // The pairs' rectangles as last laid out.
  const std::vector<QRect>& PairRects() const { return FRects; }

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  friend class TDataViewPaintBox;
  QString PairText(int Index) const;
  void Relayout();
  void PaintPairs(QPainter& Painter);

  TRecordPage FPage;
  QWidget* FPaintBox;
  std::vector<QRect> FRects;
};
