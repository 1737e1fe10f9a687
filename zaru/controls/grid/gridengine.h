#pragma once

// The grid without widgets: extents, counts, fixed and locked columns, the view's top-left cell,
// the current cell and anchor, every column operation and the moves of the current cell. The
// widget turns events into calls here and is told back through TGridEngineHost.

#include "zaru/controls/grid/gridcol.h"
#include "zaru/controls/grid/gridtypes.h"
#include "zaru/core/zaru_global.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

// What the engine asks of the grid around it. Operations a grid may override (select cell, the
// moves of definitions and columns) come back through here, so overrides apply to every caller.
class ZARU_EXPORT TGridEngineHost {
 public:
  virtual ~TGridEngineHost() = default;
  virtual bool EngineSelectCell(int& Col, int& Row) = 0;
  virtual void EngineAfterMoveCurrent(int Col) = 0;
  virtual void EngineHideEditor() = 0;
  virtual void EngineMoveColumn(int From, int To) = 0;
  virtual void EngineExCols(int From, int To) = 0;
  // After widths and definitions moved: cell data, events, the editor.
  virtual void EngineColumnMoved(int From, int To) = 0;
  virtual void EngineRowMoved(int From, int To) = 0;
  virtual void EngineColumnDeleted(int Index) = 0;
  virtual void EngineCurrentMoved(int OldCol, int OldRow) = 0;
  virtual void EngineTopLeftChanged() = 0;
  // Counts, extents or columns changed: scroll bars and a repaint.
  virtual void EngineLayoutChanged() = 0;
};

class ZARU_EXPORT TGridEngine : public TGridColumnHost {
 public:
  // Without a host the engine accepts every move and moves definitions itself.
  explicit TGridEngine(TGridEngineHost* Host = nullptr);
  ~TGridEngine() override;
  TGridEngine(const TGridEngine&) = delete;
  TGridEngine& operator=(const TGridEngine&) = delete;

  TGridHeaderControl& HeaderControl() { return *FHeader; }
  TGridCols& GridCols() { return FHeader->Columns(); }
  const TGridCols& GridCols() const { return FHeader->Columns(); }
  // The definition of a column, or none where the collection is shorter than the grid.
  TGridCol* Definition(int Col) const;

  // ---- counts
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  int FixedCols() const { return FFixedCols; }
  int FixedRows() const { return FFixedRows; }
  // The published column count acts only while the grid is being loaded; otherwise the column
  // collection decides it.
  void SetColCount(int Count);
  void BeginLoading() { ++FLoading; }
  void EndLoading() { if (FLoading > 0) --FLoading; }
  bool Loading() const { return FLoading > 0; }
  void SetTrueColCount(int Count) override;
  // Runs changes of the column definitions with the grid told of none on the way, then once:
  // every definition's setter would otherwise lay the grid out again.
  template <class Changes> void ChangeColumns(Changes&& Make) {
    const bool filling = FFilling;
    FFilling = true;
    struct TRestore {
      bool& Flag;
      bool Value;
      ~TRestore() { Flag = Value; }
    } restore{FFilling, filling};
    Make();
    if (filling) return;
    FFilling = false;
    SetTrueColCount(GridCols().Count());
    ColumnsChanged();
  }
  void SetRowCount(int Count);
  void SetFixedCols(int Count);
  void SetFixedRows(int Count);

  // ---- extents
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int Value);
  int GetColumnWidth(int Index) const override;
  void SetColumnWidth(int Index, int Width) override;
  void ColumnsChanged() override;
  int RowHeight(int Row) const;
  void SetRowHeight(int Row, int Height);
  bool TabStop(int Col) const;
  void SetTabStop(int Col, bool Value);
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  bool Hidden(int Col) const { return GetColumnWidth(Col) <= 0; }

  // ---- view
  void SetClientSize(int Width, int Height);
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  int HeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(int Value) { FHeaderHeight = Value; }
  bool GridTail() const { return FGridTail; }
  void SetGridTail(bool Value) { FGridTail = Value; }
  int GridTailHeight() const { return FGridTailHeight; }
  void SetGridTailHeight(int Value) { FGridTailHeight = Value; }
  // Height the rows may use: the client height less the tail band.
  int RowsAreaHeight() const;
  int LeftCol() const { return FLeftCol; }
  int TopRow() const { return FTopRow; }
  // Scrolls; with locked columns one column per step, rotating columns around the block.
  void SetLeftCol(int Value);
  void SetTopRow(int Value);
  int MaxLeftCol() const;
  int MaxTopRow() const;
  int VisibleColCount() const;
  int VisibleRowCount() const;
  // Shows the current cell.
  void ClampInView();

  // ---- geometry
  // Left edge of a column in the view, -1 when it is scrolled out.
  int ColumnX(int Col) const;
  int RowY(int Row) const;
  QRect CellRect(int Col, int Row) const;
  bool MouseToCell(int X, int Y, int& Col, int& Row) const;
  // Right edge of the last column drawn, bottom edge of the last row drawn.
  int GridRight() const;
  int RowsBottom() const;
  // DrawLeft of column 0 and of the columns from the view's left column on.
  void ComputeDrawLefts();
  // The column of the mouse rules: the fixed column, then the columns from the view's left
  // column on, the first whose DrawLeft + Width + 4 lies right of X; -1 when none.
  int ColumnAtDrawLeft(int X) const;
  // The column whose right edge lies within a few pixels of X, for sizing; -1 when none.
  int SizingColumnAt(int X) const;
  int SizingRowAt(int Y) const;
  // Row 0 takes the header height, one fixed column, the view at least at column 1.
  void PrepareForPaint();

  // ---- current cell
  int Col() const { return FCol; }
  int Row() const { return FRow; }
  int AnchorCol() const { return FAnchorCol; }
  int AnchorRow() const { return FAnchorRow; }
  QRect Selection() const;
  bool PassReadonly() const { return FPassReadonly; }
  void SetPassReadonly(bool Value) { FPassReadonly = Value; }
  // Every move of the current cell ends here.
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
  // The Left key lets the next move step the view back over the locked block.
  void MarkLeftKey() { FLeftKey = true; }
  void TabTarget(int& ACol, int& ARow) const;
  void BackTabTarget(int& ACol, int& ARow) const;
  // Enter with AutoNext: the next visible column, else the first scrollable column of the next
  // row (the view scrolls back); false on the last row.
  bool AutoNextTarget(int& ACol, int& ARow);

  // ---- columns by name
  int ColByName(const QString& Name) const;
  void AddCol(const QString& Name, int Position);
  void DeleteCol(const QString& Name);
  void HideCol(const QString& Name);
  void ShowCol(const QString& Name);
  // The column move with its rules; the grid's MoveColumn calls it.
  void MoveColumn(int From, int To);
  void AfterMoveColumn(int From, int To);
  void ExColsDefinitions(int From, int To);
  void DeleteColumn(int Index);
  void MoveRow(int From, int To);

  // ---- locked and fixed columns
  int LockedCols() const { return FLockedCols; }
  void LockCols(int Count);
  void LockCol(const QString& Name);
  void UnLockCol(const QString& Name);
  void FixCol(const QString& Name);
  void UnFixCol(const QString& Name);
  // Moves from the locking operations and the rotation skip the locked-block refusal.
  bool InLockOperation() const { return FLockMove > 0; }

 private:
  int LineWidthOfCol(int Col) const;
  int LineWidthOfRow(int Row) const;
  int ColExtent(int Col) const;
  int RowExtent(int Row) const;
  int FixedWidth() const;
  int FixedHeight() const;
  bool FullyVisibleCol(int Col) const;
  bool FullyVisibleRow(int Row) const;
  bool CanScrollLockedRight() const;
  void StepLockedRight();
  void StepLockedLeft();
  void Initialize();
  void HostMoveColumn(int From, int To);
  void LockedMove(int From, int To);
  void Layout();
  void Clamp();

  TGridEngineHost* FHost;
  std::unique_ptr<TGridHeaderControl> FHeader;
  int FColCount = 2;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  int FLoading = 0;
  bool FFilling = false;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 22;
  std::vector<int> FColWidths;
  std::vector<int> FRowHeights;
  std::vector<bool> FTabStops;
  int FGridLineWidth = 1;
  TGridOptions FOptions =
      goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing;
  int FClientWidth = 0;
  int FClientHeight = 0;
  int FHeaderHeight = 18;
  bool FGridTail = false;
  int FGridTailHeight = 20;
  int FLeftCol = 1;
  int FTopRow = 1;
  int FCol = 1;
  int FRow = 1;
  int FAnchorCol = 1;
  int FAnchorRow = 1;
  int FLockedCols = 0;
  bool FPassReadonly = true;
  bool FLeftKey = false;
  int FLockMove = 0;
};
