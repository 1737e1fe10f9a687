/*
 * Passes cell painting and edit masks to the event handlers and, when a cell is accepted, sets
 * writability and input method from its column's definition.
 */
#include "zaru/controls/grid/kvbdrawgrid.h"

#include "zaru/controls/grid/inplaceedit.h"

TKVBDrawGrid::TKVBDrawGrid(QWidget* Parent) : TKVBCustomGrid(Parent) {}

void TKVBDrawGrid::DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
  if (OnDrawCell) OnDrawCell(this, Canvas, ACol, ARow, Rect, State);
}

bool TKVBDrawGrid::SelectCell(int& ACol, int& ARow) {
  if (GetColumnWidth(ACol) <= 0) return false;
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, canSelect);
  if (!canSelect) return false;
  const TGridCol* def = FEngine.Definition(ACol);
  SetWritable(!(def && def->ReadOnly()));
  // The input method is switched only when its name differs from the editor's, so moving between
  // columns with the same ImeName leaves its state alone.
  if (def && FInplaceEdit && FInplaceEdit->ImeName != def->ImeName()) {
    FInplaceEdit->ImeName = def->ImeName();
    if (def->ImeMode() == TImeMode::imClose) FInplaceEdit->SetImeEnabled(false);
    if (def->ImeMode() == TImeMode::imOpen) FInplaceEdit->SetImeEnabled(true);
  }
  return true;
}

QString TKVBDrawGrid::GetEditMask(int ACol, int ARow) {
  QString mask = TKVBCustomGrid::GetEditMask(ACol, ARow);
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, mask);
  return mask;
}
