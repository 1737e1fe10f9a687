/*
 * Lets the user edit column captions and choose which fields are shown, using a string grid as the
 * working store. InitUI fills one row per dataset field from the data grid's present columns and
 * the dictionary. The buttons and double clicks then change only the text of the display cells,
 * and OK checks those cells before accepting. Nothing here writes back to the data grid, so a
 * caller has to read the rows after acceptance, and cancelling needs no undo.
 */
#include "zaru/controls/dbgrid/gridsetupdialog.h"

#include "platform/dataset/clientdataset.h"
#include "zaru/controls/dbgrid/gridsort.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/core/dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These texts are the stored state as well as what the user reads: IsDisplay compares the cell
// with kShown, so both must be written from these constants.
const QString kShown = QStringLiteral("显示");
const QString kHidden = QStringLiteral("不显示");

struct TSetupColumn {
  const char* Name;
  const char* Title;
  int Width;
  bool Editable;
  TColor Color;
};

// Entry i becomes grid column i + 1. IsDisplay must stay the fifth entry, because the constructor
// sets its true and false texts through column index 5.
constexpr TSetupColumn kColumns[] = {
    {"SerialNo", "序号", 45, false, cl3DLight},
    {"DataCaption", "字段名称", 152, false, clOlive},
    {"FieldDescribe", "数据标题", 132, false, clBlack},
    {"UserCaption", "自定义标题", 125, true, clBlack},
    {"IsDisplay", "是否显示", 90, false, clBlack},
};

}  // namespace

// Members are initialised in the order the header declares them, so Panel1 must stay declared
// before the buttons and the check box that take it as parent.
TCtrl_GridSetupFm::TCtrl_GridSetupFm(QWidget* Parent)
    : QDialog(Parent),
      KVBStringGrid(new TKVBStringGrid(this)),
      Panel1(new QWidget(this)),
      BitBtn6(new QPushButton(QStringLiteral("显示"), Panel1)),
      BitBtn5(new QPushButton(QStringLiteral("不显示"), Panel1)),
      BitBtn3(new QPushButton(QStringLiteral("全部显示"), Panel1)),
      RzCheckBox1(new QCheckBox(QStringLiteral("显示字段名称"), Panel1)),
      SpeedButtonOK(new QPushButton(QStringLiteral("确 定"), Panel1)),
      SpeedButtonCancel(new QPushButton(QStringLiteral("取 消"), Panel1)) {
  setObjectName(QStringLiteral("Ctrl_GridSetupFm"));
  setWindowTitle(QStringLiteral("表格列设置"));
  resize(600, 580);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(clMenuBar));
  setPalette(palette);
  KVBStringGrid->setObjectName(QStringLiteral("KVBStringGrid"));
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(49);
  auto* buttons = new QHBoxLayout(Panel1);
  for (QWidget* w : {static_cast<QWidget*>(BitBtn6), static_cast<QWidget*>(BitBtn5), static_cast<QWidget*>(BitBtn3),
                     static_cast<QWidget*>(RzCheckBox1)})
    buttons->addWidget(w);
  buttons->addStretch();
  buttons->addWidget(SpeedButtonOK);
  buttons->addWidget(SpeedButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(KVBStringGrid);

  TKVBStringGrid& grid = *KVBStringGrid;
  while (grid.GridCols().Count() < int(std::size(kColumns)) + 1) grid.GridCols().Add();
  // Column 0 is a narrow, unnamed leading column, which is why the table's columns start at 1.
  grid.SetColumnWidth(0, 12);
  grid.GridCols()[0]->SetColName(QString());
  grid.GridCols()[0]->SetCaption(QString());
  for (int i = 0; i < int(std::size(kColumns)); ++i) {
    const TSetupColumn& c = kColumns[i];
    TGridCol& col = *grid.GridCols()[i + 1];
    col.SetColName(QString::fromUtf8(c.Name));
    col.SetCaption(QString::fromUtf8(c.Title));
    col.SetAlignment(TAlignment::taCenter);
    // UserCaption is the one column open to typing. IsDisplay is read-only and changes through the
    // buttons and double clicks.
    col.SetReadOnly(!c.Editable);
    col.SetColColor(c.Color);
    grid.SetColumnWidth(i + 1, c.Width);
  }
  grid.GridCols()[5]->SetValueTrue(kShown);
  grid.GridCols()[5]->SetValueFalse(kHidden);
  grid.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing);
  grid.SetScrollBars(TScrollStyle::ssVertical);
  grid.SetRowsHeight(24);
  grid.SetHeaderHeight(20);
  // Starts hidden to agree with the check box, which starts unchecked.
  grid.HideCol(QStringLiteral("DataCaption"));
  grid.OnDblClick = [this](QObject*) { KVBStringGridDblClick(); };

  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  // clicked follows the user's clicks; a plain setChecked from code would not show or hide the
  // column.
  connect(RzCheckBox1, &QCheckBox::clicked, this, [this] { RzCheckBox1Click(); });
  connect(SpeedButtonOK, &QPushButton::clicked, this, [this] { SpeedButtonOKClick(); });
  connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Needs an open layout to list: without a grid or dataset, just the title row is left. Calling it
// again rewrites the cells from the grid, so unsaved edits are lost.
void TCtrl_GridSetupFm::InitUI(TKVBCustomDBGrid* Grid) {
  FGrid = Grid;
  const tarvix::dataset::ClientDataSet* ds = Grid ? Grid->DataSet() : nullptr;
  const int fields = ds ? int(ds->fieldCount()) : 0;
  TKVBStringGrid& grid = *KVBStringGrid;
  // One more than the fields, for the title row; five fields give rows 1 to 5.
  grid.SetRowCount(fields + 1);
  for (int i = 0; i < fields; ++i) {
    const int row = i + 1;
    const QString name = QString::fromStdString(ds->field(std::size_t(i)).fieldName());
    const QString dictionary = QString::fromStdString(GridTitleCaption(name.toStdString()));
    grid.SetCellValS(row, QStringLiteral("SerialNo"), QString::number(row));
    grid.SetCellValS(row, QStringLiteral("DataCaption"), name);
    grid.SetCellValS(row, QStringLiteral("FieldDescribe"), dictionary);
    const QString display = GetIsDisplayText(name);
    grid.SetCellValS(row, QStringLiteral("IsDisplay"), display);
    // A shown field offers its present grid caption, which may be the user's own. A hidden one
    // starts again from the dictionary caption.
    grid.SetCellValS(row, QStringLiteral("UserCaption"), display == kShown ? GetCaption(name) : dictionary);
  }
}

// A row whose cell cannot be fetched counts as not shown.
bool TCtrl_GridSetupFm::IsDisplay(int Row) const {
  QString text;
  return KVBStringGrid->GetCellValS(Row, QStringLiteral("IsDisplay"), text) && text == kShown;
}

// Sort marks are removed so that an arrow from the current sorting does not end up in the user's
// caption. With several columns on one field the first one decides; with none, the field name is
// returned.
QString TCtrl_GridSetupFm::GetCaption(const QString& FieldName) const {
  if (FGrid)
    for (int i = 0; i < FGrid->Columns().Count(); ++i)
      if (FGrid->Columns()[i]->FieldName() == FieldName) return RemoveSortMarks(FGrid->Columns()[i]->Title().Caption());
  return FieldName;
}

// A field counts as hidden both when no column shows it and when its columns have width 0. One
// column with another width is enough to make it shown.
QString TCtrl_GridSetupFm::GetIsDisplayText(const QString& FieldName) const {
  if (FGrid)
    for (int i = 0; i < FGrid->Columns().Count(); ++i)
      if (FGrid->Columns()[i]->FieldName() == FieldName && FGrid->Columns()[i]->Width() != 0) return kShown;
  return kHidden;
}

// The row test keeps the title row from being overwritten when it is the grid's current row.
void TCtrl_GridSetupFm::SetDisplay(int Row, bool Value) {
  if (Row >= 1) KVBStringGrid->SetCellValS(Row, QStringLiteral("IsDisplay"), Value ? kShown : kHidden);
}

void TCtrl_GridSetupFm::BitBtn6Click() { SetDisplay(KVBStringGrid->Row(), true); }
void TCtrl_GridSetupFm::BitBtn5Click() { SetDisplay(KVBStringGrid->Row(), false); }

void TCtrl_GridSetupFm::BitBtn3Click() {
  // Starts at 1 to pass over the title row.
  for (int row = 1; row < KVBStringGrid->RowCount(); ++row) SetDisplay(row, true);
}

void TCtrl_GridSetupFm::RzCheckBox1Click() {
  if (RzCheckBox1->isChecked())
    KVBStringGrid->ShowCol(QStringLiteral("DataCaption"));
  else
    KVBStringGrid->HideCol(QStringLiteral("DataCaption"));
}

// Flips the current row: a shown field becomes hidden and a hidden one shown.
void TCtrl_GridSetupFm::KVBStringGridDblClick() {
  const int row = KVBStringGrid->Row();
  if (row >= 1) SetDisplay(row, !IsDisplay(row));
}

// Accepts at the first shown row. If there is none, which includes a dialog without fields, the
// message appears and the dialog stays open for another try.
void TCtrl_GridSetupFm::SpeedButtonOKClick() {
  for (int row = 1; row < KVBStringGrid->RowCount(); ++row)
    if (IsDisplay(row)) {
      accept();
      return;
    }
  MessageDlg("至少需要一项显示", TMsgDlgType::mtInformation, mbOK);
}
