#pragma once

// The draw grid: the base grid with its cell events published and the cell-selection rules
// (hidden columns refused, the form's veto, writability and input method per column).

#include "zaru/controls/grid/kvbcustomgrid.h"

class ZARU_EXPORT TKVBDrawGrid : public TKVBCustomGrid {
  Q_OBJECT

 public:
  explicit TKVBDrawGrid(QWidget* Parent = nullptr);

  int GetColumnCount() const override { return ColCount(); }
  void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) override;
  bool SelectCell(int& ACol, int& ARow) override;
  QString GetEditMask(int ACol, int ARow) override;
};
