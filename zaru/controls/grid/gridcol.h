#pragma once

// Column definitions of the document grid: one TGridCol per grid column (item i describes grid
// column i), held in TGridCols, whose owner TGridHeaderControl links them to their grid.

#include "zaru/controls/colortext.h"
#include "zaru/controls/grid/gridtypes.h"
#include "zaru/core/zaru_global.h"
#include "platform/datatypes/fieldtype.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>


class TGridCol;
class TGridCols;

// What a column collection needs of its grid: the widths (they live in the grid), the column
// count that follows the collection, and a refresh of the header.
class ZARU_EXPORT TGridColumnHost {
 public:
  virtual ~TGridColumnHost() = default;
  virtual int GetColumnWidth(int Index) const = 0;
  virtual void SetColumnWidth(int Index, int Width) = 0;
  virtual void SetTrueColCount(int Count) = 0;
  virtual void ColumnsChanged() = 0;
};

// The owner of a grid's column collection. It never becomes a window: only its settings are kept.
class ZARU_EXPORT TGridHeaderControl {
 public:
  explicit TGridHeaderControl(TGridColumnHost* Grid);
  ~TGridHeaderControl();

  TGridColumnHost* Grid() const { return FGrid; }

  THeaderAlign Align = THeaderAlign::alTop;
  bool HotTrack = false;
  int Height = 17;
  QFont Font;
  QString Hint;
  bool Visible = true;
  // Its own sections, apart from the grid's columns.
  TGridCols& Sections() { return *FSections; }
  // The grid's column definitions.
  TGridCols& Columns() { return *FColumns; }

  std::function<void(TGridHeaderControl*, TGridCol* Section, const QRect& Rect, bool Pressed)> OnDrawSection;
  TNotifyEvent OnResize;
  std::function<void(TGridHeaderControl*, TGridCol* Section)> OnSectionClick;
  std::function<void(TGridHeaderControl*, TGridCol* Section)> OnSectionResize;
  std::function<void(TGridHeaderControl*, TGridCol* Section, int Width, int State)> OnSectionTrack;

 private:
  TGridColumnHost* FGrid;
  std::unique_ptr<TGridCols> FSections;
  std::unique_ptr<TGridCols> FColumns;
};

class ZARU_EXPORT TGridCol {
 public:
  explicit TGridCol(TGridCols* Collection);

  TGridCols* Collection() const { return FCollection; }
  int Index() const;
  // From another column, through the setters so their rules apply; the pop lists are appended.
  void Assign(const TGridCol& Source);
  QString GetDisplayName() const;
  int GetLeft() const;
  int GetRight() const { return GetLeft() + Width(); }
  void SetValue(int Width, TAlignment Alignment, const QString& Caption);
  // The values of a column the grid or code adds: named and captioned "A" + index, centred,
  // text, DataWidth 6, editable.
  void InitProgrammatic();

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Lives in the grid: the grid's width of column Index (-1 while hidden).
  int Width() const;
  void SetWidth(int Value);
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  const QString& TailCaption() const { return FTailCaption; }
  void SetTailCaption(const QString& Value);
  bool AutoEnter() const { return FAutoEnter; }
  void SetAutoEnter(bool Value);
  const QString& ColName() const { return FColName; }
  void SetColName(const QString& Value);
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value);
  const QString& ImeName() const { return FImeName; }
  void SetImeName(const QString& Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* Value);
  tarvix::FieldType DataType() const { return FDataType; }
  void SetDataType(tarvix::FieldType Value);
  TKVBDataTypePro DataTypePro() const { return FDataTypePro; }
  void SetDataTypePro(TKVBDataTypePro Value);
  TKVBDataTypeApp DataTypeApp() const { return FDataTypeApp; }
  void SetDataTypeApp(TKVBDataTypeApp Value);
  int DataWidth() const { return FDataWidth; }
  void SetDataWidth(int Value);
  int DataDec() const { return FDataDec; }
  void SetDataDec(int Value);
  const QString& EditMask() const { return FEditMask; }
  void SetEditMask(const QString& Value);
  bool LoadButton() const { return FLoadButton; }
  void SetLoadButton(bool Value);
  bool Sortable() const { return FSortable; }
  void SetSortable(bool Value);
  TColor ColColor() const { return FColColor; }
  void SetColColor(TColor Value);
  bool CheckBox() const { return FCheckBox; }
  void SetCheckBox(bool Value);
  const QString& ValueTrue() const { return FValueTrue; }
  void SetValueTrue(const QString& Value);
  const QString& ValueFalse() const { return FValueFalse; }
  void SetValueFalse(const QString& Value);
  bool PopDateAllowed() const { return FPopDateAllowed; }
  void SetPopDateAllowed(bool Value);
  const QString& PopDate() const { return FPopDate; }
  void SetPopDate(const QString& Value);
  bool PopComboBoxAllowed() const { return FPopComboBoxAllowed; }
  void SetPopComboBoxAllowed(bool Value);
  QStringList& PopListStrings() { return FPopListStrings; }
  const QStringList& PopListStrings() const { return FPopListStrings; }
  void SetPopListStrings(const QStringList& Value) { FPopListStrings = Value; }
  QStringList& PopListValues() { return FPopListValues; }
  const QStringList& PopListValues() const { return FPopListValues; }
  void SetPopListValues(const QStringList& Value) { FPopListValues = Value; }
  TCalcMode CalcMode() const { return FCalcMode; }
  void SetCalcMode(TCalcMode Value);
  bool ShowZero() const { return FShowZero; }
  void SetShowZero(bool Value) { FShowZero = Value; }
  const QFont& TitleFont() const { return FTitleFont; }
  void SetFont(const QFont& Font) { FTitleFont = Font; }
  const QString& CurValue() const { return FCurValue; }
  void SetCurValue(const QString& Value) { FCurValue = Value; }
  bool CalendarShowCheckBox() const { return FCalendarShowCheckBox; }
  void SetCalendarShowCheckBox(bool Value) { FCalendarShowCheckBox = Value; }

  // Numeric for key filtering: a float field or one of the number kinds.
  bool IsNumeric() const;
  // One of the kinds whose texts are normalised as numbers.
  bool IsNumberKind() const;

  TNotifyEvent OnChange;

  int GetWidthPushed() const { return WidthPushed; }
  void SetWidthPushed(int Value) { WidthPushed = Value; }
  int WidthPushed = 0;
  TSortMark SortMark = TSortMark::smNone;
  int DrawLeft = 0;

 private:
  void Changed(bool AllItems);

  TGridCols* FCollection;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  QString FCaption;
  QString FTailCaption;
  bool FAutoEnter = false;
  QString FColName;
  TImeMode FImeMode = TImeMode::imDisable;
  QString FImeName;
  bool FReadOnly = false;
  QPointer<QMenu> FPopupMenu;
  tarvix::FieldType FDataType = tarvix::FieldType::String;
  TKVBDataTypePro FDataTypePro = TKVBDataTypePro::dpString;
  TKVBDataTypeApp FDataTypeApp = TKVBDataTypeApp::daNone;
  int FDataWidth = 0;
  int FDataDec = 0;
  QString FEditMask;
  bool FLoadButton = false;
  bool FSortable = true;
  TColor FColColor = 0;
  bool FCheckBox = false;
  QString FValueTrue;
  QString FValueFalse;
  bool FPopDateAllowed = false;
  QString FPopDate;
  bool FPopComboBoxAllowed = false;
  QStringList FPopListStrings;
  QStringList FPopListValues;
  TCalcMode FCalcMode = TCalcMode::ccUser;
  bool FShowZero = false;
  QFont FTitleFont;
  QString FCurValue;
  bool FCalendarShowCheckBox = false;
};

class ZARU_EXPORT TGridCols {
 public:
  TGridCols(TGridHeaderControl* HeaderControl, bool OfGrid);
  ~TGridCols();

  TGridHeaderControl* GetOwner() const { return FOwner; }
  // The grid the columns belong to; none for a header control's own sections.
  TGridColumnHost* Grid() const;

  int Count() const { return int(FItems.size()); }
  TGridCol* GetItem(int Index) const;
  TGridCol* operator[](int Index) const { return GetItem(Index); }
  void SetItem(int Index, const TGridCol& Column) { GetItem(Index)->Assign(Column); }
  int IndexOf(const TGridCol* Column) const;

  // A programmatic column: named and captioned "A" + index, centred, text, DataWidth 6.
  TGridCol* Add();
  // A column with the creation values only.
  TGridCol* MyAdd();
  void Delete(int Index);
  // Moves the item at From to To; the items between shift by one place.
  void Move(int From, int To);
  void Clear();

  // The grid's column count follows the collection; the header is refreshed.
  void Update(TGridCol* Item);

  TNotifyEvent OnChange;

 private:
  friend class TGridCol;
  TGridCol* Append();

  TGridHeaderControl* FOwner;
  bool FOfGrid;
  std::vector<std::unique_ptr<TGridCol>> FItems;
};
