#include "zaru/forms/search/searchvaluecontrols.h"

#include "platform/text/datetime.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/controlhooks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

namespace {

TDateTime toDateTime(const QDate& date)
{
    return tarvix::text::encodeDate(date.year(), date.month(), date.day());
}

} // namespace

TSearchValueControls::TSearchValueControls(QWidget* Parent)
{
    EditValueString = new QLineEdit(Parent);
    EditValueString->setObjectName("EditValueString");
    EditValueNumber = new QLineEdit(Parent);
    EditValueNumber->setObjectName("EditValueNumber");
    ComboValueString = new QComboBox(Parent);
    ComboValueString->setObjectName("ComboValueString");
    ComboValueString->setEditable(true);
    ComboValueString->setInsertPolicy(QComboBox::NoInsert);
    ComboValueString->setMaxVisibleItems(25);
    DatePickerStart = new QDateEdit(Parent);
    DatePickerStart->setObjectName("DatePickerStart");
    DatePickerStart->setToolTip("起始日期");
    DatePickerStart->setCalendarPopup(true);
    DatePickerStart->setDisplayFormat("yyyy-MM-dd");
    LabelDate = new QLabel("到", Parent);
    LabelDate->setObjectName("LabelDate");
    DatePickerEnd = new QDateTimeEdit(Parent);
    DatePickerEnd->setObjectName("DatePickerEnd");
    DatePickerEnd->setToolTip("终止日期");
    DatePickerEnd->setCalendarPopup(true);
    DatePickerEnd->setDisplayFormat("yyyy-MM-dd");
    SetDatesToday();
    ShowKind(svkNone);
}

void TSearchValueControls::ShowKind(std::int32_t Kind)
{
    EditValueString->setVisible(Kind == svkText);
    EditValueNumber->setVisible(Kind == svkNumber);
    ComboValueString->setVisible(Kind == svkPickList);
    DatePickerStart->setVisible(Kind == svkDate || Kind == svkDateRange);
    LabelDate->setVisible(Kind == svkDateRange);
    DatePickerEnd->setVisible(Kind == svkDateRange);
}

void TSearchValueControls::FillPickList(const TPickList& Source)
{
    ComboValueString->clear();
    TStringList items;
    Source.Fill(items);
    for (const std::string& item : items.strings())
        ComboValueString->addItem(QString::fromStdString(item));
    ComboValueString->setCurrentIndex(-1);
    ComboValueString->setEditText({});
}

TSearchInput TSearchValueControls::Input() const
{
    TSearchInput input;
    input.Text = EditValueString->text().toStdString();
    input.NumberText = EditValueNumber->text().toStdString();
    input.ComboText = ComboValueString->currentText().toStdString();
    input.Start = toDateTime(DatePickerStart->date());
    input.End = toDateTime(DatePickerEnd->date());
    return input;
}

void TSearchValueControls::SetDatesToday()
{
    const QDate today = ControlToday();
    DatePickerStart->setDate(today);
    DatePickerEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
}
