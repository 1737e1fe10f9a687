#pragma once

// The data-aware grid: shows a dataset in every list, centre and editor window. It derives from
// the document grid base and keeps its header drawing, locking, pop-up editors and 3-D look, and
// behaves as a data grid: columns bound to fields by name, default columns from the dataset's
// visible fields, one grid row per record of its record window with the dataset scrolling under
// it, the indicator column, in-place editing, selected rows as bookmarks. It adds column format
// files, a run-time menu, title sorting, filter conditions, the column setup dialog, the
// spreadsheet export and report output.

#include "zaru/controls/dbgrid/dbgridcolumn.h"
#include "zaru/controls/dbgrid/dbgridtypes.h"
#include "zaru/controls/dbgrid/excelexport.h"
#include "zaru/controls/dbgrid/filteritem.h"
#include "zaru/controls/dbgrid/formatfile.h"
#include "zaru/controls/dbgrid/griddatalink.h"
#include "zaru/controls/dbgrid/gridmenu.h"
#include "zaru/controls/dbgrid/gridreportout.h"
#include "zaru/controls/dbgrid/gridsort.h"
#include "zaru/controls/grid/kvbcustomgrid.h"
#include "zaru/core/interfaces/reportinterface.h"

#include <QFont>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QMenu;
class TCtrl_GridSetupFm;

// Where every grid reads dictionary captions: the field dictionary, unless a function is set.
// Returns the previous function; an empty one restores the field dictionary.
ZARU_EXPORT TTitleCaptionFunc SetGridTitleCaptionHook(TTitleCaptionFunc Hook);
ZARU_EXPORT std::string GridTitleCaption(const std::string& FieldName);

// The spreadsheet export's two steps with the user: the .xlsx file, asked with a name made from
// the title (false when the user cancels); then the sheet written there and opened with the
// desktop's program, each failure said in a box.
ZARU_EXPORT bool AskExportWorkbook(const QString& Title, std::string& File);
ZARU_EXPORT void WriteAndOpenWorkbook(const std::string& File, const QString& Title,
                                      const std::vector<TExportColumn>& Columns, tarvix::dataset::ClientDataSet& DataSet);

// The form or frame a widget belongs to: the nearest ancestor that is a window, the form inside
// an MDI child window, or a widget marked as a frame (property "TarvixFrame").
ZARU_EXPORT QWidget* OwnerFormOf(const QWidget* Widget);

class ZARU_EXPORT TKVBCustomDBGrid : public TKVBCustomGrid, public TDBGridColumnsHost, public ICanReportOut {
  Q_OBJECT

 public:
  explicit TKVBCustomDBGrid(QWidget* Parent = nullptr);
  ~TKVBCustomDBGrid() override;

  // ---- data
  tarvix::dataset::DataSource* GetDataSource() const { return FDataLink.dataSource(); }
  // Clears the selected rows first.
  void SetDataSource(tarvix::dataset::DataSource* Value);
  tarvix::dataset::ClientDataSet* DataSet() const { return FDataLink.dataSet(); }
  TGridDataLink& DataLink() { return FDataLink; }
  const TGridDataLink& DataLink() const { return FDataLink; }
  TBookmarkList& SelectedRows() { return FBookmarks; }
  TKVBDBGridColumns& Columns() { return FColumns; }
  TColumn* GetColumn(int Index) const { return FColumns.Items(Index); }
  int GetFieldCount() const;
  tarvix::dataset::Field* GetFields(int Index) const;
  bool ValidFieldIndex(int Index) const { return Index >= 0 && Index < GetFieldCount(); }
  // The column of the current cell (from 0) and its field.
  int GetSelectedIndex() const;
  void SetSelectedIndex(int Value);
  tarvix::dataset::Field* GetSelectedField() const;
  void SetSelectedField(tarvix::dataset::Field* Value);

  // ---- properties
  TKVBDBGridOptions DBOptions() const { return FDBOptions; }
  void SetDBOptions(TKVBDBGridOptions Value);
  TDBGridControlOptions ControlOptions() const { return FControlOptions; }
  void SetControlOptions(TDBGridControlOptions Value);
  const QString& FormatFileName() const { return FFormatFileName; }
  void SetFormatFileName(const QString& Value) { FFormatFileName = Value; }
  int RowsHeight() const { return FRowsHeight; }
  void SetRowsHeight(int Value);
  TColor HighLightColor = clHighlight;
  TColor HighlightTextColor = clHighlightText;
  TColor DefColor = clInfoBk;
  int DefColorPerRows = 1;
  QString PermenentIndex;
  bool ShowHint = false;
  void SetReadOnly(bool Value);
  QFont TitleFont;
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }
  // The grid row of the first record (1 with titles, else 0) and the grid column of the first
  // data column (1 with the indicator, else 0).
  int TitleOffset() const { return (FDBOptions & dgTitles) ? 1 : 0; }
  int IndicatorOffset() const override { return (FDBOptions & dgIndicator) ? 1 : 0; }

  // ---- events
  TDrawCellColorEvent OnDrawCellColor;
  // Hides the base grid's event of that name: this one also sees the cell texts.
  TDBSelectCellEvent OnSelectCell;
  TDBGridClickEvent OnTitleClick;
  TDBGridClickEvent OnCellClick;
  TNotifyEvent OnEditButtonClick;
  TDrawColumnCellEvent OnDrawColumnCell;

  // ---- form life
  // Called by the form framework once the form is built.
  void formLoaded();

  // ---- layout
  void BeginLayout();
  void EndLayout();
  void LayoutChanged();
  void BeginUpdate() { BeginLayout(); }
  void EndUpdate() { EndLayout(); }
  void GetColumnWidths();
  // Removes every column whose field name the dataset lacks.
  void InitDBGrid();
  // The data link's field map: customised columns map their field names, default ones the
  // dataset's visible fields, for which the layout then builds the columns.
  virtual void DefineFieldMap();

  // ---- format files
  QString GetFileName() const;
  void LoadFormat();
  void SaveFormat(bool CheckActive);

  // ---- menu, sorting, filters
  QMenu* CreateRuntimePopupMenuALL(QMenu* Menu);
  QMenu* CreateRuntimePopupMenu(QMenu* Menu);
  void TitleClick(TColumn* Column);
  void TitleSort(TColumn* Column);
  void ASC_Sort();
  void DESC_Sort();
  void Cancel_Sort();
  void CopyToClipBoard();
  void ClearAllIndexes();
  void PopupMenuFieldPopup();
  std::vector<std::unique_ptr<TFilterItem>>& Filters() { return FFilters; }
  // The record-filter handler a form may give its dataset.
  void FilterRecord(tarvix::dataset::ClientDataSet& DataSet, bool& Accept);
  void ClearAllFilters();
  void GetSearchItems(QStringList& Strings);
  void SetMenus(QMenu* Menu, QMenu* Item);
  void MenuSearchItemClick(const QString& Value);
  // The value-row item of the run-time menu; nothing assigns it, so no value rows show.
  QPointer<QMenu> SearchItemsMenu;

  // ---- column setup
  void FieldSetup();
  void UpdateFormat(TCtrl_GridSetupFm& Dialog);

  // ---- export and report output
  void ExportToExcel();
  QString BuidHtmlTableHead(int& Count) const;
  QString ExportTitle() const;
  std::vector<TExportColumn> ExportColumns() const;
  void AddMasterData(const QString& Name, const QString& Value);
  void ClearMasterData();
  bool PrepareFClonedDataset();
  tarvix::dataset::ClientDataSet* DetailCopy() const { return FReportOut.DetailCopy(); }

  // ICanReportOut: references do not own the grid, which lives as long as its form.
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  std::int32_t GetMasterDataCount() override { return FReportOut.GetMasterDataCount(); }
  void GetMasterData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                     std::int32_t& CaptionLen) override;
  void GetMasterDataValue(const char* Name, char* Buffer, std::int32_t& Len) override;
  std::int32_t GetDetailDataCount() override { return FReportOut.GetDetailDataCount(); }
  void GetDetailData(std::int32_t Index, char* Name, char* Caption, std::int32_t& NameLen,
                     std::int32_t& CaptionLen) override;
  bool FindMainDataItem(const char* Name) override { return FReportOut.FindMainDataItem(Name); }
  bool FindDetailDataItem(const char* Name) override { return FReportOut.FindDetailDataItem(Name); }
  void GetDetailDataValue(const char* Name, char* Buffer, std::int32_t& Len) override;
  void FirstDetail() override { FReportOut.FirstDetail(); }
  void NextDetail() override { FReportOut.NextDetail(); }
  std::int32_t GetDetailItemCount() override { return FReportOut.GetDetailItemCount(); }
  bool IsDetailValid(std::int32_t Index) override { return FReportOut.IsDetailValid(Index); }
  std::int32_t GetDetailWidth(std::int32_t Index) override { return FReportOut.GetDetailWidth(Index); }
  void GetReportTitle(char* Buffer, std::int32_t& Len) override;

  // ---- drawing and input
  // The title row as it is drawn: buttons, group band, lock marker.
  THeaderLayout TitleLayout(THeaderPass Pass = THeaderPass::Header);
  void CalcColumnCols();
  int AutoGridColWidth(int Index);
  void HeaderDblClcik(int ACol, bool& CanLock, Qt::KeyboardModifiers AShift);
  // Fills tail captions from the base grid's typed column list, which this grid never fills.
  void AutoCalculate(int Index, const QString& OldText, const QString& NewText);
  void Sort(int ACol);
  bool HighlightCell(int DataCol, int DataRow, TGridDrawState State);

  // ---- base grid overrides
  int GetColumnCount() const override { return FColumns.Count(); }
  void TypeCheck(QChar&) override {}
  void ExCols(int From, int To) override;
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show) override;
  void DrawHeaderorTail(QPainter& Canvas, bool Header) override;
  void CreateEditor() override;
  bool CanEditShow() const override;
  void PopExit(QWidget* Sender) override;
  void PopEnter(QWidget* Sender) override;
  void ShowEditor() override;
  void HideEditor() override;
  void UpdateEdit() override;
  void DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, TGridDrawState State) override;
  bool SelectCell(int& ACol, int& ARow) override;
  void MoveColumn(int From, int To) override;
  QString GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const QString& Value) override;
  void DoKeyPress(QChar& Key) override;
  void DoKeyDown(int Key, Qt::KeyboardModifiers Modifiers) override;
  void EditButtonClick();

  // ---- TDBGridColumnsHost
  int PlacedColumnCount() const override { return FPlacedColumns; }
  int GridColumnWidth(int GridIndex) const override { return GetColumnWidth(GridIndex); }
  void SetGridColumnWidth(int GridIndex, int Width) override { SetColumnWidth(GridIndex, Width); }
  tarvix::dataset::Field* FieldOf(const QString& FieldName) const override;
  int DefaultWidthOf(const TColumn& Column) const override;
  const QFont& GridFont() const override { return font(); }
  void ColumnsChanged() override;
  void ColumnInvalidated() override { Invalidate(); }

 protected:
  friend class TGridDataLink;
  // Told by the data link.
  void LinkActive(bool Value);
  void DataChanged();
  void Scroll(int Distance);
  void RecordChanged(tarvix::dataset::Field* Field);
  void UpdateData();
  void EditingChanged();

  void BeforePaint() override;
  void ColumnMoved(int From, int To) override;
  void ColumnSized(int Index) override;
  void UpdateScrollBars() override;
  void scrollContentsBy(int Dx, int Dy) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  void InternalLayout();
  void SetColumnAttributes();
  void SyncDefinitions();
  void UpdateRowCount();
  void UpdateBufferCount();
  // The grid's current row follows the dataset's; the editor reloads when asked.
  void UpdateActive(bool RefreshEditor = true);
  void ApplyGridOptions();
  void UpdateText();
  bool CanEditModify();
  bool CanModifyData() const;
  TColumn* CurrentColumn() const;
  tarvix::dataset::Field* CurrentField() const;
  QString CellTextAt(int ACol, int ARow) const;
  // Whether the record on this row of the record window is one of the selected rows.
  bool RowSelected(int BufferRow) const;
  // A cell font's digit width and text line height, kept for the last font asked: measuring them
  // shapes text, and every cell of a paint asks, mostly with one font.
  struct TCellMetrics {
    QFont Font;
    int DigitWidth = 0;
    int LineHeight = 0;
  };
  const TCellMetrics& CellMetrics(const QFont& Font);
  void DrawIndicator(QPainter& Canvas, const QRect& Rect, int ARow);
  void DrawCheckBox(QPainter& Canvas, const QRect& Rect, bool Checked);
  void ToggleCheckBox();
  void TabMove(bool Back);
  void DeleteRecords();
  void DataCellClick(QMouseEvent* Event, int ACol, int ARow);
  QMenu* BuildRuntimeMenu(QMenu* Menu, const std::vector<TMenuRow>& Table);
  void RunMenuAction(TMenuAction Action);
  void MenuSort(TSortDirection Direction);
  QStringList ColumnCaptions() const;
  void SetColumnCaptions(const QStringList& Captions);
  std::vector<TReportColumn> ReportColumns() const;

  TGridDataLink FDataLink{this};
  TBookmarkList FBookmarks{&FDataLink};
  TKVBDBGridColumns FColumns{this};
  TKVBDBGridOptions FDBOptions = kDefaultDBGridOptions;
  TDBGridControlOptions FControlOptions = 0;
  QString FFormatFileName;
  int FRowsHeight = 20;
  QPointer<QMenu> FPopupMenu;
  std::vector<std::unique_ptr<TFilterItem>> FFilters;
  TDBGridReportOut FReportOut;
  QString FLastText;

  int FLayoutLock = 0;
  bool FInLayout = false;
  bool FLayoutPosted = false;
  int FPlacedColumns = 0;
  // The visible fields the default columns were last built for.
  QStringList FDefaultFieldNames;
  bool FDefaultsBuilt = false;
  bool FSyncing = false;
  bool FFromEditor = false;
  QString FEditText;
  bool FEditModified = false;
  // Title clicks: the column pressed in the title row, -1 after a press elsewhere.
  int FTitlePressCol = -1;
  tarvix::dataset::Bookmark FAnchor;
  std::optional<TCellMetrics> FCellMetrics;
};

// Publishes the properties; no behaviour of its own.
class ZARU_EXPORT TKVBDBGrid : public TKVBCustomDBGrid {
  Q_OBJECT
 public:
  explicit TKVBDBGrid(QWidget* Parent = nullptr) : TKVBCustomDBGrid(Parent) {}
};
