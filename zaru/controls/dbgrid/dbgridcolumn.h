#pragma once

// The columns of the data-aware grid: each bound to a dataset field by name, with the typing
// vocabulary of the document grid's columns. A column has no width of its own while it is in a
// grid: its width is the grid's width of its grid column.

#include "zaru/controls/dbgrid/dbgridtypes.h"
#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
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
  virtual ~TColumnTitle() = default;
  TColumnTitle(const TColumnTitle&) = delete;
  TColumnTitle& operator=(const TColumnTitle&) = delete;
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

 protected:
  // Where a caption set on the title goes.
  virtual void StoreCaption(const QString& Value);
  TColumn* FColumn;

 private:
  friend class TColumnsWrapper;
  QString FCaption;
  bool FCaptionAssigned = false;
};

// The title of a default column: with a field, a caption set on it also becomes the field's
// display label (without sort marks), which default columns made later for the field show.
class ZARU_EXPORT TPassthroughColumnTitle : public TColumnTitle {
 public:
  using TColumnTitle::TColumnTitle;

 protected:
  void StoreCaption(const QString& Value) override;
};

class ZARU_EXPORT TColumn {
 public:
  explicit TColumn(TKVBDBGridColumns* Collection);
  virtual ~TColumn() = default;
  TColumn(const TColumn&) = delete;
  TColumn& operator=(const TColumn&) = delete;
  // Every property of another column, its field name and title included; the width when it was
  // the other column's own.
  void Assign(const TColumn& Source);

  TKVBDBGridColumns* Collection() const { return FCollection; }
  int Index() const;
  TDBGridColumnsHost* Grid() const;
  // The field of the grid's dataset this column shows; none without a match.
  tarvix::dataset::Field* Field() const;

  const QString& FieldName() const { return FFieldName; }
  void SetFieldName(const QString& Value);
  TColumnTitle& Title() { return *FTitle; }
  const TColumnTitle& Title() const { return *FTitle; }
  // The title as a whole: the title's own OnTitleChanged is called with no sender.
  void SetTitle(const TColumnTitle& Value);

  // Assigned, else right for number fields and left otherwise.
  TAlignment Alignment() const;
  virtual void SetAlignment(TAlignment Value);
  TColumnButtonStyle ButtonStyle = TColumnButtonStyle::cbsAuto;
  TColor Color = clWindow;
  int DropDownRows = 7;
  QFont Font;
  TImeMode ImeMode = TImeMode::imDontCare;
  QString ImeName;
  QStringList PickList;
  QPointer<QMenu> PopupMenu;
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool Value) { FReadOnly = Value; }

  // The grid's width of the column's grid column; negative while the base grid hides it, 0 when
  // a format file hid it.
  int Width() const;
  // Sets the grid's width and marks the width as the column's own.
  virtual void SetWidth(int Value);
  // Sets the grid's width without making it the column's own (the column stays a default one).
  void ApplyWidth(int Value);
  bool WidthAssigned() const { return FWidthAssigned; }
  int DefaultWidth() const;
  // The width the layout gives the grid column.
  int LayoutWidth() const;
  // Copies the grid's width into the column.
  void TakeGridWidth();
  // Whether the grid's layout placed the column, so its width is the grid's.
  bool InGridColumns() const;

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

 protected:
  std::unique_ptr<TColumnTitle> FTitle;

 private:
  friend class TColumnsWrapper;
  TKVBDBGridColumns* FCollection;
  QString FFieldName;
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

// A column the grid made for a field while its columns are the default ones: alignment, width,
// read-only and caption set on it also go to the field (while the grid's dataset is open), so
// they last as long as the field and show in default columns made for it later.
class ZARU_EXPORT TPassthroughColumn : public TColumn {
 public:
  explicit TPassthroughColumn(TKVBDBGridColumns* Collection);
  void SetAlignment(TAlignment Value) override;
  void SetReadOnly(bool Value) override;
  // The grid keeps the pixels; the field takes the width in characters.
  void SetWidth(int Value) override;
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
  // Back to default columns: none now, and the grid makes them at its next layout, for the fields
  // it had too.
  void RestoreDefaults();
  // Asked by the grid's layout: whether defaults were asked for since it last made them.
  bool TakeDefaultsWanted() { return std::exchange(FDefaultsWanted, false); }
  // Copies of the columns of another collection; the columns become customised.
  void Assign(const TKVBDBGridColumns& Source);

  // The columns in the grid's own stream form (TColumnsWrapper). Loading reads the whole
  // stream before it changes anything, and refuses a damaged one with EColumnsStreamError.
  void SaveToStream(TStream& Stream) const;
  void LoadFromStream(TStream& Stream);
  // A file written through a temporary one renamed over it, so a failed write leaves the old file
  // whole; a file that cannot be written or read raises std::runtime_error naming it.
  void SaveToFile(const std::filesystem::path& File) const;
  void LoadFromFile(const std::filesystem::path& File);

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
  bool FDefaultsWanted = false;
};
