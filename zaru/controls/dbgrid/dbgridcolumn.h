#pragma once

// The columns of the data-aware grid: each bound to a dataset field by name, with the typing
// vocabulary of the document grid's columns. A column has no width of its own while it is in a
// grid: its width is the grid's width of its grid column.

#include "zaru/controls/dbgrid/dbgridtypes.h"
#include "zaru/core/zaru_global.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tarvix::dataset {
class Field;
}

class TColumn;
class TKVBDBGridColumns;

// What the columns need of their grid.
class ZARU_EXPORT TDBGridColumnsHost {
 public:
  virtual ~TDBGridColumnsHost() = default;
  // 1 with the indicator column, else 0: column i is grid column i + offset.
  virtual int IndicatorOffset() const = 0;
  // Columns the grid's layout already placed; a column beyond them reads its own width.
  virtual int PlacedColumnCount() const = 0;
  virtual int GridColumnWidth(int GridIndex) const = 0;
  virtual void SetGridColumnWidth(int GridIndex, int Width) = 0;
  virtual tarvix::dataset::Field* FieldOf(const QString& FieldName) const = 0;
  virtual int DefaultWidthOf(const TColumn& Column) const = 0;
  virtual const QFont& GridFont() const = 0;
  // Columns were added, removed or rebound: a new layout.
  virtual void ColumnsChanged() = 0;
  // A column's title or look changed: a repaint.
  virtual void ColumnInvalidated() = 0;
};

// The platform's default width: the width of "0" less the font's overhang times the field's
// display width, plus the overhang plus 4, raised to the caption's width plus 4 with titles.
ZARU_EXPORT int DefaultColumnWidth(int ZeroWidth, int Overhang, int DisplayWidth, int CaptionWidth, bool Titles);

class ZARU_EXPORT TColumnTitle {
 public:
  explicit TColumnTitle(TColumn* Column) : FColumn(Column) {}
  // The assigned caption, else the field's display label, else the field name.
  QString Caption() const;
  void SetCaption(const QString& Value);
  bool CaptionAssigned() const { return FCaptionAssigned; }
  void RestoreDefaultCaption();
  TAlignment Alignment = TAlignment::taLeftJustify;
  TColor Color = clBtnFace;
  QFont Font;
  // A whole title from another; the column's OnTitleChanged follows.
  void Assign(const TColumnTitle& Source);

 private:
  TColumn* FColumn;
  QString FCaption;
  bool FCaptionAssigned = false;
};

class ZARU_EXPORT TColumn {
 public:
  explicit TColumn(TKVBDBGridColumns* Collection);
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;

  TKVBDBGridColumns* Collection() const { return FCollection; }
  int Index() const;
  TDBGridColumnsHost* Grid() const;
  // The field of the grid's dataset this column shows; none without a match.
  tarvix::dataset::Field* Field() const;

  const QString& FieldName() const { return FFieldName; }
  void SetFieldName(const QString& Value);
  TColumnTitle& Title() { return FTitle; }
  const TColumnTitle& Title() const { return FTitle; }
  // The title as a whole: the title's own OnTitleChanged is called with no sender.
  void SetTitle(const TColumnTitle& Value);

  // Assigned, else right for number fields and left otherwise.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
  TColor Color = clWindow;
  int DropDownRows = 7;
  QFont Font;
  TImeMode ImeMode = TImeMode::imDontCare;
  QString ImeName;
  QStringList PickList;
  QPointer<QMenu> PopupMenu;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  // The grid's width of the column's grid column; negative while the base grid hides it, 0 when
  // a format file hid it.
  int Width() const;
  // Sets the grid's width and marks the width as the column's own.
  void SetWidth(int Value);
  // Sets the grid's width without making it the column's own (the column stays a default one).
  void ApplyWidth(int Value);
  bool WidthAssigned() const { return FWidthAssigned; }
  int DefaultWidth() const;
  // The width the layout gives the grid column.
  int LayoutWidth() const;
  // Copies the grid's width into the column.
  void TakeGridWidth();

  // Typing vocabulary. DataWidth is taken only by the number kinds, above DataDec + 1 and at most
  // 20; DataDec only by the number kinds and above 0; MaxColWidth above 0.
  TKVBDataTypePro DataTypePro = TKVBDataTypePro::dpString;
  QString TailCaption;
  TKVBDataTypeApp DataTypeApp = TKVBDataTypeApp::daNone;
  int MaxColWidth() const { return FMaxColWidth; }
  void SetMaxColWidth(int Value);
  int DataWidth() const { return FDataWidth; }
  void SetDataWidth(int Value);
  int DataDec() const { return FDataDec; }
  void SetDataDec(int Value);
  bool LoadButton = false;
  bool Sortable = true;
  bool ShowZero = false;
  bool CalendarShowCheckBox = false;
  TColor ColColor = 0;
  bool CheckBox = false;
  QString ValueTrue;
  QString ValueFalse;
  bool PopDateAllowed = false;
  QString PopDate;
  bool PopComboBoxAllowed = false;
  QStringList PopListStrings;
  QStringList PopListValues;
  TCalcMode CalcMode = TCalcMode::ccUser;

  // Placed before the titles are drawn.
  int DrawLeft = 0;
  int DrawTop = 0;

  std::function<void()> OnTitleChanged;

  bool IsNumberKind() const;

 private:
  TKVBDBGridColumns* FCollection;
  QString FFieldName;
  TColumnTitle FTitle;
  bool FAlignmentAssigned = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FReadOnly = false;
  int FWidth = 64;
  bool FWidthAssigned = false;
  bool FWidthApplied = false;
  int FMaxColWidth = 0;
  int FDataWidth = 0;
  int FDataDec = 0;
};

enum class TDBGridColumnsState { csDefault, csCustomized };

class ZARU_EXPORT TKVBDBGridColumns {
 public:
  explicit TKVBDBGridColumns(TDBGridColumnsHost* Grid) : FGrid(Grid) {}
  ~TKVBDBGridColumns();

  TDBGridColumnsHost* Grid() const { return FGrid; }
  int Count() const { return int(FItems.size()); }
  TColumn* Items(int Index) const;
  TColumn* operator[](int Index) const { return Items(Index); }
  int IndexOf(const TColumn* Column) const;
  // The last column bound to that field (exact name), or none.
  TColumn* LastOfField(const QString& FieldName) const;

  // Code adds columns: the columns become customised.
  TColumn* Add();
  TColumn* Insert(int Index);
  void Delete(int Index);
  void Move(int From, int To);
  void Clear();
  // One default column per field name given, the state default.
  void RebuildColumns(const QStringList& FieldNames);
  // Default columns for the field names given, in their order: a column already bound to a name
  // stays with its title and width, the others go.
  void SyncDefaultColumns(const QStringList& FieldNames);
  // Back to default columns; the grid rebuilds them at its next layout.
  void RestoreDefaults();

  // A column's field name (Layout) or title changed.
  void ColumnChanged(bool Layout);

  TDBGridColumnsState State() const { return FState; }
  void SetState(TDBGridColumnsState Value) { FState = Value; }

 private:
  void Changed();

  TDBGridColumnsHost* FGrid;
  std::vector<std::unique_ptr<TColumn>> FItems;
  TDBGridColumnsState FState = TDBGridColumnsState::csDefault;
  bool FRebuilding = false;
};
