/*
 * Shows a client dataset as a grid by keeping three column lists in step: FColumns, the field map
 * of FDataLink and the base grid's own column definitions, the last shifted by IndicatorOffset().
 * LayoutChanged leads to InternalLayout, which rebuilds them, and holds back while a layout runs,
 * a batch is open or the dataset's controls are disabled. The rows are a window on the records:
 * input moves the dataset, the data link reports it, and UpdateActive moves the grid row after it
 * under FSyncing, so the move isn't sent back. Typed text waits in FEditText, marked by
 * FEditModified, until UpdateText writes it to the field.
 */
#include "zaru/controls/dbgrid/kvbdbgrid.h"

#include "platform/dataset/dataseterror.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/dbgrid/cellrules.h"
#include "zaru/controls/dbgrid/dbgridinplaceedit.h"
#include "zaru/controls/dbgrid/gridsetupdialog.h"
#include "zaru/controls/dbgrid/gridsort.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <filesystem>

using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Field;

namespace {

// A static inside the function is built on first use, so a hook can be set from another unit's
// static initialiser without depending on the order of initialisation.
TTitleCaptionFunc& TitleCaptionHook() {
  static TTitleCaptionFunc hook;
  return hook;
}

// Object names that decide which menu a grid gets and when: SetControlOptions and formLoaded
// compare them exactly, case included.
const QString kMainGrid = QStringLiteral("DBGridMain");
const QString kListGrid = QStringLiteral("KVBDBGridList");
const QString kDetailGrid = QStringLiteral("DBGridDetail");

// Scoped: paints and reads a row of the record window without moving the dataset.
class TRowScope {
 public:
  // BufferRow counts from the top of the window, so with FirstRow() at 40 a BufferRow of 3 reads
  // shown row 43. A row outside the window, or an inactive link, leaves the reader empty instead
  // of failing.
  TRowScope(const TGridDataLink& Link, int BufferRow) {
    const ClientDataSet* ds = Link.dataSet();
    if (ds && Link.active() && BufferRow >= 0 && BufferRow < Link.RecordCount())
      FReader.emplace(*ds, Link.FirstRow() + BufferRow);
  }
  // False also for the blank row that UpdateRowCount keeps when there are no records, so callers
  // have to ask before they read a field.
  bool Valid() const { return FReader.has_value(); }
  // The row's own record: the dataset's bookmark stays on the current record meanwhile.
  tarvix::dataset::Bookmark Bookmark() const { return FReader ? FReader->bookmark() : tarvix::dataset::Bookmark(); }

 private:
  std::optional<ClientDataSet::RowReader> FReader;
};

}  // namespace

// Returns the hook that was set before, so a caller can put it back; an empty function brings the
// dictionary lookup back.
TTitleCaptionFunc SetGridTitleCaptionHook(TTitleCaptionFunc Hook) { return std::exchange(TitleCaptionHook(), std::move(Hook)); }

// A hook replaces the dictionary altogether: there is no fallback when it returns an empty text.
// LoadFormat also reads the result as a switch, since the caption NOTVISIBLE removes the column.
std::string GridTitleCaption(const std::string& FieldName) {
  if (const TTitleCaptionFunc& hook = TitleCaptionHook()) return hook(FieldName);
  return TDataEnvironment::GetInstance()->GetTitleCaption(FieldName);
}

// Walks up from the parent, so the widget itself is never the answer. The nearest window, widget
// marked with the TarvixFrame property or content of an MDI child wins; null comes back for a null
// or parentless widget.
QWidget* OwnerFormOf(const QWidget* Widget) {
  for (QWidget* w = Widget ? Widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (w->isWindow() || w->property("TarvixFrame").toBool()) return w;
    // The content widget counts as the form, not the QMdiSubWindow around it; without this test
    // the walk would go on to the main window.
    if (qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
  }
  return nullptr;
}

// ---- creation and destruction

TKVBCustomDBGrid::TKVBCustomDBGrid(QWidget* Parent)
    : TKVBCustomGrid(Parent),
      FReportOut([this] { return ReportColumns(); },
                 [this] {
                   // The form is looked up when the callback runs, so a parent or window title
                   // that changed after construction is seen.
                   const QWidget* form = OwnerFormOf(this);
                   return form ? form->windowTitle().toStdString() : std::string();
                 }) {
  TitleFont = font();
  SetBKColor(clSilver);
  OnSizeLineDblClick = [this](int ACol, bool& CanLock, Qt::KeyboardModifiers AShift) {
    HeaderDblClcik(ACol, CanLock, AShift);
  };
  TitleSortHook = [this](int ACol) { Sort(ACol); };
  HeaderChangedHook = [this] { InitDBGrid(); };
  // The base grid's flags come from FDBOptions, so they are set before the first layout. That
  // layout, still without a data source, leaves one blank data row.
  ApplyGridOptions();
  InternalLayout();
}

// Nothing may be thrown out of a destructor, as that would end the program, so a failed save is
// shown instead.
TKVBCustomDBGrid::~TKVBCustomDBGrid() {
  try {
    // Saves only while the dataset is still open; if it closed earlier, LinkActive has saved the
    // columns already.
    if (FControlOptions & coAutoFormat) SaveFormat(true);
  } catch (const std::exception& e) {
    ShowError(e);
  }
  // The dataset can outlive the grid, and a callback bound to FilterRecord would then call into a
  // destroyed object.
  if (ClientDataSet* ds = DataSet()) ds->onFilterRecord = nullptr;
  FFilters.clear();
}

// ---- data source and options

void TKVBCustomDBGrid::SetDataSource(tarvix::dataset::DataSource* Value) {
  // Setting the same source again leaves the marked records and the layout alone.
  if (Value == FDataLink.dataSource()) return;
  // Bookmarks and the Shift anchor belong to the old dataset's records, so they go before the link
  // changes over.
  FBookmarks.Clear();
  FAnchor = {};
  FDataLink.setDataSource(Value);
  LayoutChanged();
}

int TKVBCustomDBGrid::GetFieldCount() const { return FDataLink.FieldCount(); }

Field* TKVBCustomDBGrid::GetFields(int Index) const { return FDataLink.Fields(Index); }

// Counts data columns, without the indicator: with the indicator shown, grid column 3 is index 2.
// SetSelectedIndex adds the offset back and keeps the row, so the dataset doesn't move.
int TKVBCustomDBGrid::GetSelectedIndex() const { return Col() - IndicatorOffset(); }

void TKVBCustomDBGrid::SetSelectedIndex(int Value) { MoveCurrent(Value + IndicatorOffset(), Row(), true, true); }

Field* TKVBCustomDBGrid::GetSelectedField() const { return GetFields(GetSelectedIndex()); }

// The first column bound to the field is selected; a field that no column shows leaves the
// selection as it is.
void TKVBCustomDBGrid::SetSelectedField(Field* Value) {
  for (int i = 0; i < FColumns.Count(); ++i)
    if (FColumns[i]->Field() == Value) {
      SetSelectedIndex(i);
      return;
    }
}

Field* TKVBCustomDBGrid::FieldOf(const QString& FieldName) const {
  const ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  return ds ? ds->findField(FieldName.toStdString()) : nullptr;
}

// Measures with the column's own two fonts, one for the data and one for the title. A column
// without a field has no display width to work from and takes the grid's default.
int TKVBCustomDBGrid::DefaultWidthOf(const TColumn& Column) const {
  const Field* field = Column.Field();
  if (!field) return DefaultColWidth();
  const QFontMetrics metrics(Column.Font);
  const QFontMetrics titleMetrics(Column.Title().Font);
  return DefaultColumnWidth(metrics.horizontalAdvance(QLatin1Char('0')), 0, field->displayWidth(),
                            titleMetrics.horizontalAdvance(Column.Title().Caption()), FDBOptions & dgTitles);
}

// Builds the base grid's options from zero each time, so it has to run after a change to
// FDBOptions or to the read-only state; options set directly on the base grid are lost here.
void TKVBCustomDBGrid::ApplyGridOptions() {
  TGridOptions o = 0;
  if (FDBOptions & dgEditing) o |= goEditing;
  if (FDBOptions & dgAlwaysShowEditor) o |= goAlwaysShowEditor;
  if (FDBOptions & dgColLines) o |= goFixedVertLine | goVertLine;
  if (FDBOptions & dgRowLines) o |= goFixedHorzLine | goHorzLine;
  if (FDBOptions & dgColumnResize) o |= goColSizing | goColMoving;
  if (FDBOptions & dgTabs) o |= goTabs;
  // Row selection overrides editing: dgEditing together with dgRowSelect gives goRowSelect without
  // goEditing. It therefore has to come after the lines that set the editing flags.
  if (FDBOptions & dgRowSelect) {
    o |= goRowSelect;
    o &= ~(goAlwaysShowEditor | goEditing);
  }
  if (ReadOnly()) o &= ~goEditing;
  SetOptions(o);
}

void TKVBCustomDBGrid::SetDBOptions(TKVBDBGridOptions Value) {
  if (Value == FDBOptions) return;
  // The exclusive or leaves the bits that changed. Titles take a grid row and the indicator a grid
  // column, so a change to either shifts the cells and needs a new layout, where other options
  // make do with new flags and a repaint.
  const bool layout = ((Value ^ FDBOptions) & (dgTitles | dgIndicator)) != 0;
  FDBOptions = Value;
  // Otherwise old marks would show again as soon as multi-select is turned back on.
  if (!(Value & dgMultiSelect)) FBookmarks.Clear();
  ApplyGridOptions();
  if (layout) LayoutChanged();
  Invalidate();
}

// The base has to store the flag first, because ApplyGridOptions reads it back through ReadOnly().
void TKVBCustomDBGrid::SetReadOnly(bool Value) {
  TKVBCustomGrid::SetReadOnly(Value);
  ApplyGridOptions();
}

void TKVBCustomDBGrid::SetRowsHeight(int Value) {
  if (Value == FRowsHeight) return;
  FRowsHeight = Value;
  // The row height decides how many records fit, so the buffer and row counts must be worked out
  // again, not just the picture.
  LayoutChanged();
}

void TKVBCustomDBGrid::SetControlOptions(TDBGridControlOptions Value) {
  const QString name = objectName();
  // A named grid rebuilds its menu only when non-zero options change to other ones; the first
  // assignment, from 0, just stores them. The menu it already has is passed on as the source of
  // the form's own items.
  if ((name == kMainGrid || name == kListGrid || name == kDetailGrid) && FControlOptions != 0 &&
      FControlOptions != Value) {
    // Must be stored before the menu is built, since BuildRuntimeMenu plans the rows from
    // FControlOptions.
    FControlOptions = Value;
    // With both flags set the export menu wins.
    if (Value & coMenuExportToExcel)
      SetPopupMenu(CreateRuntimePopupMenuALL(PopupMenu()));
    else if (Value & coMenuPrintPreview)
      SetPopupMenu(CreateRuntimePopupMenu(PopupMenu()));
  } else {
    FControlOptions = Value;
  }
  // Row selection is taken off whatever the options were, because it would switch editing off in
  // ApplyGridOptions.
  SetDBOptions(FDBOptions & ~dgRowSelect);
}

void TKVBCustomDBGrid::formLoaded() {
  LayoutChanged();
  const QString name = objectName();
  // The main and detail grids get no menu here and depend on SetControlOptions for one; the list
  // grid gets one here and can have it rebuilt there.
  if (name != kMainGrid && name != kDetailGrid) {
    SetPopupMenu(CreateRuntimePopupMenu(PopupMenu()));
    ShowHint = true;
  }
  SetDBOptions(FDBOptions & ~dgRowSelect);
}

// ---- layout

void TKVBCustomDBGrid::BeginLayout() { ++FLayoutLock; }

// Batches nest, and the outermost end does the layout. Inside a running layout the end does none,
// because InternalLayout carries on itself after LoadFormat has closed its batch. An end without a
// begin is ignored, so the count can't go below zero.
void TKVBCustomDBGrid::EndLayout() {
  if (FLayoutLock > 0 && --FLayoutLock == 0 && !FInLayout) LayoutChanged();
}

void TKVBCustomDBGrid::ColumnsChanged() {
  // Inside a layout, or a batch that ends in one, there is nothing more to do.
  if (FInLayout || FLayoutLock > 0) return;
  LayoutChanged();
}

// The running layout changes columns, which report back through ColumnsChanged; without this guard
// that would start a layout inside a layout.
void TKVBCustomDBGrid::LayoutChanged() {
  if (FInLayout || FLayoutLock > 0) return;
  if (const ClientDataSet* ds = DataSet(); ds && ds->controlsDisabled()) {
    // The dataset tells its controls again when it enables them; ask once more then.
    if (!FLayoutPosted) {
      // One timer at a time, however many changes arrive while the controls are disabled. With the
      // grid as its context object the timer is dropped if the grid is destroyed first.
      FLayoutPosted = true;
      QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that a dataset whose controls are still disabled can post
        // the next try.
        FLayoutPosted = false;
        LayoutChanged();
      });
    }
    return;
  }
  InternalLayout();
}

// Each step feeds the next: the field map gives the default columns, the settled columns give the
// final map and the grid definitions, and these give the widths, rows and scroll bars.
void TKVBCustomDBGrid::InternalLayout() {
  FInLayout = true;
  // Clears the flag on an exception too; left set, it would block every later layout.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FInLayout};
  DefineFieldMap();
  if (FColumns.State() == TDBGridColumnsState::csDefault) {
    // In the default state DefineFieldMap has just mapped the dataset's visible fields, so this is
    // the list the columns should stand for.
    const QStringList names = FDataLink.FieldMap();
    // The file, or the dictionary, shapes default columns when they are built for a field list;
    // what was done to them since (marks, widths, captions) stays through later layouts.
    if (FColumns.TakeDefaultsWanted() || !FDefaultsBuilt || names != FDefaultFieldNames) {
      FColumns.SyncDefaultColumns(names);
      // Keeps the full field list, not the columns LoadFormat leaves. With fields A, B and C and B
      // hidden by the dictionary, the next layout maps A, B and C again, finds the list unchanged
      // and doesn't rebuild the columns.
      FDefaultFieldNames = names;
      FDefaultsBuilt = true;
      if (FControlOptions & coAutoFormat) LoadFormat();
    }
  }
  // LoadFormat may just have made the columns customized. Clearing the flag makes a later return
  // to the default state build them anew, even for the same fields.
  if (FColumns.State() != TDBGridColumnsState::csDefault) FDefaultsBuilt = false;
  // The map follows the columns the layout settled on: a file's columns, or the default ones less
  // those the dictionary hides.
  QStringList columnNames;
  for (int i = 0; i < FColumns.Count(); ++i) columnNames << FColumns[i]->FieldName();
  // GetFields passes a column index straight to the data link, so map and columns must agree place
  // by place. With B hidden, the map A, B, C has to become A, C, or column 1 would show B.
  if (columnNames != FDataLink.FieldMap()) {
    FDataLink.ClearMapping();
    for (const QString& name : columnNames) FDataLink.AddMapping(name);
  }
  SyncDefinitions();
  SetColumnAttributes();
  // The buffer count needs the header height set just before, the row count needs the records that
  // fit the buffer, and the current row can be set only once that grid row exists.
  UpdateBufferCount();
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBars();
  Invalidate();
}

// Customized columns are mapped by their own names even while the dataset is closed. In other
// states the visible fields are mapped in dataset order, and a closed dataset gives an empty map.
void TKVBCustomDBGrid::DefineFieldMap() {
  FDataLink.ClearMapping();
  if (FColumns.State() == TDBGridColumnsState::csCustomized) {
    for (int i = 0; i < FColumns.Count(); ++i) FDataLink.AddMapping(FColumns[i]->FieldName());
    return;
  }
  if (const ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr)
    for (std::size_t i = 0; i < ds->fieldCount(); ++i)
      if (ds->field(i).visible()) FDataLink.AddMapping(QString::fromStdString(ds->field(i).fieldName()));
}

void TKVBCustomDBGrid::SyncDefinitions() {
  // Definitions are counted with the indicator: 5 columns plus the indicator need 6. At least one
  // definition stays even when both are absent.
  const int offset = IndicatorOffset();
  const int count = FColumns.Count() + offset;
  FEngine.ChangeColumns([&] {
    TGridCols& defs = GridCols();
    while (defs.Count() > std::max(1, count)) defs.Delete(defs.Count() - 1);
    while (defs.Count() < std::max(1, count)) defs.MyAdd();
    // Definition 0 then belongs to the indicator, which has neither name nor caption.
    if (offset > 0) {
      defs[0]->SetColName(QString());
      defs[0]->SetCaption(QString());
    }
    // The base grid reads its editing rules from the definitions: they mirror the columns.
    for (int i = 0; i < FColumns.Count(); ++i) {
      const TColumn& c = *FColumns[i];
      TGridCol& d = *defs[i + offset];
      d.SetColName(c.FieldName());
      d.SetCaption(c.Title().Caption());
      // Left editable on purpose at this level: CanEditShow, CanEditModify and ShowEditor check
      // the read-only state on the column and the field instead.
      d.SetReadOnly(false);
      d.SetEditMask(QString());
      d.SetAlignment(c.Alignment());
      d.SetCheckBox(c.CheckBox);
      d.SetPopDateAllowed(c.PopDateAllowed);
      d.SetPopComboBoxAllowed(c.PopComboBoxAllowed);
      d.SetPopListStrings(c.PopListStrings);
      d.SetPopListValues(c.PopListValues);
      d.SetCalendarShowCheckBox(c.CalendarShowCheckBox);
      d.SetTailCaption(c.TailCaption);
      d.SetCalcMode(c.CalcMode);
      // The definition carries the title's font; the data cells are drawn with the column's own
      // Font in DrawCell.
      d.SetFont(c.Title().Font);
      d.SetPopupMenu(c.PopupMenu);
      d.SetImeMode(c.ImeMode);
      d.SetImeName(c.ImeName);
    }
  });
  // With no column at all the grid keeps one empty grid column.
  if (count == 0) SetColumnWidth(0, 0);
  FPlacedColumns = FColumns.Count();
}

void TKVBCustomDBGrid::SetColumnAttributes() {
  const int offset = IndicatorOffset();
  FEngine.ChangeColumns([&] {
    FEngine.SetDefaultRowHeight(FRowsHeight);
    // The title row is as high as the tallest title font plus 4 pixels, so fonts of 14 and 18 give
    // 22. TitleFont counts only when there are no columns.
    if (FDBOptions & dgTitles) {
      int height = QFontMetrics(TitleFont).height();
      if (FColumns.Count() > 0) {
        height = 0;
        for (int i = 0; i < FColumns.Count(); ++i)
          height = std::max(height, QFontMetrics(FColumns[i]->Title().Font).height());
      }
      SetRowHeights(0, height + 4);
    }
    if (offset > 0) {
      // CalcColumnCols relies on this width: 11 and one more pixel put the first data column at
      // 12.
      SetColumnWidth(0, 11);
      SetTabStops(0, false);
    }
    for (int i = 0; i < FColumns.Count(); ++i) {
      const TColumn& c = *FColumns[i];
      SetColumnWidth(i + offset, c.LayoutWidth());
      const Field* field = c.Field();
      // Tab passes over columns that can't be edited, those without a field included.
      SetTabStops(i + offset, !(c.ReadOnly() || !field || field->readOnly()));
    }
  });
  // Fixed rows are set only when a row is left below them; otherwise UpdateRowCount does it once
  // the rows exist.
  if (FixedRows() != TitleOffset() && RowCount() > TitleOffset()) SetFixedRows(TitleOffset());
  // More fixed columns than the indicator needs are locked columns and are kept, unless nothing
  // would be left to scroll. With the indicator and 3 fixed columns, a grid of 6 keeps them, while
  // a grid of 3 goes back to 1.
  if (FixedCols() < offset || (FixedCols() > offset && FixedCols() >= ColCount())) SetFixedCols(offset);
}

// Whole rows that fit below the titles. An area of 200 with a header of 20, rows of 18 and lines
// of 1 gives (200 - 21) / 19, so 9. The viewport height stands in until the engine knows its rows
// area, and the result is at least 1.
void TKVBCustomDBGrid::UpdateBufferCount() {
  const int rowsArea = FEngine.RowsAreaHeight() > 0 ? FEngine.RowsAreaHeight() : viewport()->height();
  const int line = (FDBOptions & dgRowLines) ? GridLineWidth() : 0;
  const int titles = (FDBOptions & dgTitles) ? HeaderHeight() + line : 0;
  FDataLink.SetBufferCount(std::max(1, (rowsArea - titles) / std::max(1, FRowsHeight + line)));
}

void TKVBCustomDBGrid::UpdateRowCount() {
  // One data row stays even without records, so the current cell has somewhere to be.
  const int rows = TitleOffset() + std::max(1, FDataLink.RecordCount());
  if (rows != RowCount()) {
    // Changing the row count can move the current cell. With FSyncing on, SelectCell accepts that
    // without posting a record and MoveCurrent doesn't move the dataset.
    FSyncing = true;
    SetRowCount(rows);
    FSyncing = false;
  }
  if (TitleOffset() > 0 && FixedRows() != 1 && RowCount() > 1) SetFixedRows(1);
  // The grid itself doesn't scroll vertically: the data link shifts its window of records, and the
  // first data row stays on top.
  FEngine.SetTopRow(FixedRows());
}

// Brings the grid's row to the dataset's current record: with titles shown, active record 4 is
// grid row 5. A row that doesn't exist yet is left for a later call.
void TKVBCustomDBGrid::UpdateActive(bool RefreshEditor) {
  if (!FDataLink.active()) return;
  const int active = FDataLink.ActiveRecord();
  const int target = TitleOffset() + std::max(0, active);
  if (target != Row() && target < RowCount()) {
    FSyncing = true;
    try {
      // Calls the base method, since this class's own MoveCurrent would turn the row change into a
      // dataset move.
      TKVBCustomGrid::MoveCurrent(std::max(Col(), FixedCols()), target, true, false);
    } catch (...) {
      // If the flag stayed on after an error, row changes in the grid would no longer reach the
      // dataset.
      FSyncing = false;
      throw;
    }
    FSyncing = false;
  }
  // Loads the editor's text again from the record now current. EditingChanged turns this off to
  // keep what is being typed.
  if (RefreshEditor && (EditorVisible() || EditorShown())) InvalidateEditor();
}

void TKVBCustomDBGrid::GetColumnWidths() {
  for (int i = 0; i < FColumns.Count(); ++i) FColumns[i]->TakeGridWidth();
}

// Removes columns whose field the dataset doesn't have. It runs from the end so that a deletion
// doesn't shift the columns still to be checked.
void TKVBCustomDBGrid::InitDBGrid() {
  const ClientDataSet* ds = DataSet();
  if (!ds) return;
  for (int i = FColumns.Count() - 1; i >= 0; --i)
    if (!ds->findField(FColumns[i]->FieldName().toStdString())) FColumns.Delete(i);
}

void TKVBCustomDBGrid::ColumnSized(int Index) {
  // The indicator column gives index -1, for which no column is found.
  if (TColumn* column = FColumns.Items(Index - IndicatorOffset())) column->TakeGridWidth();
}

// ---- told by the data link

void TKVBCustomDBGrid::LinkActive(bool Value) {
  if (!Value) {
    // The link no longer counts as active, so HideEditor doesn't write the pending text; clearing
    // the flag below then discards it.
    HideEditor();
    FEditModified = false;
    FBookmarks.Clear();
    FAnchor = {};
    // The columns still stand; the dataset may already be gone.
    if (FControlOptions & coAutoFormat) {
      try {
        // The check on the dataset is turned off, as it would refuse a closed one.
        SaveFormat(false);
      } catch (const std::exception& e) {
        ShowError(e);
      }
    }
  }
  // Has to follow the save: for a closed dataset the default columns are rebuilt from an empty
  // field list, and saving after that would find nothing to keep.
  LayoutChanged();
  UpdateScrollBars();
  if (Value && (FDBOptions & dgAlwaysShowEditor)) ShowEditor();
}

void TKVBCustomDBGrid::DataChanged() {
  // Bookmarks come first because the repaint asks RowSelected which rows are marked.
  FBookmarks.Refresh();
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBars();
  Invalidate();
}

void TKVBCustomDBGrid::Scroll(int) {
  // The distance scrolled isn't used; the rows and the current record are read afresh from the
  // data link.
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBars();
  Invalidate();
}

// A null field stands for the whole record. The editor reloads only if the selected field is
// concerned and its text really differs from FEditText, so an equal value doesn't disturb it.
void TKVBCustomDBGrid::RecordChanged(Field* ChangedField) {
  Invalidate();
  const Field* selected = GetSelectedField();
  // FFromEditor is on while the grid itself starts an edit or writes the field; reloading then
  // would overwrite the text being entered.
  if (FFromEditor || !selected || !(ChangedField == nullptr || ChangedField == selected)) return;
  if (EditorVisible() && QString::fromStdString(selected->editText()) != FEditText) {
    // The new value wins over pending text. With the flag left on, UpdateText would write the old
    // text back over it.
    FEditModified = false;
    InvalidateEditor();
  }
}

void TKVBCustomDBGrid::UpdateData() { UpdateText(); }

void TKVBCustomDBGrid::EditingChanged() {
  // Once the edit is posted or cancelled, leftover text must not reach the next record.
  if (!FDataLink.editing()) FEditModified = false;
  UpdateRowCount();
  // Edit mode often starts with the first character typed, and refreshing the editor at that
  // moment would replace it with the stored value.
  UpdateActive(false);
  Invalidate();
}

// ---- scroll bars and size

void TKVBCustomDBGrid::UpdateScrollBars() {
  // The base grid sets the vertical bar to its own top row first; neither is a scroll of the
  // dataset.
  const bool syncing = std::exchange(FSyncingBars, true);
  TKVBCustomGrid::UpdateScrollBars();
  // The vertical bar stands for the dataset: one step per record. While every record is in sight
  // nothing scrolls and the bar goes: its page would cover nearly all of it, leaving a sliver of
  // groove that moves against the current row.
  QScrollBar* bar = verticalScrollBar();
  const ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  const int count = ds ? ds->shownRowCount() : 0;
  const bool scrolls = count > FDataLink.BufferCount();
  // With 100 records and 10 in sight the range is 0 to 99 and the bar's value is the current row
  // itself. With 10 records or fewer the range is 0 to 0.
  bar->setRange(0, scrolls ? count - 1 : 0);
  bar->setPageStep(std::max(1, FDataLink.BufferCount()));
  bar->setValue(scrolls ? std::max(0, ds->shownCurrentRow()) : 0);
  FSyncingBars = syncing;
}

void TKVBCustomDBGrid::scrollContentsBy(int Dx, int Dy) {
  // Nothing is shifted on screen here: a user's move of the bar becomes a new left column or a
  // dataset move, and moves made by UpdateScrollBars are ignored.
  if (FSyncingBars) return;
  try {
    if (Dx != 0) FEngine.SetLeftCol(horizontalScrollBar()->value());
    ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
    // Outside browse state a move would leave the record being edited, so the dataset stays put
    // and the last line sets the bar back.
    if (Dy != 0 && ds && ds->state() == tarvix::dataset::DataSetState::Browse && !ds->isEmpty()) {
      const int target = verticalScrollBar()->value();
      const int current = ds->shownCurrentRow();
      // The two ends use first and last. In between the distance counts: from row 20 to bar value
      // 35 the dataset moves by 15.
      if (target == 0)
        ds->first();
      else if (target >= ds->shownRowCount() - 1)
        ds->last();
      else if (target != current)
        ds->moveBy(target - current);
    }
  } catch (const std::exception& e) {
    ShowError(e);
  }
  // Runs after an error too, so the bar shows where the dataset really stands.
  UpdateScrollBars();
}

void TKVBCustomDBGrid::resizeEvent(QResizeEvent* Event) {
  TKVBCustomGrid::resizeEvent(Event);
  // The engine must know the new size before the buffer count is taken from its rows area. A
  // taller grid then shows more records, which is why the rows are counted again as well.
  FEngine.SetClientSize(viewport()->width(), viewport()->height());
  UpdateBufferCount();
  UpdateRowCount();
  UpdateActive();
  UpdateScrollBars();
}

void TKVBCustomDBGrid::BeforePaint() {
  FEngine.SetClientSize(viewport()->width(), viewport()->height());
  // The title row follows HeaderHeight() if that changed since the last layout.
  if (FixedRows() > 0 && RowHeights(0) != HeaderHeight()) SetRowHeights(0, HeaderHeight());
  FEngine.ComputeDrawLefts();
}

// ---- format files

QString TKVBCustomDBGrid::GetFileName() const {
  // The form's and the grid's object names are among the parts of the file name, so both must be
  // set before a format is loaded or saved. Without an owner form its part is empty.
  const QWidget* owner = OwnerFormOf(this);
  const std::string name =
      FormatFileBaseName(FFormatFileName.toStdString(),
                         QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString(),
                         owner ? owner->objectName().toStdString() : std::string(), objectName().toStdString());
  return FormatFolder() + QLatin1Char('/') + QString::fromStdString(name);
}

// Does nothing without an open dataset. A format file replaces all columns and makes them
// customized; without one the default columns get captions and widths from the dictionary and stay
// default.
void TKVBCustomDBGrid::LoadFormat() {
  ClientDataSet* ds = DataSet();
  if (!GetDataSource() || !ds || !ds->active()) return;
  const std::filesystem::path file = GetFileName().toStdString();
  std::error_code ec;
  // With an error code given, a path that can't be examined counts as no file instead of throwing.
  if (std::filesystem::exists(file, ec)) {
    // Each column change would otherwise start a layout on a half-filled list.
    BeginLayout();
    std::vector<TFormatRecord> records;
    const bool read = ReadFormatFile(file, records);
    FColumns.Clear();
    for (const TFormatRecord& record : records) {
      const TFormatRecord shown = ColumnFromRecord(record, GridTitleCaption);
      TColumn* column = FColumns.Add();
      column->SetFieldName(QString::fromStdString(shown.FieldName));
      column->SetWidth(shown.Width);
      column->Title().SetCaption(QString::fromStdString(shown.Caption));
    }
    // From here on layouts map the fields from these columns instead of building columns from the
    // fields.
    FColumns.SetState(TDBGridColumnsState::csCustomized);
    if (read) InitDBGrid();
    EndLayout();
    // Comes last, since the dialog runs events and the grid behind it may be painted with the
    // columns as they now stand.
    if (!read) MessageDlg("读取本地文件出错！", TMsgDlgType::mtError, mbOK);
    return;
  }
  BeginLayout();
  InitDBGrid();
  for (int i = FColumns.Count() - 1; i >= 0; --i) {
    TColumn* column = FColumns[i];
    const QString caption = QString::fromStdString(GridTitleCaption(column->FieldName().toStdString()));
    // The dictionary hides a field by this caption in any letter case. Going from the end keeps
    // the remaining indexes right after the deletion.
    if (caption.toUpper() == QStringLiteral("NOTVISIBLE")) {
      FColumns.Delete(i);
      continue;
    }
    column->Title().SetCaption(caption);
    column->ApplyWidth(std::min(column->DefaultWidth(), kDefaultWidthCap));
  }
  InitDBGrid();
  // Set after the edits above, so the columns still count as default ones and later layouts follow
  // the dataset's field list.
  FColumns.SetState(TDBGridColumnsState::csDefault);
  EndLayout();
}

void TKVBCustomDBGrid::SaveFormat(bool CheckActive) {
  // Without a dataset only a closing link saves: its columns still stand.
  const ClientDataSet* ds = DataSet();
  if (CheckActive && (!GetDataSource() || !ds || !ds->active())) return;
  // No columns, or a first column without a field, is no arrangement to keep, and writing it would
  // replace the stored one.
  if (FColumns.Count() == 0 || FColumns[0]->FieldName().isEmpty()) return;
  std::vector<TFormatRecord> records;
  for (int i = 0; i < FColumns.Count(); ++i) {
    const TColumn& c = *FColumns[i];
    records.push_back(RecordToSave(c.FieldName().toStdString(), c.Width(), c.Title().Caption().toStdString(),
                                   GridTitleCaption));
  }
  // A failed write is reported but not passed on, so closing the dataset or the grid goes through.
  try {
    WriteFormatFile(GetFileName().toStdString(), records);
  } catch (const std::exception&) {
    MessageDlg("文件夹限制写入，不能保存格式，请设置客户端文件夹权限！", TMsgDlgType::mtError, mbOK);
  }
}

// ---- run-time menu

QMenu* TKVBCustomDBGrid::BuildRuntimeMenu(QMenu* Menu, const std::vector<TMenuRow>& Table) {
  // The new menu belongs to the grid. The form's menu stays whole, because its actions are copied,
  // not moved.
  auto* menu = new QMenu(this);
  const QList<QAction*> formItems = Menu ? Menu->actions() : QList<QAction*>();
  // Maps each action group of the form's menu to its copy, so items that excluded each other there
  // do so here: three items of one group end up in one new group.
  std::map<QActionGroup*, QActionGroup*> groups;
  for (const TMenuItemPlan& item : PlanRuntimeMenu(int(formItems.size()), Table, FControlOptions)) {
    if (item.FormItem >= 0) {
      QAction* source = formItems[item.FormItem];
      if (source->isSeparator()) {
        menu->addSeparator();
        continue;
      }
      QAction* copy = menu->addAction(source->text());
      copy->setCheckable(source->isCheckable());
      copy->setChecked(source->isChecked());
      if (QActionGroup* group = source->actionGroup()) {
        // The reference points into the map, so filling it here is what later items of the same
        // group find.
        QActionGroup*& mine = groups[group];
        if (!mine) {
          mine = new QActionGroup(menu);
          mine->setExclusive(group->isExclusive());
        }
        mine->addAction(copy);
      }
      // The copy triggers the form's own action, so the form's handler runs as if that had been
      // chosen. The check mark is copied only once, when the menu is built.
      connect(copy, &QAction::triggered, source, [source = QPointer<QAction>(source)] {
        if (source) source->trigger();
      });
      continue;
    }
    if (item.Row.Caption == QLatin1String("-")) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.Row.Caption);
    // The action code is captured by value, since the plan it comes from is gone when the item is
    // chosen.
    connect(action, &QAction::triggered, this, [this, what = item.Row.Action] {
      try {
        RunMenuAction(what);
      } catch (const std::exception& e) {
        // An exception must not travel through Qt's event loop, so errors of the menu commands end
        // here.
        ShowError(e);
      }
    });
  }
  // The value list is refilled at each opening, because the current column and the data may have
  // changed.
  connect(menu, &QMenu::aboutToShow, this, [this] { PopupMenuFieldPopup(); });
  return menu;
}

QMenu* TKVBCustomDBGrid::CreateRuntimePopupMenuALL(QMenu* Menu) { return BuildRuntimeMenu(Menu, RuntimeMenuRowsAll()); }

QMenu* TKVBCustomDBGrid::CreateRuntimePopupMenu(QMenu* Menu) { return BuildRuntimeMenu(Menu, RuntimeMenuRows()); }

void TKVBCustomDBGrid::RunMenuAction(TMenuAction Action) {
  switch (Action) {
    case TMenuAction::AscSort: ASC_Sort(); break;
    case TMenuAction::DescSort: DESC_Sort(); break;
    case TMenuAction::CancelSort: Cancel_Sort(); break;
    case TMenuAction::ExportToExcel: ExportToExcel(); break;
    case TMenuAction::CopyToClipBoard: CopyToClipBoard(); break;
    case TMenuAction::FieldSetup: FieldSetup(); break;
    case TMenuAction::None: break;
  }
}

void TKVBCustomDBGrid::contextMenuEvent(QContextMenuEvent* Event) {
  if (FPopupMenu) {
    // Tells a menu handler which grid opened the menu.
    FPopupMenu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
    FPopupMenu->popup(Event->globalPos());
  }
  // Accepted even without a menu, so the request doesn't go on to the parent.
  Event->accept();
}

void TKVBCustomDBGrid::PopupMenuFieldPopup() { SetMenus(FPopupMenu, SearchItemsMenu); }

// ---- sorting

QStringList TKVBCustomDBGrid::ColumnCaptions() const {
  QStringList captions;
  for (int i = 0; i < FColumns.Count(); ++i) captions << FColumns[i]->Title().Caption();
  return captions;
}

void TKVBCustomDBGrid::SetColumnCaptions(const QStringList& Captions) {
  // Several captions make one layout. Only captions that differ are set, and a list shorter than
  // the columns leaves the rest alone.
  BeginLayout();
  for (int i = 0; i < FColumns.Count() && i < Captions.size(); ++i)
    if (FColumns[i]->Title().Caption() != Captions[i]) FColumns[i]->Title().SetCaption(Captions[i]);
  EndLayout();
}

void TKVBCustomDBGrid::TitleClick(TColumn* Column) {
  ClientDataSet* ds = DataSet();
  if ((FControlOptions & coTitleSort) && ds && ds->active() && Column && Column->Field()) {
    try {
      TitleSort(Column);
    } catch (...) {
      // A title click never stops on a sort that fails; the order stays as it was.
    }
  }
  // Comes after the sort, so the handler sees the new order, and also when nothing was sorted.
  if (OnTitleClick) OnTitleClick(Column);
}

// Clicks on Price give ↓Price, then ↑Price, then ↓Price again; Cost.Price becomes Cost.↓Price.
// Without records neither the order nor the captions change.
void TKVBCustomDBGrid::TitleSort(TColumn* Column) {
  ClientDataSet* ds = DataSet();
  if (!ds || !Column) return;
  QStringList captions = ColumnCaptions();
  BeginLayout();
  try {
    if (TitleSortStep(*ds, captions, Column->Index(), Column->FieldName())) {
      SetColumnCaptions(captions);
      InitDBGrid();
    }
  } catch (...) {
    // The batch must be closed on an error as well, or the grid would never lay out again.
    EndLayout();
    throw;
  }
  EndLayout();
}

// Sorts by the column of the current cell, not the one under the mouse. The captions are worked
// out in a local list and set after the sort, so an error leaves the old marks standing.
void TKVBCustomDBGrid::MenuSort(TSortDirection Direction) {
  ClientDataSet* ds = DataSet();
  const TColumn* column = CurrentColumn();
  if (!ds || !ds->active() || !column) return;
  QStringList captions = ColumnCaptions();
  MenuSortStep(*ds, captions, column->Index(), column->FieldName(), Direction);
  SetColumnCaptions(captions);
  InitDBGrid();
}

void TKVBCustomDBGrid::ASC_Sort() { MenuSort(TSortDirection::Ascending); }

void TKVBCustomDBGrid::DESC_Sort() { MenuSort(TSortDirection::Descending); }

void TKVBCustomDBGrid::Cancel_Sort() {
  ClientDataSet* ds = DataSet();
  if (!ds || !ds->active()) return;
  QStringList captions = ColumnCaptions();
  CancelSortStep(*ds, captions);
  SetColumnCaptions(captions);
  InitDBGrid();
}

// Reads the field outside any row scope, so it is the current record's value.
void TKVBCustomDBGrid::CopyToClipBoard() {
  const Field* field = GetSelectedField();
  if (!field || !FDataLink.active()) return;
  QApplication::clipboard()->setText(OutgoingText(*field));
}

void TKVBCustomDBGrid::ClearAllIndexes() {
  // The leading :: reaches the free function of gridsort.h; the plain name would find this method.
  if (ClientDataSet* ds = DataSet()) ::ClearAllIndexes(*ds);
}

// Does nothing: the base grid calls it through TitleSortHook, while titles are sorted by
// TitleClick when the mouse is released.
void TKVBCustomDBGrid::Sort(int) {}

// ---- filters

void TKVBCustomDBGrid::FilterRecord(ClientDataSet& Data, bool& Accept) { Accept = AcceptsAll(FFilters, Data); }

void TKVBCustomDBGrid::ClearAllFilters() {
  while (!FFilters.empty()) FFilters.pop_back();
}

void TKVBCustomDBGrid::GetSearchItems(QStringList& Strings) {
  // Cleared first, so a missing column, field or open dataset leaves an empty list.
  Strings.clear();
  const TColumn* column = CurrentColumn();
  const ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (!column || !ds || !column->Field()) return;
  Strings = DistinctFieldTexts(*ds, column->FieldName());
}

void TKVBCustomDBGrid::SetMenus(QMenu* Menu, QMenu* Item) {
  if (!Item) return;
  Item->clear();
  QStringList values;
  GetSearchItems(values);
  for (const QString& value : values) {
    // The handler captures the value itself, because the caption made from it for the menu need
    // not be the same text.
    QAction* action = Item->addAction(MenuCaptionOf(value));
    action->setData(999);
    connect(action, &QAction::triggered, Menu ? static_cast<QObject*>(Menu) : this,
            [this, value] { MenuSearchItemClick(value); });
  }
}

// Keeps one filter item per field, with names compared in any letter case: choosing A and then B
// in one column leaves a single item for B.
void TKVBCustomDBGrid::MenuSearchItemClick(const QString& Value) {
  const TColumn* column = CurrentColumn();
  if (!column) return;
  const QString name = column->FieldName();
  TFilterItem* item = nullptr;
  for (const auto& f : FFilters)
    if (f->FieldName.compare(name, Qt::CaseInsensitive) == 0) item = f.get();
  if (!item) item = FFilters.emplace_back(std::make_unique<TFilterItem>()).get();
  item->FieldName = name;
  item->FilterOPName = QStringLiteral("等于");
  item->EqualValue = Value;
  // A field type without a matching filter type leaves the item's FilterType as it was.
  if (const Field* field = column->Field())
    if (const auto type = FilterTypeOfField(field->dataType())) item->FilterType = *type;
}

// ---- column setup

void TKVBCustomDBGrid::FieldSetup() {
  // Made without a parent, so it has to be deleted here, on the normal way out and on an
  // exception. The columns change only if the dialog was accepted.
  auto* dialog = new TCtrl_GridSetupFm(nullptr);
  try {
    dialog->InitUI(this);
    ShowModal(dialog);
    if (dialog->result() == QDialog::Accepted) UpdateFormat(*dialog);
  } catch (...) {
    delete dialog;
    throw;
  }
  delete dialog;
}

// Goes through the dialog's rows from the bottom, and position is the place of the column below.
// With columns A and C and rows A, B, C, row C sets position to 1, and the new B is inserted
// there, giving A, B, C.
void TKVBCustomDBGrid::UpdateFormat(TCtrl_GridSetupFm& Dialog) {
  BeginLayout();
  QStringList hide;
  // Starting at the count lets a new field in the lowest rows be appended.
  int position = FColumns.Count();
  TKVBStringGrid& rows = *Dialog.KVBStringGrid;
  for (int row = rows.RowCount() - 1; row >= 1; --row) {
    QString fieldName, userCaption;
    rows.GetCellValS(row, QStringLiteral("DataCaption"), fieldName);
    rows.GetCellValS(row, QStringLiteral("UserCaption"), userCaption);
    const bool shown = Dialog.IsDisplay(row);
    if (TColumn* column = FColumns.LastOfField(fieldName)) {
      position = column->Index();
      if (shown) {
        column->Title().SetCaption(userCaption);
        // A shown column needs a visible width, so 0 becomes 64.
        if (column->Width() == 0) column->SetWidth(64);
      } else {
        // Only noted here: deleting during the walk would shift the positions the insertions rely
        // on.
        hide << fieldName;
      }
    } else if (shown) {
      TColumn* added = FColumns.Insert(position);
      added->Title().SetCaption(userCaption);
      added->SetFieldName(fieldName);
      added->SetWidth(80);
      position = added->Index();
    }
  }
  for (const QString& name : hide)
    if (TColumn* column = FColumns.LastOfField(name)) FColumns.Delete(column->Index());
  InitDBGrid();
  EndLayout();
}

// ---- export and report output

QString TKVBCustomDBGrid::ExportTitle() const {
  // The pages of a QTabWidget sit in a QStackedWidget inside it, so the parent and grandparent are
  // checked at each step. The innermost tab page around the grid gives the title.
  for (const QWidget* w = this; w && w->parentWidget(); w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs && tabs->indexOf(const_cast<QWidget*>(w)) >= 0) return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
  }
  // Without a tab page the form's window title is used, less the program's prefix.
  if (const QWidget* form = OwnerFormOf(this)) {
    QString caption = form->windowTitle();
    return caption.remove(QStringLiteral("决策支持中心-"));
  }
  return QString();
}

std::vector<TExportColumn> TKVBCustomDBGrid::ExportColumns() const {
  std::vector<TExportColumn> columns;
  for (int i = 0; i < FColumns.Count(); ++i) {
    const TColumn& c = *FColumns[i];
    // Columns with a negative width stay out. Sort marks are stripped, so ↓Price is exported as
    // Price.
    if (c.Width() >= 0) columns.push_back({c.FieldName(), RemoveSortMarks(c.Title().Caption()), c.Width()});
  }
  return columns;
}

QString TKVBCustomDBGrid::BuidHtmlTableHead(int& Count) const { return ::BuidHtmlTableHead(ExportColumns(), Count); }

bool AskExportWorkbook(const QString& Title, std::string& File) {
  // A blank title gets a default name, and characters that Windows doesn't allow in file names
  // become underscores: A/B:C gives A_B_C.xlsx.
  QString base = Title.trimmed().isEmpty() ? QStringLiteral("导出") : Title.trimmed();
  for (QChar& c : base)
    if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
  File = (base + QStringLiteral(".xlsx")).toStdString();
  return PromptForFileName(File, "Excel 工作簿 (*.xlsx)|*.xlsx", "xlsx", "导出到EXCEL", "", true);
}

void WriteAndOpenWorkbook(const std::string& File, const QString& Title, const std::vector<TExportColumn>& Columns,
                          ClientDataSet& DataSet) {
  try {
    WriteExportWorkbook(File, Title, Columns, DataSet);
  } catch (const std::exception& e) {
    MessageDlg(std::string("导出失败，文件没有写成：") + File + "\n" + e.what(), TMsgDlgType::mtError, mbOK);
    // Stops here so that a file that failed to write isn't opened.
    return;
  }
  // The file is written whether or not a program opens it: no error then, only where it is.
  if (!ControlOpenAddress(QUrl::fromLocalFile(QString::fromStdString(File)).toString()))
    MessageBoxDlg("已导出到：\n" + File + "\n没有找到可以打开它的电子表格程序。", "提示", TMsgDlgType::mtInformation,
                  mbOK);
}

void TKVBCustomDBGrid::ExportToExcel() {
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (!ds) return;
  const QString title = ExportTitle();
  std::string file;
  if (!AskExportWorkbook(title, file)) return;
  // The writer works on a copy, so reading the records doesn't move the grid's dataset. It is made
  // after the file question, so cancelling costs nothing.
  const std::unique_ptr<ClientDataSet> copy = ShownCopyOf(*ds);
  WriteAndOpenWorkbook(file, title, ExportColumns(), *copy);
}

void TKVBCustomDBGrid::AddMasterData(const QString& Name, const QString& Value) {
  FReportOut.AddMasterData(Name.toStdString(), Value.toStdString());
}

void TKVBCustomDBGrid::ClearMasterData() { FReportOut.ClearMasterData(); }

bool TKVBCustomDBGrid::PrepareFClonedDataset() {
  return FReportOut.PrepareFClonedDataset(FDataLink.active() ? DataSet() : nullptr);
}

std::vector<TReportColumn> TKVBCustomDBGrid::ReportColumns() const {
  // Runs through the callback given to FReportOut in the constructor, so a report gets the columns
  // as they are at that moment.
  std::vector<TReportColumn> columns;
  for (int i = 0; i < FColumns.Count(); ++i) {
    const TColumn& c = *FColumns[i];
    columns.push_back({c.FieldName().toStdString(), c.Title().Caption().toStdString(), c.Width()});
  }
  return columns;
}

HRESULT TKVBCustomDBGrid::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<ICanReportOut>(this, iid, obj);
}

void TKVBCustomDBGrid::GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                                     std::int32_t& CaptionLen) {
  FReportOut.GetMasterData(Index, Name, Caption, NameLen, CaptionLen);
}

void TKVBCustomDBGrid::GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) {
  FReportOut.GetMasterDataValue(Name, Buffer, Len);
}

void TKVBCustomDBGrid::GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                                     std::int32_t& CaptionLen) {
  FReportOut.GetDetailData(Index, Name, Caption, NameLen, CaptionLen);
}

void TKVBCustomDBGrid::GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) {
  FReportOut.GetDetailDataValue(Name, Buffer, Len);
}

void TKVBCustomDBGrid::GetReportTitle(char* Buffer, std::int32_t& Len) { FReportOut.GetReportTitle(Buffer, Len); }

// ---- drawing

void TKVBCustomDBGrid::CalcColumnCols() {
  // Gives each column in view its left edge. With the indicator and widths 50 and 60 the edges are
  // 12 and 63, one pixel being added per column.
  const int offset = IndicatorOffset();
  int left = offset > 0 ? 12 : 1;
  for (int i = 0; i < FColumns.Count(); ++i) {
    const int gridCol = i + offset;
    // Columns between the fixed ones and LeftCol() are scrolled away; they take no space and keep
    // an old DrawLeft, so readers must skip them in the same way.
    if (gridCol >= FixedCols() && gridCol < LeftCol()) continue;
    TColumn& c = *FColumns[i];
    c.DrawLeft = left;
    c.DrawTop = 0;
    left += c.Width() + 1;
  }
}

THeaderLayout TKVBCustomDBGrid::TitleLayout(THeaderPass Pass) {
  // Must run first: the loop below reads the DrawLeft values it sets.
  CalcColumnCols();
  THeaderLayoutInput in;
  const int offset = IndicatorOffset();
  if (offset > 0) {
    THeaderColumn indicator;
    indicator.Index = 0;
    indicator.Left = 1;
    indicator.Width = 10;
    indicator.Fixed = true;
    indicator.TitleFont = TitleFont;
    in.Columns.push_back(indicator);
  }
  for (int i = 0; i < FColumns.Count(); ++i) {
    const int gridCol = i + offset;
    if (gridCol >= FixedCols() && gridCol < LeftCol()) continue;
    const TColumn& c = *FColumns[i];
    // The edges don't decrease from left to right, so once one is past the right side the rest are
    // out of sight too.
    if (c.DrawLeft >= viewport()->width()) break;
    THeaderColumn hc;
    hc.Index = gridCol;
    hc.Left = c.DrawLeft;
    hc.Width = c.Width();
    hc.Fixed = gridCol < FixedCols();
    hc.Caption = c.Title().Caption();
    hc.TailCaption = c.TailCaption;
    hc.TitleFont = c.Title().Font;
    hc.Currency = Pass == THeaderPass::Header && c.DataTypePro == TKVBDataTypePro::dpCurrency;
    hc.CalcMode = c.CalcMode;
    in.Columns.push_back(hc);
  }
  in.HeaderHeight = HeaderHeight();
  in.DblEqual = DblEqual();
  in.Thickness = Ctl3D() ? Ctl3DThickNess() : 0;
  in.VertLines = FDBOptions & dgColLines;
  in.ClientHeight = viewport()->height();
  in.TailHeight = GridTailHeight();
  in.RowsBottom = FEngine.RowsBottom();
  in.GridFont = font();
  in.HeaderColor = ToQColor(HeaderColor());
  in.TailColor = ToQColor(GridTailColor());
  in.Color = ToQColor(Color());
  // Columns still to be locked count from LeftCol(): with LeftCol() 3 and 2 locked columns the
  // mark goes on grid column 4. When they are fixed already, the last fixed column carries it.
  if (ShowLock() && LockedCols() > 0)
    in.LockMarkerColumn = LeftCol() + LockedCols() - 1;
  else if (ShowLock() && FixedCols() > offset)
    in.LockMarkerColumn = FixedCols() - 1;
  return LayoutHeaderOrTail(in, Pass);
}

void TKVBCustomDBGrid::DrawHeaderorTail(QPainter& Canvas, bool Header) {
  // A header needs a fixed row to be drawn in; the tail doesn't.
  if (FixedRows() < 1 && Header) return;
  const THeaderPass pass = Header ? THeaderPass::Header : TailFillerPass ? THeaderPass::Filler : THeaderPass::Tail;
  const THeaderLayout layout = TitleLayout(pass);
  for (const THeaderButton& b : layout.Buttons) DrawButton(Canvas, b, pass);
  if (layout.LockMarker) DrawLockMarker(Canvas, *layout.LockMarker);
  if (OnDrawHeader) OnDrawHeader(this);
}

// Compares the bookmark of the row being asked about, not the dataset's current one, so it works
// for every row in the window.
bool TKVBCustomDBGrid::RowSelected(int BufferRow) const {
  if (!(FDBOptions & dgMultiSelect)) return false;
  const TRowScope scope(FDataLink, BufferRow);
  return scope.Valid() && FBookmarks.Contains(scope.Bookmark());
}

// A marked record is highlighted in all its cells. Otherwise the selected cell shows only with
// dgAlwaysShowSelection on or while the grid or its editor has the focus.
bool TKVBCustomDBGrid::HighlightCell(int, int DataRow, TGridDrawState State) {
  if (RowSelected(DataRow - TitleOffset())) return true;
  return (State & gdSelected) && ((FDBOptions & dgAlwaysShowSelection) || hasFocus() ||
                                  (InplaceEditor() && InplaceEditor()->HasEditorFocus()));
}

void TKVBCustomDBGrid::DrawIndicator(QPainter& Canvas, const QRect& Rect, int ARow) {
  Canvas.fillRect(Rect, ToQColor(FixedColor()));
  const int bufferRow = ARow - TitleOffset();
  // The blank row of an empty dataset gets the background and no sign.
  if (!FDataLink.active() || bufferRow < 0 || bufferRow >= FDataLink.RecordCount()) return;
  const bool current = bufferRow == FDataLink.ActiveRecord();
  const bool selected = RowSelected(bufferRow);
  const QPoint c = Rect.center();
  Canvas.save();
  Canvas.setRenderHint(QPainter::Antialiasing, false);
  Canvas.setPen(Qt::black);
  Canvas.setBrush(Qt::black);
  // The state belongs to the dataset as a whole, so it says something about the current record
  // only; other rows can just carry the mark for a selected record.
  const tarvix::dataset::DataSetState state = DataSet()->state();
  if (current && state == tarvix::dataset::DataSetState::Edit) {
    // An I-beam.
    Canvas.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
    Canvas.drawLine(c.x() - 2, c.y() - 4, c.x() + 2, c.y() - 4);
    Canvas.drawLine(c.x() - 2, c.y() + 4, c.x() + 2, c.y() + 4);
  } else if (current && state == tarvix::dataset::DataSetState::Insert) {
    Canvas.drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
    Canvas.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
    Canvas.drawLine(c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
    Canvas.drawLine(c.x() - 2, c.y() + 2, c.x() + 2, c.y() - 2);
  } else if (current) {
    const int x = c.x() - 2;
    Canvas.drawPolygon(QPolygon({QPoint(x, c.y() - 4), QPoint(x + 4, c.y()), QPoint(x, c.y() + 4)}));
    if (selected) Canvas.drawEllipse(QPoint(x - 2, c.y()), 1, 1);
  } else if (selected) {
    Canvas.drawEllipse(c, 2, 2);
  }
  Canvas.restore();
}

void TKVBCustomDBGrid::DrawCheckBox(QPainter& Canvas, const QRect& Rect, bool Checked) {
  const QRect box(Rect.left() + 3, Rect.top() + 3, 12, 12);
  Canvas.save();
  Canvas.setRenderHint(QPainter::Antialiasing, false);
  Canvas.setPen(Qt::darkGray);
  Canvas.setBrush(Qt::white);
  // Qt's outline with a one-pixel pen reaches one pixel past the rectangle on the right and
  // bottom, so the size is reduced to stay within 12 by 12.
  Canvas.drawRect(box.adjusted(0, 0, -1, -1));
  if (Checked) {
    QPen pen(Qt::black, 2);
    Canvas.setPen(pen);
    Canvas.drawPolyline(QPolygon({box.topLeft() + QPoint(2, 6), box.topLeft() + QPoint(5, 9),
                                  box.topLeft() + QPoint(10, 3)}));
  }
  Canvas.restore();
}

// Colours are settled in rising order of weight: the column's, then OnDrawCellColor's, then the
// highlight. Title cells are left to DrawHeaderorTail.
void TKVBCustomDBGrid::DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) {
  if (ARow < TitleOffset()) return;
  if (ACol < IndicatorOffset()) {
    DrawIndicator(Canvas, Rect, ARow);
    return;
  }
  TColumn* column = FColumns.Items(ACol - IndicatorOffset());
  if (!column) return;
  const bool fixed = ACol < FixedCols();
  TColor brush = column->Color;
  if (!fixed) {
    brush = BKColor();
    // Zero means no colour was set, so the grid's background stays.
    if (column->ColColor != 0) brush = column->ColColor;
  }
  TColor pen = clWindowText;
  QString text;
  bool checked = false;
  bool highlight = false;
  bool record = false;
  {
    // Text, check mark and highlight are read while the scope points the fields at this row.
    // OnDrawCellColor runs inside it too, so its handler sees this row's values. The block ends
    // before painting starts.
    TRowScope scope(FDataLink, ARow - TitleOffset());
    record = scope.Valid();
    if (record) {
      if (!fixed && OnDrawCellColor) OnDrawCellColor(FDataLink, brush);
      if (const Field* field = column->Field()) {
        text = CellText(*field);
        if (column->CheckBox) checked = QString::fromStdString(field->asString()) == column->ValueTrue;
      }
      highlight = HighlightCell(ACol, ARow, State);
    }
  }
  if (highlight) {
    brush = HighLightColor;
    pen = HighlightTextColor;
  } else if (!(FDBOptions & dgTitles) && ACol == Col() && ARow == Row()) {
    // Reached when the highlight was refused: without titles the current cell stays marked even
    // when the focus is elsewhere.
    brush = clHighlight;
    pen = clHighlightText;
  }
  if (!DefaultDrawing()) {
    // With default drawing off the handler paints everything, the background included.
    if (OnDrawColumnCell) OnDrawColumnCell(this, Canvas, Rect, ACol - IndicatorOffset(), column, State);
    return;
  }
  // A fixed cell is filled one pixel beyond its edges, which covers the grid lines around it.
  const QRect fill = fixed ? Rect.adjusted(-1, -1, 1, 1) : Rect;
  Canvas.fillRect(fill, ToQColor(brush));
  if (column->CheckBox) {
    if (record) DrawCheckBox(Canvas, Rect, checked);
  } else if (!text.isEmpty()) {
    Canvas.setFont(column->Font);
    Canvas.setPen(ToQColor(pen));
    const TCellMetrics& metrics = CellMetrics(column->Font);
    const QStringList lines = CellLines(text, Rect.width(), Rect.height(), metrics.DigitWidth);
    const int lineHeight = metrics.LineHeight;
    const TAlignment alignment = column->Alignment();
    int y = Rect.top() + 2;
    for (const QString& line : lines) {
      // A further line that wouldn't fit in full is left out. A single line is drawn even if the
      // cell cuts it.
      if (lines.size() > 1 && y + lineHeight > Rect.bottom() + 1) break;
      // A line starting at the left needs no measuring: one wider than the cell is cut at the
      // cell's edge, by the cell's clip or by this rectangle's.
      int width = 0;
      int x = Rect.left() + 2;
      if (alignment != TAlignment::taLeftJustify) width = QFontMetrics(column->Font).horizontalAdvance(line);
      // QRect::right() is the last pixel inside, so 1 is added to get the edge. A cell at 100 with
      // width 50 and a text of 30 gives 149 + 1 - 30 - 2 = 118, which leaves 2 pixels free.
      if (alignment == TAlignment::taRightJustify) x = Rect.right() + 1 - width - 2;
      if (alignment == TAlignment::taCenter) x = Rect.left() + (Rect.width() - width) / 2;
      Canvas.drawText(QRect(x, y, std::max(width, Rect.right() + 1 - x), lineHeight),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
      y += lineHeight;
    }
  }
  if (OnDrawColumnCell) OnDrawColumnCell(this, Canvas, Rect, ACol - IndicatorOffset(), column, State);
}

// Remembers the measures of one font, enough while neighbouring cells share it. The values behind
// the returned reference change at the next call with another font, so they shouldn't be held.
const TKVBCustomDBGrid::TCellMetrics& TKVBCustomDBGrid::CellMetrics(const QFont& Font) {
  if (!FCellMetrics || FCellMetrics->Font != Font) {
    const QFontMetrics metrics(Font);
    FCellMetrics = TCellMetrics{Font, metrics.horizontalAdvance(QLatin1Char('3')),
                                metrics.boundingRect(QStringLiteral("Wg")).height() + 1};
  }
  return *FCellMetrics;
}

// ---- editing

TColumn* TKVBCustomDBGrid::CurrentColumn() const { return FColumns.Items(Col() - IndicatorOffset()); }

// Columns can stand without data, so a column alone isn't enough: the link must be active too.
Field* TKVBCustomDBGrid::CurrentField() const {
  const TColumn* column = CurrentColumn();
  return column && FDataLink.active() ? column->Field() : nullptr;
}

// Reads a cell of any row without moving the dataset. Titles, the indicator and the blank row give
// an empty text.
QString TKVBCustomDBGrid::CellTextAt(int ACol, int ARow) const {
  const TColumn* column = FColumns.Items(ACol - IndicatorOffset());
  if (!column) return QString();
  TRowScope scope(FDataLink, ARow - TitleOffset());
  const Field* field = scope.Valid() ? column->Field() : nullptr;
  return field ? CellText(*field) : QString();
}

bool TKVBCustomDBGrid::CanModifyData() const {
  return !ReadOnly() && (FDBOptions & dgEditing) && FDataLink.active() && DataSet();
}

// More than a question: it puts the dataset into edit mode if needed, and the answer is whether
// that worked. Check-box columns are refused because ToggleCheckBox changes them.
bool TKVBCustomDBGrid::CanEditModify() {
  const TColumn* column = CurrentColumn();
  const Field* field = CurrentField();
  if (!CanModifyData() || !column || !field || column->ReadOnly() || field->readOnly() || column->CheckBox)
    return false;
  if (!FDataLink.editing()) {
    // Entering edit mode reports back to the grid; the flag keeps RecordChanged from reloading the
    // editor over what was just typed.
    FFromEditor = true;
    try {
      DataSet()->edit();
    } catch (...) {
      FFromEditor = false;
      throw;
    }
    FFromEditor = false;
  }
  return FDataLink.editing();
}

// Makes the same tests as CanEditModify but leaves the dataset's state alone. During a layout or
// batch the columns and definitions may not match yet, so no editor opens.
bool TKVBCustomDBGrid::CanEditShow() const {
  if (FLayoutLock > 0 || FInLayout) return false;
  const TColumn* column = CurrentColumn();
  const Field* field = CurrentField();
  if (!CanModifyData() || !column || !field || column->ReadOnly() || field->readOnly() || column->CheckBox)
    return false;
  return TKVBCustomGrid::CanEditShow();
}

void TKVBCustomDBGrid::CreateEditor() {
  FInplaceEdit = new TKVBDBGridInplaceEdit(this);
  FInplaceEdit->hide();
  // Each edit is taken over at once, so FEditText is up to date whenever UpdateText needs it.
  connect(FInplaceEdit, &TInplaceEdit::TextEdited, this, [this] {
    // Negative coordinates mean the editor stands on no cell, so the text belongs nowhere.
    if (FInplaceEdit->EditCol < 0 || FInplaceEdit->EditRow < 0) return;
    try {
      SetEditText(FInplaceEdit->EditCol, FInplaceEdit->EditRow, FInplaceEdit->Text());
    } catch (const std::exception& e) {
      ShowError(e);
    }
  });
}

void TKVBCustomDBGrid::ShowEditor() {
  const TColumn* column = CurrentColumn();
  const Field* field = CurrentField();
  if (!CanModifyData() || !column || !field || column->ReadOnly() || field->readOnly() || column->CheckBox) return;
  TKVBCustomGrid::ShowEditor();
}

void TKVBCustomDBGrid::HideEditor() {
  // The pending text goes to the field first. If the field refuses it, the exception leaves the
  // editor open with the text still pending, so it can be corrected.
  if (FEditModified && FDataLink.active()) UpdateText();
  TKVBCustomGrid::HideEditor();
}

void TKVBCustomDBGrid::UpdateEdit() {
  if (FLayoutLock > 0 || FInLayout) return;
  // The cell is noted before the base moves the editor, to tell a new cell from a refresh of the
  // same one.
  const int oldCol = FInplaceEdit ? FInplaceEdit->EditCol : -1;
  const int oldRow = FInplaceEdit ? FInplaceEdit->EditRow : -1;
  TKVBCustomGrid::UpdateEdit();
  auto* editor = static_cast<TKVBDBGridInplaceEdit*>(FInplaceEdit);
  // On the same cell the pending text and the editor's style must stay; only a new cell starts
  // with nothing modified.
  if (!editor || (editor->EditCol == oldCol && editor->EditRow == oldRow && oldCol >= 0)) return;
  FEditModified = false;
  if (const TColumn* column = CurrentColumn()) {
    TEditStyle style = TEditStyle::esSimple;
    if (column->ButtonStyle == TColumnButtonStyle::cbsEllipsis)
      style = TEditStyle::esEllipsis;
    else if (column->ButtonStyle == TColumnButtonStyle::cbsAuto && !column->PickList.isEmpty())
      style = TEditStyle::esPickList;
    editor->SetEditStyle(style, column->PickList, column->DropDownRows);
  }
}

QString TKVBCustomDBGrid::GetEditText(int ACol, int) {
  const TColumn* column = FColumns.Items(ACol - IndicatorOffset());
  const Field* field = column && FDataLink.active() ? column->Field() : nullptr;
  // Also kept as the value RecordChanged compares with to see whether the field changed behind the
  // editor.
  FEditText = field ? QString::fromStdString(field->editText()) : QString();
  return FEditText;
}

void TKVBCustomDBGrid::SetEditText(int, int, const QString& Value) {
  FEditText = Value;
  // If the dataset refuses to be edited, the text isn't marked as pending and so isn't written.
  if (CanEditModify()) FEditModified = true;
}

void TKVBCustomDBGrid::UpdateText() {
  if (!FEditModified) return;
  // The editor's own column counts, since the current column may differ from the cell the text was
  // typed in.
  const int col = FInplaceEdit && FInplaceEdit->EditCol >= 0 ? FInplaceEdit->EditCol : Col();
  const TColumn* column = FColumns.Items(col - IndicatorOffset());
  Field* field = column && FDataLink.active() ? column->Field() : nullptr;
  // Without an edit in progress there is no record to take the text, so it is dropped.
  if (!field || !FDataLink.editing()) {
    FEditModified = false;
    return;
  }
  FFromEditor = true;
  try {
    field->setEditText(FEditText.toStdString());
  } catch (...) {
    FFromEditor = false;
    throw;
  }
  FFromEditor = false;
  // Cleared only after the field accepted the text; an error leaves it pending.
  FEditModified = false;
}

void TKVBCustomDBGrid::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}

void TKVBCustomDBGrid::PopEnter(QWidget* Sender) {
  const TColumn* column = CurrentColumn();
  const Field* field = CurrentField();
  const QString text = field ? QString::fromStdString(field->asString()).trimmed() : QString();
  if (auto* picker = qobject_cast<TPopDatePicker*>(Sender)) {
    // An empty field offers the date last chosen in this column, or today if there is none. Text
    // that isn't a date also gives today.
    const QString shown = text.isEmpty() && column ? column->PopDate.trimmed() : text;
    QDate date = shown.isEmpty() ? ControlToday() : PopDateOfText(shown);
    if (!date.isValid()) date = ControlToday();
    // Setting the start value must not look like a choice made by the user.
    const QSignalBlocker block(picker->DateEdit());
    picker->DateEdit()->setDate(date);
    picker->SetShowCheckBox(true);
    // The tick shows whether the field holds a value, and PopExit reads it back to decide between
    // writing and emptying.
    picker->CheckBox()->setChecked(!text.isEmpty());
  } else if (Sender == PopComboBox()) {
    // A value missing from the list gives -1, which selects nothing.
    PopComboBox()->setCurrentIndex(column ? int(column->PopListValues.indexOf(text)) : -1);
  }
  // Comes before the pop-up is shown, so the handler can still adjust it.
  if (OnEditorPopup) OnEditorPopup(this, Sender, Col(), Row());
  Sender->show();
}

void TKVBCustomDBGrid::PopExit(QWidget* Sender) {
  static bool exiting = false;
  // Hiding the pop-up moves the focus, which can lead back here. The flag is static, so it holds
  // for all grids, and the reset object clears it on every way out.
  if (exiting || !Sender->isVisible()) return;
  exiting = true;
  struct TReset {
    ~TReset() { exiting = false; }
  } reset;
  // Hiding a focused pop-up would hand the focus on like a Tab; it goes back to the grid.
  if (Sender->isAncestorOf(QApplication::focusWidget())) setFocus();
  Sender->hide();
  TColumn* column = CurrentColumn();
  Field* field = CurrentField();
  ClientDataSet* ds = DataSet();
  if (!column || !field || !ds) return;
  if (auto* picker = qobject_cast<TPopDatePicker*>(Sender)) {
    if (picker->Checked()) {
      const QDate date = picker->DateEdit()->date();
      const QString value = PopDateText(date, field->size());
      // An unchanged date doesn't put the record into edit mode.
      if (QString::fromStdString(field->asString()) != value) {
        ds->edit();
        column->PopDate = PopDateText(date, 0);
        field->setAsString(value.toStdString());
      }
    } else if (!field->isNull()) {
      // An unticked box empties the field; an empty field stays as it is.
      ds->edit();
      field->clear();
    }
  } else if (Sender == PopComboBox()) {
    const int index = PopComboBox()->currentIndex();
    // No choice, or one beyond the list of values, writes nothing.
    if (index >= 0 && index < column->PopListValues.size()) {
      ds->edit();
      field->setAsString(column->PopListValues[index].toStdString());
    }
  }
  Invalidate();
}

bool TKVBCustomDBGrid::SelectCell(int& ACol, int& ARow) {
  // Moves that only follow the dataset are accepted at once, without asking the handler or
  // posting.
  if (FSyncing) return true;
  // Columns without width are hidden and can't become current.
  if (GetColumnWidth(ACol) <= 0) return false;
  bool canSelect = true;
  if (OnSelectCell)
    OnSelectCell(this, FLastText, CellTextAt(Col(), Row()), Col(), Row(), ACol, ARow, canSelect);
  if (!canSelect) return false;
  if (ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr; ds && FDataLink.editing()) {
    // The editor's text has to reach the field before modified() is asked, or a record whose only
    // change is still in the editor would not be posted.
    UpdateText();
    if (ds->modified()) ds->post();
  }
  // Kept for the next call, where OnSelectCell gets it beside the text the cell holds by then.
  FLastText = CellTextAt(ACol, ARow);
  return true;
}

// Turns a change of row into a move of the dataset: from row 3 to row 6 it moves by 3, and the
// link's reports bring the grid row along. Rows past the end are taken as the last one; negative
// indexes throw.
void TKVBCustomDBGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0) throw EGridIndexError();
  if (ARow >= RowCount()) ARow = RowCount() - 1;
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (!FSyncing && ds && ARow != Row() && ARow >= TitleOffset()) {
    // Pending text must be written while the dataset still stands on its own record.
    HideEditor();
    ds->moveBy(ARow - Row());
    // The dataset may have moved less than asked, so the row where it really landed is used.
    ARow = Row();
  }
  TKVBCustomGrid::MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

void TKVBCustomDBGrid::ExCols(int From, int To) {
  TKVBCustomGrid::ExCols(From, To);
  // The columns follow the base grid's change of definitions, less the indicator; otherwise titles
  // and data would part.
  FColumns.Move(From - IndicatorOffset(), To - IndicatorOffset());
}

void TKVBCustomDBGrid::MoveColumn(int From, int To) {
  // The indicator stays first: nothing is moved from or to its place.
  if (From < IndicatorOffset() || To < IndicatorOffset()) return;
  TKVBCustomGrid::MoveColumn(From, To);
}

void TKVBCustomDBGrid::ColumnMoved(int From, int To) {
  if (OnColumnMoved) OnColumnMoved(this, From, To);
}

// ---- keys

void TKVBCustomDBGrid::ToggleCheckBox() {
  TColumn* column = CurrentColumn();
  Field* field = CurrentField();
  if (!column || !field || !CanModifyData()) return;
  // A field can be written only in edit mode. Nothing is posted here; SelectCell posts the record
  // when another cell is chosen.
  DataSet()->edit();
  field->setAsString(
      ToggledCheckValue(QString::fromStdString(field->asString()), column->ValueTrue, column->ValueFalse).toStdString());
}

// With stops at columns 2 and 4, Tab from 4 goes to 2, in the next record if there is one to go
// to; Shift+Tab from 2 goes back to 4 in the record before.
void TKVBCustomDBGrid::TabMove(bool Back) {
  ClientDataSet* ds = DataSet();
  const int first = FixedCols();
  // A hidden column is no stop even if it is marked as one.
  auto stop = [this](int c) { return TabStops(c) && GetColumnWidth(c) > 0; };
  if (!Back) {
    for (int c = Col() + 1; c < ColCount(); ++c)
      if (stop(c)) {
        MoveCurrent(c, Row(), true, true);
        return;
      }
    int target = first;
    while (target < ColCount() - 1 && !stop(target)) ++target;
    if (ds && TabMovesToNextRecord(FDataLink.ActiveRecord(), RowCount())) {
      HideEditor();
      ds->next();
    }
    // Row() is read again because the dataset's move may have changed it.
    MoveCurrent(target, Row(), true, true);
    return;
  }
  for (int c = Col() - 1; c >= first; --c)
    if (stop(c)) {
      MoveCurrent(c, Row(), true, true);
      return;
    }
  int target = ColCount() - 1;
  while (target > first && !stop(target)) --target;
  if (ds) {
    HideEditor();
    ds->prior();
  }
  MoveCurrent(target, Row(), true, true);
}

void TKVBCustomDBGrid::DeleteRecords() {
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (ReadOnly() || !ds || ds->isEmpty()) return;
  // Only two or more marked records are deleted together; otherwise the current record goes,
  // marked or not.
  const bool several = (FDBOptions & dgMultiSelect) && FBookmarks.Count() > 1;
  if ((FDBOptions & dgConfirmDelete) &&
      MessageDlg(several ? "删除所选的全部记录吗？" : "删除记录吗？", TMsgDlgType::mtConfirmation, mbOK | mbCancel) != mrOk)
    return;
  // Otherwise the pending text could be written to the record that takes the deleted one's place.
  FEditModified = false;
  if (several)
    FBookmarks.Delete();
  else
    ds->deleteRecord();
}

void TKVBCustomDBGrid::DoKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  const bool ctrl = Modifiers & Qt::ControlModifier;
  const bool shift = Modifiers & Qt::ShiftModifier;
  if (!ds) {
    // Without data the arrow keys do nothing, and the other keys keep the base grid's behaviour.
    if (Key != Qt::Key_Up && Key != Qt::Key_Down) TKVBCustomGrid::DoKeyDown(Key, Modifiers);
    return;
  }
  switch (Key) {
    case Qt::Key_Up: ds->prior(); return;
    case Qt::Key_Down:
      // An untouched new record isn't followed by another one.
      if (ds->state() == tarvix::dataset::DataSetState::Insert && !ds->modified() && !FEditModified) return;
      ds->next();
      // Moving on from the last record sets eof, so Down there starts a new record if the grid may
      // be edited.
      if (ds->eof() && CanModifyData()) ds->append();
      return;
    case Qt::Key_PageUp: ds->moveBy(-FDataLink.BufferCount()); return;
    case Qt::Key_PageDown: ds->moveBy(FDataLink.BufferCount()); return;
    case Qt::Key_Home:
      // Plain Home and End go on to the base grid; only with Ctrl do they move through the
      // records.
      if (ctrl) {
        ds->first();
        return;
      }
      break;
    case Qt::Key_End:
      if (ctrl) {
        ds->last();
        return;
      }
      break;
    case Qt::Key_Insert:
      if (!ctrl && !shift && CanModifyData()) ds->insert();
      return;
    case Qt::Key_Delete:
      if (ctrl) DeleteRecords();
      return;
    case Qt::Key_Escape:
      if (FDataLink.editing()) {
        // Cleared first, so the cancelled text can't be written later; the editor then reloads the
        // stored value. Outside an edit, Escape goes to the base grid.
        FEditModified = false;
        ds->cancel();
        InvalidateEditor();
        return;
      }
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Qt usually reports Shift+Tab as a key of its own, so both forms are checked.
      if ((FDBOptions & dgTabs) && !(Modifiers & Qt::AltModifier)) TabMove(shift || Key == Qt::Key_Backtab);
      return;
    default: break;
  }
  TKVBCustomGrid::DoKeyDown(Key, Modifiers);
}

void TKVBCustomDBGrid::DoKeyPress(QChar& Key) {
  // Enter moves to the next column when AutoNext() is on. That column is taken even if it isn't a
  // tab stop; at the end of the row, or before a hidden column, TabMove decides.
  if (Key == QLatin1Char('\r') && AutoNext() && FDataLink.active()) {
    if (EditorVisible() && !(FDBOptions & dgAlwaysShowEditor)) HideEditor();
    const int next = Col() + 1;
    if (next < ColCount() && GetColumnWidth(next) > 0)
      MoveCurrent(next, Row(), true, true);
    else
      TabMove(false);
    // Emptying the key marks it as used.
    Key = QChar();
    return;
  }
  TKVBCustomGrid::DoKeyPress(Key);
}

void TKVBCustomDBGrid::keyPressEvent(QKeyEvent* Event) {
  const TColumn* column = CurrentColumn();
  if (Event->key() == Qt::Key_Space && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && column &&
      column->CheckBox && FDataLink.active()) {
    try {
      // Space works the check box of the current cell and doesn't reach the base grid, so it
      // starts no editor.
      ToggleCheckBox();
    } catch (const std::exception& e) {
      ShowError(e);
    }
    return;
  }
  TKVBCustomGrid::keyPressEvent(Event);
}

void TKVBCustomDBGrid::focusOutEvent(QFocusEvent* Event) {
  TKVBCustomGrid::focusOutEvent(Event);
  // Another window or program taking over is no leaving: the grid has the focus again on return.
  if (Event->reason() == Qt::ActiveWindowFocusReason) return;
  QWidget* now = QApplication::focusWidget();
  // Focus moving into a child, such as the cell editor, isn't leaving the grid. On a real exit a
  // new record in which nothing was entered is cancelled, so no blank record stays behind.
  if (!(FDBOptions & dgCancelOnExit) || (now && (now == this || isAncestorOf(now)))) return;
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (ds && ds->state() == tarvix::dataset::DataSetState::Insert && !ds->modified() && !FEditModified) ds->cancel();
}

// ---- mouse

void TKVBCustomDBGrid::mousePressEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  // Carries the press over to the release: a title's grid column from 0 up, -2 for a click on
  // data, -1 for neither.
  FTitlePressCol = -1;
  try {
    int c = -1, r = -1;
    FEngine.ComputeDrawLefts();
    FEngine.MouseToCell(pos.x(), pos.y(), c, r);
    const bool inTitle = TitleOffset() > 0 && r >= 0 && r < TitleOffset();
    // A press on a column border starts resizing, so it must not count as a title click.
    const bool onBorder = (Options() & goColSizing) && inTitle && FEngine.SizingColumnAt(pos.x()) >= 0;
    if (inTitle || r < 0 || c < 0) {
      if (Event->button() == Qt::LeftButton && inTitle && !onBorder && c >= IndicatorOffset()) FTitlePressCol = c;
      TKVBCustomGrid::mousePressEvent(Event);
      return;
    }
    // Buttons other than the left also give the grid the focus, but they don't move the current
    // cell.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (Event->button() != Qt::LeftButton) return;
    DataCellClick(Event, c, r);
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TKVBCustomDBGrid::DataCellClick(QMouseEvent* Event, int ACol, int ARow) {
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (!ds) return;
  const int bufferRow = ARow - TitleOffset();
  if (bufferRow >= FDataLink.RecordCount()) return;
  // Noted before anything moves: the first click on a cell only selects it, and a further one
  // opens the editor or switches the check box.
  const bool wasCurrent = ACol == Col() && ARow == Row();
  // The editor closes before the dataset moves, so its text goes to the record it was typed in.
  if (EditorVisible() && !wasCurrent) HideEditor();
  if (ARow != Row()) ds->moveBy(ARow - Row());
  if (FDBOptions & dgMultiSelect) {
    // The dataset already stands on the clicked record, so this is that record's bookmark.
    const tarvix::dataset::Bookmark clicked = ds->bookmark();
    const Qt::KeyboardModifiers mods = Event->modifiers();
    if ((mods & Qt::ShiftModifier) && ds->bookmarkValid(FAnchor)) {
      // The records between the anchor record and the clicked one, wherever the view scrolled.
      const int to = ds->shownCurrentRow();
      // Stays -1 if the anchor record is no longer shown, and then nothing is marked. Otherwise
      // the order doesn't matter: an anchor at row 12 and a click on row 9 mark rows 9 to 12. The
      // anchor stays, so the next Shift click starts from it again.
      int from = -1;
      for (int row = 0; row < ds->shownRowCount() && from < 0; ++row)
        if (ClientDataSet::RowReader(*ds, row).bookmark() == FAnchor) from = row;
      for (int row = std::min(from, to); from >= 0 && row <= std::max(from, to); ++row)
        FBookmarks.Select(ClientDataSet::RowReader(*ds, row).bookmark(), true);
    } else if (mods & Qt::ControlModifier) {
      FBookmarks.Select(clicked, !FBookmarks.Contains(clicked));
      FAnchor = clicked;
    } else {
      FBookmarks.Clear();
      FBookmarks.Select(clicked, true);
      FAnchor = clicked;
    }
    Invalidate();
  }
  if (ACol >= IndicatorOffset()) {
    MoveCurrent(ACol, Row(), true, true);
    const TColumn* column = CurrentColumn();
    if (wasCurrent && column && column->CheckBox)
      ToggleCheckBox();
    else if (wasCurrent)
      ShowEditor();
  }
  // Set last, so a click that failed on the way raises no OnCellClick.
  FTitlePressCol = -2;
}

void TKVBCustomDBGrid::mouseReleaseEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  // Taken and reset before the early returns below, so an old press can't count for a later
  // release.
  const int pressed = std::exchange(FTitlePressCol, -1);
  TKVBCustomGrid::mouseReleaseEvent(Event);
  if (EditorVisible() && InplaceEditor()->geometry().contains(pos)) return;
  if (Event->button() != Qt::LeftButton) return;
  try {
    int c = -1, r = -1;
    FEngine.MouseToCell(pos.x(), pos.y(), c, r);
    // Only a release over the title that was pressed is a click; dragging a title to another place
    // doesn't sort.
    if (pressed >= 0 && c == pressed && r >= 0 && r < TitleOffset())
      TitleClick(FColumns.Items(c - IndicatorOffset()));
    else if (pressed == -2 && OnCellClick)
      OnCellClick(CurrentColumn());
  } catch (const std::exception& e) {
    ShowError(e);
  }
}

void TKVBCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  int c = -1, r = -1;
  FEngine.ComputeDrawLefts();
  FEngine.MouseToCell(pos.x(), pos.y(), c, r);
  const bool inHeader = TitleOffset() > 0 && pos.y() < HeaderHeight();
  // Double clicks in the header go to the base grid, from where OnSizeLineDblClick leads to the
  // automatic widths.
  if (inHeader) {
    TKVBCustomGrid::mouseDoubleClickEvent(Event);
    return;
  }
  if (OnDblClick) OnDblClick(this);
}

void TKVBCustomDBGrid::wheelEvent(QWheelEvent* Event) {
  try {
    ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
    // Qt gives 120 per notch of a usual wheel; smaller amounts come to 0 and do nothing. The wheel
    // moves the current record, by one per event even if several notches arrive together.
    const int steps = Event->angleDelta().y() / 120;
    if (ds && steps < 0) ds->next();
    if (ds && steps > 0) ds->prior();
  } catch (const std::exception& e) {
    ShowError(e);
  }
  Event->accept();
}

// ---- automatic widths

int TKVBCustomDBGrid::AutoGridColWidth(int Index) {
  ClientDataSet* ds = FDataLink.active() ? DataSet() : nullptr;
  if (!ds || !ds->active()) return 0;
  // All records are read from a copy, so the grid's dataset neither moves nor scrolls.
  ClientDataSet copy;
  copy.copyDataFrom(*ds);
  int last = 0;
  for (int i = 0; i < FColumns.Count(); ++i) {
    // Index -1 stands for all columns. The width of the last one measured is returned, or 0 if
    // there was none.
    if (Index != -1 && i != Index) continue;
    TColumn& column = *FColumns[i];
    // A width of -1 marks a column that is kept hidden, so it isn't given a new one.
    if (column.Width() == -1) continue;
    QStringList texts;
    if (const Field* field = copy.findField(column.FieldName().toStdString()))
      for (copy.first(); !copy.eof(); copy.next()) texts << MeasuredText(column, *field);
    const QFontMetrics metrics(column.Font);
    // The caption is measured without its sort mark, so sorting doesn't change the width that is
    // found.
    last = AutoColumnWidth(column, RemoveSortMarks(column.Title().Caption()), texts,
                           [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
    column.SetWidth(last);
  }
  return last;
}

void TKVBCustomDBGrid::HeaderDblClcik(int ACol, bool&, Qt::KeyboardModifiers AShift) {
  // With Ctrl all columns are fitted, otherwise the one that was double-clicked; with the
  // indicator shown, grid column 3 is column 2 here.
  if (AShift & Qt::ControlModifier)
    AutoGridColWidth(-1);
  else
    AutoGridColWidth(ACol - IndicatorOffset());
}

void TKVBCustomDBGrid::AutoCalculate(int, const QString&, const QString&) {
  // Tail sums come from the base grid's own typed column list, which this grid never fills.
}
