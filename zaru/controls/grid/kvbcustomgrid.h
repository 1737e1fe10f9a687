/*
 * Splits a grid widget in two: the engine held in FEngine keeps counts, sizes, the current cell
 * and the named columns, while the widget keeps colours, border, read-only and editor state. Calls
 * go down to the engine through thin inline methods, and the engine reports back through the
 * TGridEngineHost overrides, several of which pass straight on to virtual methods. A derived grid
 * takes part by overriding those and must supply DrawCell and GetColumnCount itself. Setting the
 * current column or row ends in the virtual MoveCurrent.
 */
#pragma once

// The grid base of both grids: a scroll area that paints itself and scrolls by whole cells over
// the grid engine, with named typed columns, the header and tail bands, hidden, locked and fixed
// columns, the in-place and pop-up editors and the mouse rules of the document grid.

#include "zaru/controls/colortext.h"
#include "zaru/controls/grid/gridengine.h"
#include "zaru/controls/grid/gridtypes.h"
#include "zaru/controls/grid/headerlayout.h"
#include "zaru/core/zaru_global.h"

#include <QAbstractScrollArea>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimer;
class QToolButton;
class TInplaceEdit;

// The date pop-up: a date edit with its calendar and a check box.
class ZARU_EXPORT TPopDatePicker : public QWidget {
  Q_OBJECT
 public:
  explicit TPopDatePicker(QWidget* Parent);
  QDateEdit* DateEdit() const { return FDate; }
  QCheckBox* CheckBox() const { return FCheck; }
  void SetShowCheckBox(bool Value);
  bool Checked() const;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  QDateEdit* FDate;
  QCheckBox* FCheck;
};

// The host interface is inherited protected, so outside code cannot convert a grid to a
// TGridEngineHost or call the Engine... overrides. Only this class and those derived from it can
// hand the grid to an engine as its host.
class ZARU_EXPORT TKVBCustomGrid : public QAbstractScrollArea, protected TGridEngineHost {
  Q_OBJECT

 public:
  explicit TKVBCustomGrid(QWidget* Parent = nullptr);
  ~TKVBCustomGrid() override;

  // Gives out the engine itself, not a copy. A call made on it directly bypasses the grid's own
  // virtual methods: SetRowCount on the engine does not run a derived grid's override of
  // SetRowCount.
  TGridEngine& Engine() { return FEngine; }
  TGridCols& GridCols() { return FEngine.GridCols(); }
  TGridHeaderControl& HeaderControl() { return FEngine.HeaderControl(); }

  // ---- properties
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // TKVBDrawGrid::SelectCell calls this each time it accepts a cell, with false when the column's
  // definition is read-only and true otherwise. A value set from outside is therefore replaced at
  // the next accepted selection.
  void SetWritable(bool Value);
  bool DblEqual() const { return FDblEqual; }
  void SetDblEqual(bool Value);
  bool PassReadonly() const { return FEngine.PassReadonly(); }
  void SetPassReadonly(bool Value) { FEngine.SetPassReadonly(Value); }
  TColor BKColor() const { return FBKColor; }
  void SetBKColor(TColor Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int ColCount() const { return FEngine.ColCount(); }
  void SetColCount(int Value) { FEngine.SetColCount(Value); }
  void BeginLoading() { FEngine.BeginLoading(); }
  void EndLoading() { FEngine.EndLoading(); }
  int RowCount() const { return FEngine.RowCount(); }
  // Virtual, unlike SetColCount, so a derived grid can act when the number of rows changes. The
  // string grid's AddRow, DeleteRow and LoadFromFile call it and would run such an override.
  virtual void SetRowCount(int Value) { FEngine.SetRowCount(Value); }
  int FixedCols() const { return FEngine.FixedCols(); }
  void SetFixedCols(int Value) { FEngine.SetFixedCols(Value); }
  int FixedRows() const { return FEngine.FixedRows(); }
  void SetFixedRows(int Value) { FEngine.SetFixedRows(Value); }
  int DefaultColWidth() const { return FEngine.DefaultColWidth(); }
  void SetDefaultColWidth(int Value) { FEngine.SetDefaultColWidth(Value); }
  int DefaultRowHeight() const { return FEngine.DefaultRowHeight(); }
  void SetDefaultRowHeight(int Value) { FEngine.SetDefaultRowHeight(Value); }
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  int GridLineWidth() const { return FEngine.GridLineWidth(); }
  void SetGridLineWidth(int Value) { FEngine.SetGridLineWidth(Value); }
  TGridOptions Options() const { return FEngine.Options(); }
  void SetOptions(TGridOptions Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  int HeaderHeight() const { return FEngine.HeaderHeight(); }
  void SetHeaderHeight(int Value);
  TColor HeaderColor() const { return FHeaderColor; }
  void SetHeaderColor(TColor Value);
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  Qt::PenStyle LineStyle() const { return FLineStyle; }
  void SetLineStyle(Qt::PenStyle Value);
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  int Ctl3DThickNess() const { return FCtl3DThickNess; }
  void SetCtl3DThickNess(int Value);
  bool ShowLock() const { return FShowLock; }
  void SetShowLock(bool Value);
  bool AutoNext() const { return FAutoNext; }
  void SetAutoNext(bool Value) { FAutoNext = Value; }
  bool GridTail() const { return FEngine.GridTail(); }
  void SetGridTail(bool Value);
  TColor GridTailColor() const { return FGridTailColor; }
  void SetGridTailColor(TColor Value);
  int GridTailHeight() const { return FEngine.GridTailHeight(); }
  void SetGridTailHeight(int Value);
  bool PopAllowUpdown() const { return FPopAllowUpdown; }
  void SetPopAllowUpdown(bool Value) { FPopAllowUpdown = Value; }
  int LockedCols() const { return FEngine.LockedCols(); }
  int VisibleColCount() const { return FEngine.VisibleColCount(); }
  int VisibleRowCount() const { return FEngine.VisibleRowCount(); }
  int Col() const { return FEngine.Col(); }
  // Keeps the row and goes through the virtual MoveCurrent instead of the engine, so an override
  // of that method sees the move. The anchor moves along and the cell is to be shown.
  void SetCol(int Value) { MoveCurrent(Value, Row(), true, true); }
  int Row() const { return FEngine.Row(); }
  // The counterpart of SetCol: with column 2 current, SetRow(3) becomes MoveCurrent(2, 3, true,
  // true). The string grid uses it to select an added row and to leave a row it is about to
  // delete.
  void SetRow(int Value) { MoveCurrent(Col(), Value, true, true); }
  // Changes column and row in one move, so no cell in between becomes current as it would with
  // SetCol followed by SetRow. The caller also decides whether the anchor follows.
  void FocusCell(int ACol, int ARow, bool MoveAnchor) { MoveCurrent(ACol, ARow, MoveAnchor, true); }
  int LeftCol() const { return FEngine.LeftCol(); }
  void SetLeftCol(int Value);
  int TopRow() const { return FEngine.TopRow(); }
  void SetTopRow(int Value);
  // Reads the same engine value as GetColumnWidth. A width of 0 or less matters to derived grids:
  // the draw grid refuses to select such a column and the string grid does not normalise its
  // numbers.
  int ColWidths(int Index) const { return FEngine.GetColumnWidth(Index); }
  void SetColWidths(int Index, int Width) { FEngine.SetColumnWidth(Index, Width); }
  int GetColumnWidth(int Index) const { return FEngine.GetColumnWidth(Index); }
  void SetColumnWidth(int Index, int Width) { FEngine.SetColumnWidth(Index, Width); }
  int RowHeights(int Index) const { return FEngine.RowHeight(Index); }
  void SetRowHeights(int Index, int Height) { FEngine.SetRowHeight(Index, Height); }
  bool TabStops(int Index) const { return FEngine.TabStop(Index); }
  void SetTabStops(int Index, bool Value) { FEngine.SetTabStop(Index, Value); }
  bool EditorShown() const { return FEditorShown; }
  bool EditorVisible() const;
  // Can be null, as the pointer starts that way. Callers must test it before use.
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  TPopDatePicker* PopDatePicker();
  QComboBox* PopComboBox() const { return FPopComboBox; }
  QToolButton* LoadButtonControl() const { return FLoadButton; }
  // The font the cells are drawn with.
  QFont GridFont() const { return font(); }

  // ---- columns by name
  int ColByName(const QString& Name) const { return FEngine.ColByName(Name); }
  void AddCol(const QString& Name, int Position) { FEngine.AddCol(Name, Position); }
  void HideCol(const QString& Name) { FEngine.HideCol(Name); }
  void ShowCol(const QString& Name) { FEngine.ShowCol(Name); }
  void LockCol(const QString& Name) { FEngine.LockCol(Name); }
  void LockCols(int Count) { FEngine.LockCols(Count); }
  void UnLockCol(const QString& Name) { FEngine.UnLockCol(Name); }
  void FixCol(const QString& Name) { FEngine.FixCol(Name); }
  void UnFixCol(const QString& Name) { FEngine.UnFixCol(Name); }
  void DeleteColumn(int Index) { FEngine.DeleteColumn(Index); }
  void AfterMoveColumn(int From, int To) { FEngine.AfterMoveColumn(From, To); }
  // The string grid builds its row editing on this: AddRow appends a row and moves it from the end
  // to its place, DeleteRow moves a row to the end and then lowers the count.
  void MoveRow(int From, int To) { FEngine.MoveRow(From, To); }

  QRect CellRect(int ACol, int ARow) const { return FEngine.CellRect(ACol, ARow); }
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const { FEngine.MouseToCell(X, Y, ACol, ARow); }
  QPoint MouseCoord(int X, int Y) const;
  // The column-format file of this grid, below the installation root's "ZHFormat" (created).
  QString GetFileName() const;
  // The installation root's "ZHFormat" folder, created when missing.
  static QString FormatFolder();

  // ---- editing
  virtual void HideEditor();
  void InvalidateEditor();
  void ShowEditorChar(QChar Ch);
  void SetEditorMode(bool Value);
  void GoEditEnd();
  void DoLoadButtonClick();
  // The grid's key press: Enter, AutoNext, the key-press event and the key filter.
  virtual void DoKeyPress(QChar& Key);
  // Keys the editor hands on (arrows, Tab, Escape …).
  virtual void DoKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
  // Errors of event handlers end here, shown to the user.
  void ShowError(const std::exception& Error);

  // ---- virtual operations
  virtual void TypeCheck(QChar& Key);
  virtual void UpdateEdit();
  virtual void ExCols(int From, int To);
  // SetCol, SetRow and FocusCell all arrive here, so an override governs each of them.
  virtual void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
  virtual void DrawHeaderorTail(QPainter& Canvas, bool Header);
  virtual void AfterMoveCurrent(int ACol);
  virtual void UpdateColumns();
  virtual void CreateEditor();
  // The string grid answers with the colour named in the row's "TColor" column and falls back to
  // the grid's Color.
  virtual TColor GetRowColor(int ARow);
  virtual int GetColumnCount() const = 0;
  virtual bool CanEditShow() const;
  virtual void PopExit(QWidget* Sender);
  virtual void PopEnter(QWidget* Sender);
  virtual void ShowEditor();
  // The draw grid only raises OnDrawCell here, while the string grid first draws the cell's text
  // if DefaultDrawing is set.
  virtual void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) = 0;
  // False refuses the cell. Both arguments are references, so an override can change them as well
  // as judge them. The engine asks through EngineSelectCell.
  virtual bool SelectCell(int& ACol, int& ARow);
  // The engine reaches this through EngineMoveColumn, so an override takes part in column moves
  // the engine asks for.
  virtual void MoveColumn(int From, int To);
  virtual void DeleteCol(const QString& Name);
  virtual QString GetEditText(int ACol, int ARow);
  // The string grid stores the value without writing it back to the editor, and then raises
  // OnSetEditText.
  virtual void SetEditText(int ACol, int ARow, const QString& Value);
  virtual QString GetEditMask(int ACol, int ARow);
  virtual int GetEditLimit() const { return 0; }

  // ---- drawing pieces the data-aware grid shares
  // The header or tail columns in drawing order, with their DrawLeft.
  virtual THeaderLayoutInput HeaderInput();
  void DrawButton(QPainter& Canvas, const THeaderButton& Button, THeaderPass Pass);
  void DrawCurrencyCaption(QPainter& Canvas, const QRect& Rect);
  // The ledger ruling with one character per place.
  void DrawLedger(QPainter& Canvas, const QRect& Rect, const QString& Chars);
  void DrawLockMarker(QPainter& Canvas, const QPoint& At);
  bool TailDrawing = false;
  bool TailFillerPass = false;

  // ---- events
  TNotifyEvent OnEditing;
  TNotifyEvent OnEdited;
  TNotifyEvent OnLoadButtonClick;
  TDBLoadButtonClickEvent OnDBLoadButtonClick;
  THeaderDblClickEvent OnSizeLineDblClick;
  THeaderDblClickEvent OnHeaderDblClick;
  TNotifyEvent OnDrawHeader;
  TEditorPopupEvent OnEditorPopup;
  // The draw grid presets the answer to true, so a handler that leaves it alone lets the cell be
  // selected. It is not raised for a column without width, which is refused beforehand.
  TSelectCellEvent OnSelectCell;
  // The string grid raises this after its texts and objects have moved, so a handler that reads
  // Cells finds them at their new places. The same holds for OnRowMoved.
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  // In the string grid this comes after the default drawing, so a handler paints over the text.
  // Turning DefaultDrawing off leaves the cell's content to the handler alone.
  TDrawCellEvent OnDrawCell;
  // Raised with the base grid's mask already filled in, so a handler needs to act only on the
  // cells it wants to change.
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TNotifyEvent OnTopLeftChanged;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TKeyPressEvent OnKeyPress;
  // Assigned only by the data-aware grid.
  std::function<void()> HeaderChangedHook;
  std::function<void(int ACol)> TitleSortHook;

 protected:
  // Paint-time side effects, once before every paint: row 0's height, one fixed column and
  // whatever a grid writes back.
  virtual void BeforePaint();
  // Cell data follows column and row moves; the string grid moves its texts.
  virtual void ColumnMoved(int From, int To);
  virtual void RowMoved(int From, int To);
  // Called by way of EngineColumnDeleted. The string grid empties the texts and objects it stores
  // at Index.
  virtual void ColumnDeleted(int Index);
  // The user finished dragging the border of a column.
  virtual void ColumnSized(int Index);
  virtual void UpdateScrollBars();
  virtual void PaintCells(QPainter& Canvas);
  void DrawHeaderTail(QPainter& Canvas);
  // Repaints everything where InvalidateCell repaints one cell. The string grid uses it once at
  // the end of an update block and InvalidateCell for single writes.
  void Invalidate();
  void InvalidateCell(int ACol, int ARow);

  // In a QAbstractScrollArea the events of the viewport pass through here first, and the paint,
  // mouse and wheel handlers below receive them from here.
  bool viewportEvent(QEvent* Event) override;
  // The event belongs to the viewport, so a painter must be opened on viewport() and not on the
  // grid itself.
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  // Qt calls this when a scroll bar changes its value, whether the user or the program moved it.
  void scrollContentsBy(int Dx, int Dy) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  // Qt asks this on Tab and Shift+Tab before it moves the focus, which lets a grid use those keys
  // for its cells.
  bool focusNextPrevChild(bool Next) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

  // TGridEngineHost
  bool EngineSelectCell(int& ACol, int& ARow) override { return SelectCell(ACol, ARow); }
  // This and the short overrides around it only translate an engine callback into the virtual
  // method of the same purpose. To change what happens, override that virtual method and leave the
  // host override alone.
  void EngineAfterMoveCurrent(int ACol) override { AfterMoveCurrent(ACol); }
  void EngineHideEditor() override { HideEditor(); }
  void EngineMoveColumn(int From, int To) override { MoveColumn(From, To); }
  void EngineExCols(int From, int To) override { ExCols(From, To); }
  void EngineColumnMoved(int From, int To) override;
  void EngineRowMoved(int From, int To) override;
  void EngineColumnDeleted(int Index) override { ColumnDeleted(Index); }
  void EngineCurrentMoved(int OldCol, int OldRow) override;
  void EngineTopLeftChanged() override;
  void EngineLayoutChanged() override;

  // Held by value, so it is created and destroyed with the grid. Callbacks it makes while this
  // class is still being constructed cannot reach overrides in derived grids.
  TGridEngine FEngine;
  // Derived grids read this directly and test it for null first, then for visibility where they
  // mean to update its text.
  TInplaceEdit* FInplaceEdit = nullptr;

 protected:
  bool FSyncingBars = false;

 private:
  void PlaceEditor();
  void ApplyImeMode();
  bool HasFocusWithin() const;
  bool IsOwnPopup(QWidget* Widget) const;
  void OnFocusChanged(QWidget* Old, QWidget* Now);
  void PopKey(QWidget* Popup, int Key);
  void MousePress(QMouseEvent* Event, bool FromDoubleClick);
  void AutoScrollTick();

  bool FReadOnly = false;
  bool FDblEqual = true;
  TColor FBKColor = clWhite;
  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TColor FColor = clWindow;
  bool FDefaultDrawing = true;
  TColor FFixedColor = clMenuBar;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  TColor FHeaderColor = clMenuBar;
  TColor FLineColor = clSilver;
  Qt::PenStyle FLineStyle = Qt::SolidLine;
  bool FCtl3D = true;
  int FCtl3DThickNess = 0;
  bool FShowLock = false;
  bool FAutoNext = false;
  TColor FGridTailColor = clBlack;
  bool FPopAllowUpdown = false;
  bool FEditorShown = false;
  bool FPreparing = false;
  bool FPopExiting = false;

  TPopDatePicker* FPopDatePicker = nullptr;
  // This pointer and the two after it have no initial value here, unlike FPopDatePicker, so the
  // constructor must set them before they are read.
  QComboBox* FPopComboBox;
  QToolButton* FLoadButton;
  QTimer* FScrollTimer;

  // One value holds the state, so the grid can be in only one of these drags at a time.
  enum class TMouseState { None, Selecting, ColSizing, RowSizing, ColMoving, RowMoving };
  TMouseState FMouseState = TMouseState::None;
  // -1 stands for no column or row, since 0 is a valid index. FMoveFrom and FMoveTo start the same
  // way.
  int FSizingIndex = -1;
  int FSizingOrigin = 0;
  int FMoveFrom = -1;
  int FMoveTo = -1;
  QPoint FLastMouse;
};
