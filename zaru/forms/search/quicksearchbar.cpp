#include "zaru/forms/search/quicksearchbar.h"

#include "platform/text/datetime.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/controlhooks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

TDateTime toDateTime(const QDate& date) { return tarvix::text::encodeDate(date.year(), date.month(), date.day()); }

}  // namespace

TQuickSearchBar::TQuickSearchBar(TQuickSearchVariant Variant, QWidget* Parent) : QWidget(Parent), FModel(Variant) {
  setObjectName("Panel2");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(6);

  ComboBoxSearchField = new QComboBox(this);
  ComboBoxSearchField->setObjectName("ComboBoxSearchField");
  ComboBoxSearchField->setMaxVisibleItems(25);
  ComboBoxSearchField->setMinimumWidth(120);
  ComboBoxOpType = new QComboBox(this);
  ComboBoxOpType->setObjectName("ComboBoxOpType");
  ComboBoxOpType->setMaxVisibleItems(20);
  ComboBoxOpType->setMinimumWidth(90);
  EditValueString = new QLineEdit(this);
  EditValueString->setObjectName("EditValueString");
  EditValueNumber = new QLineEdit(this);
  EditValueNumber->setObjectName("EditValueNumber");
  EditValueNumber->installEventFilter(this);
  ComboValueString = new QComboBox(this);
  ComboValueString->setObjectName("ComboValueString");
  ComboValueString->setEditable(true);
  ComboValueString->setMaxVisibleItems(25);
  ComboValueString->setInsertPolicy(QComboBox::NoInsert);
  DatePickerStart = new QDateEdit(this);
  DatePickerStart->setObjectName("DatePickerStart");
  DatePickerStart->setToolTip("起始日期");
  DatePickerStart->setCalendarPopup(true);
  DatePickerStart->setDisplayFormat("yyyy-MM-dd");
  LabelDate = new QLabel("到", this);
  LabelDate->setObjectName("LabelDate");
  DatePickerEnd = new QDateTimeEdit(this);
  DatePickerEnd->setObjectName("DatePickerEnd");
  DatePickerEnd->setToolTip("终止日期");
  DatePickerEnd->setCalendarPopup(true);
  DatePickerEnd->setDisplayFormat("yyyy-MM-dd");
  SpeedButtonSearch = new QToolButton(this);
  SpeedButtonSearch->setObjectName("SpeedButtonSearch");
  SpeedButtonSearch->setText("查询");
  SpeedButtonSearch->setToolTip("查询");
  SpeedButtonWho = new QToolButton(this);
  SpeedButtonWho->setObjectName("SpeedButtonWho");
  SpeedButtonWho->hide();
  ImgSmart = new QLabel(this);
  ImgSmart->setObjectName("ImgSmart");
  ImgSmart->setFixedSize(160, 24);

  for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxSearchField, ComboBoxOpType, EditValueString,
                                                    EditValueNumber, ComboValueString, DatePickerStart, LabelDate,
                                                    DatePickerEnd, SpeedButtonSearch, SpeedButtonWho})
    layout->addWidget(w);
  layout->addStretch(1);
  layout->addWidget(ImgSmart);
  SetDatesToday();
  ShowValueControls();

  connect(ComboBoxSearchField, &QComboBox::activated, this, [this](int) { ComboBoxSearchFieldChange(); });
  connect(ComboBoxOpType, &QComboBox::activated, this, [this](int) { ComboBoxOpTypeChange(); });
  connect(ComboValueString, &QComboBox::activated, this, &TQuickSearchBar::ComboValueStringCloseUp);
  connect(SpeedButtonSearch, &QToolButton::clicked, this, &TQuickSearchBar::searchRequested);
  connect(EditValueString, &QLineEdit::returnPressed, SpeedButtonSearch, &QToolButton::click);
  connect(EditValueNumber, &QLineEdit::returnPressed, SpeedButtonSearch, &QToolButton::click);
  connect(ComboValueString->lineEdit(), &QLineEdit::returnPressed, SpeedButtonSearch, &QToolButton::click);
}

void TQuickSearchBar::PrepareFields(TDataSet* ListDataSet, TDataSet* DetailDataSet, const std::string& SearchKind) {
  FModel.PrepareFields(TQuickSearchModel::FieldsOf(ListDataSet),
                       FModel.Variant() == TQuickSearchVariant::List ? TQuickSearchModel::FieldsOf(DetailDataSet)
                                                                     : std::vector<TSearchField>{},
                       SearchKind);
  ComboBoxSearchField->clear();
  for (const std::string& item : FModel.Items()) ComboBoxSearchField->addItem(qs(item));
  ComboBoxSearchField->setCurrentIndex(FModel.ItemIndex());
  ComboBoxSearchFieldChange();
  for (QWidget* w : std::initializer_list<QWidget*>{EditValueString, EditValueNumber, ComboValueString, DatePickerStart})
    if (!w->isHidden()) {
      w->setFocus();
      break;
    }
}

void TQuickSearchBar::ComboBoxSearchFieldChange() {
  FModel.SelectItem(ComboBoxSearchField->currentIndex());
  if (ComboBoxSearchField->currentIndex() != FModel.ItemIndex())
    ComboBoxSearchField->setCurrentIndex(FModel.ItemIndex());
  ComboBoxOpType->clear();
  for (const TSearchOperator& op : FModel.Operators()) ComboBoxOpType->addItem(qs(op.Caption));
  ComboBoxOpType->setMaxVisibleItems(std::max<int>(1, static_cast<int>(FModel.Operators().size())));
  ComboBoxOpType->setCurrentIndex(FModel.OperatorIndex());
  ComboBoxOpTypeChange();
}

void TQuickSearchBar::SelectField(const std::string& Caption) {
  FModel.SelectItemCaption(Caption);
  ComboBoxSearchField->setCurrentIndex(FModel.ItemIndex());
}

void TQuickSearchBar::ComboBoxOpTypeChange() {
  FModel.SelectOperator(ComboBoxOpType->currentIndex());
  ShowValueControls();
  if (FModel.ValueKind() != svkPickList) return;
  ComboValueString->clear();
  ComboValueString->setEditText({});
  TStringList items;
  FModel.PickList().Fill(items);
  for (const std::string& item : items.strings()) ComboValueString->addItem(qs(item));
  ComboValueString->setCurrentIndex(-1);
  ComboValueString->setEditText({});
}

void TQuickSearchBar::ShowValueControls() {
  const std::int32_t kind = FModel.ValueKind();
  EditValueString->setVisible(kind == svkText);
  EditValueNumber->setVisible(kind == svkNumber);
  ComboValueString->setVisible(kind == svkPickList);
  DatePickerStart->setVisible(kind == svkDate || kind == svkDateRange);
  LabelDate->setVisible(kind == svkDateRange);
  DatePickerEnd->setVisible(kind == svkDateRange);
  SpeedButtonWho->setVisible(false);
}

void TQuickSearchBar::ComboValueStringCloseUp(int Index) {
  if (Index < 0 || FModel.Variant() == TQuickSearchVariant::ListEdit) return;
  FModel.SetComboValue(FModel.SearchFieldName(), ComboValueString->itemText(Index).toStdString());
}

TSearchInput TQuickSearchBar::Input() const {
  TSearchInput input;
  input.Text = EditValueString->text().toStdString();
  input.NumberText = EditValueNumber->text().toStdString();
  input.ComboText = ComboValueString->currentText().toStdString();
  input.Start = toDateTime(DatePickerStart->date());
  input.End = toDateTime(DatePickerEnd->date());
  return input;
}

void TQuickSearchBar::ClearValues() {
  EditValueString->clear();
  EditValueNumber->clear();
}

void TQuickSearchBar::SetDatesToday() {
  const QDate today = ControlToday();
  DatePickerStart->setDate(today);
  DatePickerEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
}

bool TQuickSearchBar::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == EditValueNumber && Event->type() == QEvent::KeyPress && FModel.DropsLettersInNumber()) {
    const QString text = static_cast<QKeyEvent*>(Event)->text();
    if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
