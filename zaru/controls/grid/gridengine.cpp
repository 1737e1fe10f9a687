/*
 * Keeps the state of a grid without drawing it: column widths, tab stops, row heights, fixed and
 * locked columns, scroll position and current cell. Cell positions are worked out from that state
 * when asked for, and the host is told of changes through its Engine methods. The column
 * collection drives the column count through SetTrueColCount. Locked columns stay in view because
 * scrolling really reorders the columns around them. HostMoveColumn passes a move to the host or,
 * without one, to MoveColumn, which applies the rules and leaves the work to AfterMoveColumn.
 */
#include "zaru/controls/grid/gridengine.h"

#include <algorithm>
#include <utility>

namespace {

// Where a cell index goes when the line at From moves to To.
int MoveAdjust(int Pos, int From, int To) {
  // A move from 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2, and leaves 0 and 4 alone.
  if (Pos == From) return To;
  if (From < To && Pos > From && Pos <= To) return Pos - 1;
  if (From > To && Pos >= To && Pos < From) return Pos + 1;
  return Pos;
}

template <typename T>
void MoveItem(std::vector<T>& v, int From, int To) {
  T item = v[std::size_t(From)];
  v.erase(v.begin() + From);
  v.insert(v.begin() + To, item);
}

class FlagGuard {
 public:
  explicit FlagGuard(int& Counter) : FCounter(Counter) { ++FCounter; }
  ~FlagGuard() { --FCounter; }

 private:
  int& FCounter;
};

}  // namespace

TGridEngine::TGridEngine(TGridEngineHost* Host) : FHost(Host), FHeader(std::make_unique<TGridHeaderControl>(this)) {
  FColWidths.assign(std::size_t(FColCount), FDefaultColWidth);
  FTabStops.assign(std::size_t(FColCount), true);
  FRowHeights.assign(std::size_t(FRowCount), FDefaultRowHeight);
  // While FFilling is set, SetTrueColCount ignores the growing collection. Otherwise the first
  // added column would cut FColCount to 1 and end the loop. It also keeps the host from being
  // called before the constructor is done.
  FFilling = true;
  while (GridCols().Count() < FColCount) GridCols().MyAdd()->InitProgrammatic();
  FFilling = false;
  ComputeDrawLefts();
}

TGridEngine::~TGridEngine() = default;

// Null for a column without a definition, as after Clear, which empties the collection while the
// grid keeps one column.
TGridCol* TGridEngine::Definition(int Col) const {
  return Col >= 0 && Col < GridCols().Count() ? GridCols().GetItem(Col) : nullptr;
}

// ---- counts

void TGridEngine::SetColCount(int Count) {
  if (!Loading()) return;
  if (Count <= 0) Count = 1;
  FFilling = true;
  while (GridCols().Count() > Count) GridCols().Delete(GridCols().Count() - 1);
  while (GridCols().Count() < Count) GridCols().MyAdd()->InitProgrammatic();
  FFilling = false;
  SetTrueColCount(Count);
}

void TGridEngine::SetTrueColCount(int Count) {
  if (FFilling) return;
  if (Count <= 0) Count = 1;
  if (Count == FColCount && int(FColWidths.size()) == Count) return;
  if (FFixedCols > Count - 1) FFixedCols = Count - 1;
  FColCount = Count;
  // Shrinking drops widths from the end, whichever definition was removed; DeleteCol therefore
  // moves its column to the end first.
  FColWidths.resize(std::size_t(Count), FDefaultColWidth);
  FTabStops.resize(std::size_t(Count), true);
  Clamp();
  if (FOptions & goRowSelect) FAnchorCol = FColCount - 1;
  Layout();
}

void TGridEngine::SetRowCount(int Count) {
  if (Count <= 0) Count = 1;
  if (Count == FRowCount) return;
  if (FFixedRows > Count - 1) FFixedRows = Count - 1;
  FRowCount = Count;
  FRowHeights.resize(std::size_t(Count), FDefaultRowHeight);
  Clamp();
  Layout();
}

void TGridEngine::Clamp() {
  auto clamp = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
  FCol = clamp(FCol, 0, FColCount - 1);
  FAnchorCol = clamp(FAnchorCol, 0, FColCount - 1);
  FRow = clamp(FRow, 0, FRowCount - 1);
  FAnchorRow = clamp(FAnchorRow, 0, FRowCount - 1);
  FLeftCol = clamp(FLeftCol, FFixedCols, std::max(FFixedCols, FColCount - 1));
  FTopRow = clamp(FTopRow, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  // One column must remain to the right of the locked block: with 10 columns, FLeftCol 7 and 4
  // locked, 2 stay locked.
  if (FLockedCols > 0 && FLeftCol + FLockedCols > FColCount - 1) FLockedCols = std::max(0, FColCount - 1 - FLeftCol);
}

// Puts view and current cell back on the first cell that is not fixed, so a change of the fixed
// counts loses the position.
void TGridEngine::Initialize() {
  FLeftCol = FFixedCols;
  FTopRow = FFixedRows;
  FCol = FFixedCols;
  FRow = FFixedRows;
  FAnchorCol = FCol;
  FAnchorRow = FRow;
  if (FOptions & goRowSelect) FAnchorCol = FColCount - 1;
}

void TGridEngine::SetFixedCols(int Count) {
  if (Count == FFixedCols || Count < 0 || Count >= FColCount) return;
  FFixedCols = Count;
  Initialize();
  Layout();
}

void TGridEngine::SetFixedRows(int Count) {
  if (Count == FFixedRows) return;
  if (Count < 0) throw EGridIndexError();
  if (Count >= FRowCount) throw EGridError("Fixed row count must be less than row count");
  FFixedRows = Count;
  Initialize();
  Layout();
}

// ---- extents

void TGridEngine::SetDefaultColWidth(int Value) {
  FDefaultColWidth = Value;
  std::fill(FColWidths.begin(), FColWidths.end(), Value);
  Layout();
}

void TGridEngine::SetDefaultRowHeight(int Value) {
  FDefaultRowHeight = Value;
  std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
  Layout();
}

int TGridEngine::GetColumnWidth(int Index) const {
  return Index >= 0 && Index < FColCount ? FColWidths[std::size_t(Index)] : 0;
}

void TGridEngine::SetColumnWidth(int Index, int Width) {
  if (Index < 0 || Index >= FColCount) return;
  if (FColWidths[std::size_t(Index)] == Width) return;
  FColWidths[std::size_t(Index)] = Width;
  Layout();
}

void TGridEngine::ColumnsChanged() {
  if (FHost && !FFilling) FHost->EngineLayoutChanged();
}

int TGridEngine::RowHeight(int Row) const {
  return Row >= 0 && Row < FRowCount ? FRowHeights[std::size_t(Row)] : 0;
}

void TGridEngine::SetRowHeight(int Row, int Height) {
  if (Row < 0 || Row >= FRowCount || FRowHeights[std::size_t(Row)] == Height) return;
  FRowHeights[std::size_t(Row)] = Height;
  Layout();
}

bool TGridEngine::TabStop(int Col) const { return Col >= 0 && Col < FColCount && FTabStops[std::size_t(Col)]; }

void TGridEngine::SetTabStop(int Col, bool Value) {
  if (Col >= 0 && Col < FColCount) FTabStops[std::size_t(Col)] = Value;
}

void TGridEngine::SetGridLineWidth(int Value) {
  FGridLineWidth = std::max(0, Value);
  Layout();
}

void TGridEngine::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  if (FOptions & goRowSelect) FAnchorCol = FColCount - 1;
  Layout();
}

void TGridEngine::Layout() {
  if (FHost && !FFilling) FHost->EngineLayoutChanged();
}

// ---- geometry

int TGridEngine::LineWidthOfCol(int Col) const {
  const bool line = Col < FFixedCols ? (FOptions & goFixedVertLine) : (FOptions & goVertLine);
  return line ? FGridLineWidth : 0;
}

int TGridEngine::LineWidthOfRow(int Row) const {
  const bool line = Row < FFixedRows ? (FOptions & goFixedHorzLine) : (FOptions & goHorzLine);
  return line ? FGridLineWidth : 0;
}

// With a line of 1, a hidden column's -1 adds up to 0; without a line the max does it.
int TGridEngine::ColExtent(int Col) const { return std::max(0, GetColumnWidth(Col) + LineWidthOfCol(Col)); }
int TGridEngine::RowExtent(int Row) const { return std::max(0, RowHeight(Row) + LineWidthOfRow(Row)); }

int TGridEngine::FixedWidth() const {
  int w = 0;
  for (int c = 0; c < FFixedCols; ++c) w += ColExtent(c);
  return w;
}

int TGridEngine::FixedHeight() const {
  int h = 0;
  for (int r = 0; r < FFixedRows; ++r) h += RowExtent(r);
  return h;
}

void TGridEngine::SetClientSize(int Width, int Height) {
  FClientWidth = Width;
  FClientHeight = Height;
}

int TGridEngine::RowsAreaHeight() const { return FClientHeight - (FGridTail ? FGridTailHeight : 0); }

// Gives -1 for a column scrolled out to the left, but a real x for one beyond the right edge. With
// a fixed part of 41, FLeftCol 3 and extents of 65, column 5 is at 171 and column 2 at -1.
int TGridEngine::ColumnX(int Col) const {
  if (Col < 0 || Col >= FColCount) return -1;
  if (Col < FFixedCols) {
    int x = 0;
    for (int c = 0; c < Col; ++c) x += ColExtent(c);
    return x;
  }
  if (Col < FLeftCol) return -1;
  int x = FixedWidth();
  for (int c = FLeftCol; c < Col; ++c) x += ColExtent(c);
  return x;
}

int TGridEngine::RowY(int Row) const {
  if (Row < 0 || Row >= FRowCount) return -1;
  if (Row < FFixedRows) {
    int y = 0;
    for (int r = 0; r < Row; ++r) y += RowExtent(r);
    return y;
  }
  if (Row < FTopRow) return -1;
  int y = FixedHeight();
  for (int r = FTopRow; r < Row; ++r) y += RowExtent(r);
  return y;
}

QRect TGridEngine::CellRect(int Col, int Row) const {
  const int x = ColumnX(Col);
  const int y = RowY(Row);
  if (x < 0 || y < 0 || x >= FClientWidth || y >= RowsAreaHeight()) return {};
  return QRect(x, y, std::max(0, GetColumnWidth(Col)), RowHeight(Row));
}

// Column and row are found independently, so a false result may still carry one: below the last
// row Col can be valid while Row is -1.
bool TGridEngine::MouseToCell(int X, int Y, int& Col, int& Row) const {
  Col = -1;
  Row = -1;
  for (int c = 0; c < FColCount; ++c) {
    // ColumnX gives -1 for scrolled-out columns, which would otherwise catch clicks near the left
    // edge.
    if (c >= FFixedCols && c < FLeftCol) continue;
    const int x = ColumnX(c);
    if (x > X) break;
    if (X < x + ColExtent(c)) {
      Col = c;
      break;
    }
  }
  if (Y < RowsAreaHeight()) {
    for (int r = 0; r < FRowCount; ++r) {
      if (r >= FFixedRows && r < FTopRow) continue;
      const int y = RowY(r);
      if (y > Y) break;
      if (Y < y + RowExtent(r)) {
        Row = r;
        break;
      }
    }
  }
  return Col >= 0 && Row >= 0;
}

int TGridEngine::GridRight() const {
  int x = FixedWidth();
  for (int c = FLeftCol; c < FColCount && x < FClientWidth; ++c) x += ColExtent(c);
  return std::min(x, FClientWidth);
}

int TGridEngine::RowsBottom() const {
  int y = FixedHeight();
  for (int r = FTopRow; r < FRowCount && y < RowsAreaHeight(); ++r) y += RowExtent(r);
  return std::min(y, RowsAreaHeight());
}

// Stores an x for column 0 and then for the columns from FLeftCol on. Those between are skipped
// and keep an old DrawLeft, so readers must skip them too, as ColumnAtDrawLeft does.
void TGridEngine::ComputeDrawLefts() {
  const int line = (FOptions & goVertLine) ? 1 : 0;
  int x = 0;
  auto place = [&](int c) {
    if (TGridCol* def = Definition(c)) def->DrawLeft = x;
    x += GetColumnWidth(c) + line;
  };
  if (FColCount > 0) place(0);
  for (int c = std::max(1, FLeftCol); c < FColCount; ++c) place(c);
}

int TGridEngine::ColumnAtDrawLeft(int X) const {
  auto hit = [&](int c) {
    const TGridCol* def = Definition(c);
    // Only the right end is tested, with 4 pixels to spare, because the scan goes from left to
    // right and the first hit wins: a first column 40 wide takes x up to 43.
    return def && X < def->DrawLeft + GetColumnWidth(c) + 4;
  };
  if (FColCount > 0 && hit(0)) return 0;
  for (int c = std::max(1, FLeftCol); c < FColCount; ++c)
    if (hit(c)) return c;
  return -1;
}

int TGridEngine::SizingColumnAt(int X) const {
  for (int c = 0; c < FColCount; ++c) {
    if (c >= FFixedCols && c < FLeftCol) continue;
    const int x = ColumnX(c);
    if (x < 0 || GetColumnWidth(c) < 0) continue;
    const int edge = x + GetColumnWidth(c);
    if (X >= edge - 3 && X <= edge + 3 && X < FClientWidth) return c;
  }
  return -1;
}

int TGridEngine::SizingRowAt(int Y) const {
  for (int r = 0; r < FRowCount; ++r) {
    if (r >= FFixedRows && r < FTopRow) continue;
    const int y = RowY(r);
    if (y < 0) continue;
    const int edge = y + RowHeight(r);
    if (Y >= edge - 3 && Y <= edge + 3 && Y < RowsAreaHeight()) return r;
  }
  return -1;
}

// Brings the state to what painting relies on: the header row has its height, one column is fixed
// and FLeftCol is past column 0. It may therefore reset the current cell, through SetFixedCols.
void TGridEngine::PrepareForPaint() {
  if (FFixedRows > 0 && FRowCount > 0 && FRowHeights[0] != FHeaderHeight) FRowHeights[0] = FHeaderHeight;
  if (FFixedCols != 1) SetFixedCols(1);
  if (FLeftCol < 1 && FColCount > 1) FLeftCol = 1;
  ComputeDrawLefts();
}

bool TGridEngine::FullyVisibleCol(int Col) const {
  const int x = ColumnX(Col);
  return x >= 0 && x + std::max(0, GetColumnWidth(Col)) <= FClientWidth;
}

bool TGridEngine::FullyVisibleRow(int Row) const {
  const int y = RowY(Row);
  return y >= 0 && y + RowHeight(Row) <= RowsAreaHeight();
}

// Adds extents from the last column backwards while they fit. With room for 200 and columns 1 to 5
// of 65 each, three fit (195) and the result is 3. If even the last one does not fit, it is still
// returned.
int TGridEngine::MaxLeftCol() const {
  const int room = FClientWidth - FixedWidth();
  int sum = 0;
  int left = FColCount - 1;
  for (int c = FColCount - 1; c >= FFixedCols; --c) {
    sum += ColExtent(c);
    if (sum > room) break;
    left = c;
  }
  return std::max(FFixedCols, std::min(left, FColCount - 1));
}

int TGridEngine::MaxTopRow() const {
  const int room = RowsAreaHeight() - FixedHeight();
  int sum = 0;
  int top = FRowCount - 1;
  for (int r = FRowCount - 1; r >= FFixedRows; --r) {
    sum += RowExtent(r);
    if (sum > room) break;
    top = r;
  }
  return std::max(FFixedRows, std::min(top, FRowCount - 1));
}

int TGridEngine::VisibleColCount() const {
  int n = 0;
  for (int c = FLeftCol; c < FColCount && FullyVisibleCol(c); ++c) ++n;
  return n;
}

int TGridEngine::VisibleRowCount() const {
  int n = 0;
  for (int r = FTopRow; r < FRowCount && FullyVisibleRow(r); ++r) ++n;
  return n;
}

bool TGridEngine::CanScrollLockedRight() const {
  const int after = FLeftCol + FLockedCols;
  if (after >= FColCount || Hidden(after)) return false;
  int last = FColCount - 1;
  while (last > after && Hidden(last)) --last;
  return !FullyVisibleCol(last);
}

// MoveColumn refuses to touch the locked block outside a lock operation; the guard marks this move
// as one, and its destructor ends that even if the move throws.
void TGridEngine::LockedMove(int From, int To) {
  FlagGuard guard(FLockMove);
  HostMoveColumn(From, To);
}

// The first column after the block goes in front of it and FLeftCol steps past it, so the block
// seems to stand still. With F fixed and A B locked, F A B C D becomes F C A B D and shows F A B
// D.
void TGridEngine::StepLockedRight() {
  const int first = FLeftCol + FLockedCols;
  LockedMove(first, FLeftCol);
  ++FLeftCol;
}

// Undoes StepLockedRight: F C A B D becomes F A B C D. It needs FLeftCol above FFixedCols, or it
// would pull in a fixed column.
void TGridEngine::StepLockedLeft() {
  LockedMove(FLeftCol - 1, FLeftCol + FLockedCols - 1);
  --FLeftCol;
}

void TGridEngine::SetLeftCol(int Value) {
  const int old = FLeftCol;
  if (FLockedCols == 0) {
    Value = std::max(FFixedCols, std::min(Value, MaxLeftCol()));
    FLeftCol = Value;
  } else {
    // Goes column by column, as each step reorders columns; FLeftCol may stop short of Value. The
    // guard limits the steps to the number of columns.
    for (int guard = 0; FLeftCol < Value && guard < FColCount && CanScrollLockedRight(); ++guard) StepLockedRight();
    for (int guard = 0; FLeftCol > Value && FLeftCol > FFixedCols && guard < FColCount; ++guard) StepLockedLeft();
  }
  if (FLeftCol != old && FHost) FHost->EngineTopLeftChanged();
}

void TGridEngine::SetTopRow(int Value) {
  Value = std::max(FFixedRows, std::min(Value, MaxTopRow()));
  if (Value == FTopRow) return;
  FTopRow = Value;
  if (FHost) FHost->EngineTopLeftChanged();
}

// Scrolls only as far as needed to show the current cell. Without locked columns, a cell larger
// than the view ends as the first one shown, since the loops stop at it.
void TGridEngine::ClampInView() {
  const int oldLeft = FLeftCol;
  const int oldTop = FTopRow;
  if (FRow >= FFixedRows) {
    if (FRow < FTopRow)
      FTopRow = FRow;
    else
      while (FTopRow < FRow && !FullyVisibleRow(FRow)) ++FTopRow;
  }
  if (FCol >= FFixedCols) {
    if (FLockedCols == 0) {
      if (FCol < FLeftCol)
        FLeftCol = FCol;
      else
        while (FLeftCol < FCol && !FullyVisibleCol(FCol)) ++FLeftCol;
    } else {
      for (int guard = 0; FCol < FLeftCol && FLeftCol > FFixedCols && guard < FColCount; ++guard) StepLockedLeft();
      for (int guard = 0; FCol > FLeftCol + FLockedCols && !FullyVisibleCol(FCol) && CanScrollLockedRight() &&
                          guard < FColCount;
           ++guard)
        StepLockedRight();
    }
  }
  if ((FLeftCol != oldLeft || FTopRow != oldTop) && FHost) FHost->EngineTopLeftChanged();
}

// ---- current cell

QRect TGridEngine::Selection() const {
  return QRect(QPoint(std::min(FCol, FAnchorCol), std::min(FRow, FAnchorRow)),
               QPoint(std::max(FCol, FAnchorCol), std::max(FRow, FAnchorRow)));
}

void TGridEngine::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  // Taken and cleared at once, so that a call that returns early or throws does not leave the flag
  // for the next move.
  const bool leftKey = std::exchange(FLeftKey, false);
  if (ACol < 0 || ARow < 0) throw EGridIndexError();
  if (ACol >= FColCount) ACol = FColCount - 1;
  if (ARow >= FRowCount) ARow = FRowCount - 1;
  if (!(FOptions & goAlwaysShowEditor) && FHost) FHost->EngineHideEditor();

  auto readOnly = [&](int c) {
    const TGridCol* def = Definition(c);
    return def && def->ReadOnly();
  };
  // Read-only columns are passed over in the direction of the move. If none on the way is
  // editable, the move ends on the last column or, going left, on the first unfixed one; a change
  // of row keeps the current column instead.
  if (FPassReadonly && readOnly(ACol)) {
    if (ARow == FRow && ACol > FCol) {
      while (readOnly(ACol) && ACol < FColCount - 1) {
        // A column of width 0 ahead ends the search and the whole move, so EngineAfterMoveCurrent
        // is not called either.
        if (GetColumnWidth(ACol + 1) == 0) return;
        ++ACol;
      }
    } else if (ARow == FRow && ACol < FCol) {
      while (readOnly(ACol) && ACol > FFixedCols) --ACol;
    } else if (ARow != FRow) {
      ACol = FCol;
    }
  }

  const bool accepted = FHost ? FHost->EngineSelectCell(ACol, ARow) : true;
  if (accepted && ACol >= 0 && ACol < FColCount && ARow >= 0 && ARow < FRowCount) {
    // Going left from the first column after the locked block brings back the column scrolled away
    // before it. With FLeftCol 2 and 2 locked, a move from 4 to 3 puts column 1 at 3, so the
    // cursor lands on it rather than on a locked column.
    if (leftKey && FLockedCols > 0 && ACol < FCol && FCol == FLeftCol + FLockedCols && FLeftCol > FFixedCols) {
      StepLockedLeft();
      if (FHost) FHost->EngineTopLeftChanged();
    }
    const int oldCol = FCol;
    const int oldRow = FRow;
    FCol = ACol;
    FRow = ARow;
    if (MoveAnchor || !(FOptions & goRangeSelect)) {
      FAnchorCol = FCol;
      FAnchorRow = FRow;
    }
    // The anchor in the last column makes Selection reach from the current column to the end of
    // the row.
    if (FOptions & goRowSelect) {
      FAnchorCol = FColCount - 1;
      FAnchorRow = FRow;
    }
    if (Show) ClampInView();
    if (FHost) FHost->EngineCurrentMoved(oldCol, oldRow);
  }
  if (FHost) FHost->EngineAfterMoveCurrent(ACol);
}

void TGridEngine::TabTarget(int& ACol, int& ARow) const {
  int x = FCol;
  int y = FRow;
  for (int guard = 0; guard <= FColCount * 2; ++guard) {
    ++x;
    // A hidden column counts as the end of the row, since hidden ones stand at the end. From the
    // last row it wraps to the first unfixed one.
    if (x >= FColCount || Hidden(x)) {
      x = FFixedCols;
      if (++y >= FRowCount) y = FFixedRows;
    }
    // Back in the starting column the search ends, so without any tab stop Tab goes one row down.
    if (TabStop(x) || x == FCol) break;
  }
  ACol = x;
  ARow = y;
}

void TGridEngine::BackTabTarget(int& ACol, int& ARow) const {
  int x = FCol;
  int y = FRow;
  for (int guard = 0; guard <= FColCount * 2; ++guard) {
    --x;
    if (x < FFixedCols) {
      x = FColCount - 1;
      if (--y < FFixedRows) y = FRowCount - 1;
    }
    if ((TabStop(x) && !Hidden(x)) || x == FCol) break;
  }
  ACol = x;
  ARow = y;
}

bool TGridEngine::AutoNextTarget(int& ACol, int& ARow) {
  if (FCol + 1 < FColCount && !Hidden(FCol + 1)) {
    ACol = FCol + 1;
    ARow = FRow;
    return true;
  }
  if (FRow >= FRowCount - 1) return false;
  SetLeftCol(FFixedCols);
  ACol = FLeftCol;
  ARow = FRow + 1;
  return true;
}

// ---- columns by name

int TGridEngine::ColByName(const QString& Name) const {
  // Otherwise an empty name would find the first unnamed column.
  if (Name.isEmpty()) return -1;
  for (int i = 0; i < GridCols().Count(); ++i)
    if (GridCols()[i]->ColName().compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TGridEngine::HostMoveColumn(int From, int To) {
  if (FHost)
    FHost->EngineMoveColumn(From, To);
  else
    MoveColumn(From, To);
}

void TGridEngine::AddCol(const QString& Name, int Position) {
  const int keep = GetColumnWidth(Position - 1);
  TGridCol* col = GridCols().Add();
  col->SetColName(Name);
  col->SetCaption(Name);
  if (Position - 1 >= 0 && Position - 1 < FColCount) SetColumnWidth(Position - 1, keep);
  HostMoveColumn(col->Index(), std::max(0, std::min(Position, FColCount - 1)));
}

void TGridEngine::DeleteCol(const QString& Name) {
  const int index = ColByName(Name);
  if (index < 0) return;
  // Its width and cells go with it to the end, so no later column reads them.
  const int last = FColCount - 1;
  // AfterMoveColumn is called directly because MoveColumn would stop in front of hidden columns
  // and refuse locked ones.
  if (index != last && last < GridCols().Count()) AfterMoveColumn(index, last);
  if (FHost) FHost->EngineColumnDeleted(last);
  GridCols().Delete(std::min(last, GridCols().Count() - 1));
}

void TGridEngine::HideCol(const QString& Name) {
  const int index = ColByName(Name);
  if (index < 0) return;
  // A grid with a fixed column keeps one: the column after a hidden fixed one takes its place, as
  // painting would make it anyway, and column 0 never joins the scrollable or locked columns.
  const int leastFixed = std::min(FFixedCols, 1);
  if (GetColumnWidth(index) < 0) {
    HostMoveColumn(index, FColCount - 1);
  } else {
    const bool fixed = index < FFixedCols;
    const int oldFixed = FFixedCols;
    if (fixed) SetFixedCols(0);
    TGridCol* def = GridCols()[index];
    def->WidthPushed = GetColumnWidth(index);
    // Set before the move: MoveColumn lets a column without a positive width go to the very end,
    // behind those already hidden.
    SetColumnWidth(index, -1);
    HostMoveColumn(index, FColCount - 1);
    if (fixed) SetFixedCols(std::max(leastFixed, oldFixed - 1));
  }
  const int next = FFixedCols + FLockedCols;
  // The first column after the fixed and locked ones is hidden, so nothing is left to scroll; a
  // locked or fixed column is released, as far as the limits allow.
  if (next < FColCount && GetColumnWidth(next) <= 0) {
    if (FLockedCols >= 2)
      --FLockedCols;
    else if (FFixedCols > leastFixed)
      SetFixedCols(FFixedCols - 1);
  }
}

void TGridEngine::ShowCol(const QString& Name) {
  const int index = ColByName(Name);
  if (index < 0 || GetColumnWidth(index) > 0) return;
  SetColumnWidth(index, GridCols()[index]->WidthPushed);
  if (index >= 2) {
    // Goes left over the hidden columns: with 4, 5 and 6 hidden, showing 6 finds 3 visible and
    // moves the column to 4.
    int before = index - 1;
    while (before > 1 && GetColumnWidth(before) <= 0) --before;
    if (before != index - 1) HostMoveColumn(index, before + 1);
  }
}

void TGridEngine::MoveColumn(int From, int To) {
  if (From == To || (From <= 0 && To <= 0)) return;
  if (From < 0 || To < 0 || From >= FColCount || To >= FColCount) throw EGridIndexError();
  if (FLockedCols > 0 && !InLockOperation()) {
    auto inBlock = [&](int c) { return c >= FLeftCol && c < FLeftCol + FLockedCols; };
    if (inBlock(From) || inBlock(To)) return;
  }
  if (GetColumnWidth(From) > 0) {
    // A visible column never lands among the hidden columns at the end: it stops in front of
    // them. Hidden columns before visible ones (a hidden first column, one a lock moved in) do
    // not bound the move. Places are counted without the moving column.
    int trailing = FColCount - 1;
    // With 4 and 5 hidden of six columns, a move from 1 to 5 ends at 3: columns 5 and 4 each lower
    // the limit, and column 3 stops the count.
    for (int c = FColCount - 1; c >= 0; --c) {
      if (c == From) continue;
      if (GetColumnWidth(c) > 0) break;
      --trailing;
    }
    if (To > trailing) To = trailing;
    if (To == From) return;
  }
  AfterMoveColumn(From, To);
}

// Moves what belongs to a column without applying MoveColumn's rules: width, tab stop and
// definition, then the current column and anchor, which follow their columns. With a host the
// definitions are left to EngineExCols. FLeftCol is not changed, so the lock methods adjust it
// themselves.
void TGridEngine::AfterMoveColumn(int From, int To) {
  if (From < 0 || To < 0 || From >= FColCount || To >= FColCount) throw EGridIndexError();
  if (From == To) return;
  MoveItem(FColWidths, From, To);
  std::vector<char> stops(FTabStops.begin(), FTabStops.end());
  MoveItem(stops, From, To);
  FTabStops.assign(stops.begin(), stops.end());
  if (FHost)
    FHost->EngineExCols(From, To);
  else
    ExColsDefinitions(From, To);
  FCol = MoveAdjust(FCol, From, To);
  FAnchorCol = MoveAdjust(FAnchorCol, From, To);
  if (FHost) FHost->EngineColumnMoved(From, To);
  Layout();
}

void TGridEngine::ExColsDefinitions(int From, int To) {
  if (From < GridCols().Count() && To < GridCols().Count()) GridCols().Move(From, To);
}

void TGridEngine::DeleteColumn(int Index) { HostMoveColumn(Index, FColCount - 1); }

void TGridEngine::MoveRow(int From, int To) {
  if (From < 0 || To < 0 || From >= FRowCount || To >= FRowCount) throw EGridIndexError();
  if (From == To) return;
  MoveItem(FRowHeights, From, To);
  FRow = MoveAdjust(FRow, From, To);
  FAnchorRow = MoveAdjust(FAnchorRow, From, To);
  if (FHost) FHost->EngineRowMoved(From, To);
  Layout();
}

// ---- locked and fixed columns

void TGridEngine::LockCols(int Count) {
  // At least two columns stay free after the block: with 6 columns and 1 fixed, 3 can be locked
  // but not 4.
  if (Count < 0 || Count >= FColCount - FFixedCols || Count + FFixedCols >= FColCount - 1) return;
  FLockedCols = Count;
  Layout();
}

void TGridEngine::LockCol(const QString& Name) {
  if (FFixedCols + FLockedCols >= FColCount - 1) return;
  const int index = ColByName(Name);
  if (index < 0 || (index >= FLeftCol && index < FLeftCol + FLockedCols)) return;
  if (index >= FFixedCols && index < FLeftCol) {
    // The column was scrolled away to the left. Taking it out shifts the block down by one, hence
    // the new FLeftCol, and it lands right behind the block: F C A B D becomes F A B C D.
    LockedMove(index, FLeftCol + FLockedCols - 1);
    --FLeftCol;
  } else if (index >= FFixedCols) {
    LockedMove(index, FLeftCol + FLockedCols);
  } else {
    return;
  }
  ++FLockedCols;
  Layout();
}

void TGridEngine::UnLockCol(const QString& Name) {
  const int index = ColByName(Name);
  if (index < FFixedCols || index < FLeftCol || index >= FLeftCol + FLockedCols) return;
  // Last place in the block first, so that shrinking it by one frees exactly this column.
  LockedMove(index, FLeftCol + FLockedCols - 1);
  --FLockedCols;
  Layout();
}

void TGridEngine::FixCol(const QString& Name) {
  if (FFixedCols + FLockedCols >= FColCount - 1) return;
  const int after = FFixedCols + FLockedCols + 1;
  if (after < FColCount && Hidden(after)) return;
  int index = ColByName(Name);
  // A hidden column stays among the hidden ones at the end.
  if (index < 0 || index < FFixedCols || Hidden(index)) return;
  if (index >= FLeftCol && index < FLeftCol + FLockedCols) {
    UnLockCol(Name);
    // Unlocking moved the column to the end of the block, so its old index no longer holds.
    index = ColByName(Name);
  }
  LockedMove(index, FFixedCols);
  SetFixedCols(FFixedCols + 1);
}

void TGridEngine::UnFixCol(const QString& Name) {
  const int index = ColByName(Name);
  if (index < 0 || index >= FFixedCols || FFixedCols + FLockedCols > FColCount - 1) return;
  // With F G fixed, A locked and nothing scrolled, unfixing G turns F G A D into F A G D, with A
  // still locked.
  LockedMove(index, FLeftCol + FLockedCols - 1);
  SetFixedCols(FFixedCols - 1);
}
