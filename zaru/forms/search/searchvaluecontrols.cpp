/*
 * Holds the input controls for search values and shows those that fit the current value kind. The
 * two line edits exist from the start; the pick list and the date controls may be made later, by
 * ShowKind or by their accessors. Both ways lead through MakePickList and MakeDates, which create
 * once and hand each control to Placed. Input reads the controls into a TSearchInput and copes
 * with those not made yet.
 */
#include "zaru/forms/search/searchvaluecontrols.h"

#include "platform/text/datetime.h"
#include "platform/text/stringlist.h"
#include "zaru/controls/controlhooks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

TDateTime toDateTime(const QDate& date)
{
    return tarvix::text::encodeDate(date.year(), date.month(), date.day());
}

bool showsPickList(std::int32_t kind)
{
    return kind == svkPickList;
}

bool showsDates(std::int32_t kind)
{
    return kind == svkDate || kind == svkDateRange;
}

} // namespace

TSearchValueControls::TSearchValueControls(QWidget* Parent, TMade Made)
    : FParent(Parent)
    , FMade(std::move(Made))
{
    EditValueString = new QLineEdit(Parent);
    EditValueString->setObjectName("EditValueString");
    EditValueNumber = new QLineEdit(Parent);
    EditValueNumber->setObjectName("EditValueNumber");
    // The two line edits above are not reported through Made; the owner has to place them itself.
    if (!FMade) {
        MakePickList();
        MakeDates();
    }
    ShowKind(svkNone);
}

// Asking for the control may create it and so call the owner's Made callback before this returns.
// The date accessors work the same way.
QComboBox* TSearchValueControls::ComboValueString()
{
    MakePickList();
    return FComboValueString;
}

QDateEdit* TSearchValueControls::DatePickerStart()
{
    MakeDates();
    return FDatePickerStart;
}

QLabel* TSearchValueControls::LabelDate()
{
    MakeDates();
    return FLabelDate;
}

QDateTimeEdit* TSearchValueControls::DatePickerEnd()
{
    MakeDates();
    return FDatePickerEnd;
}

void TSearchValueControls::MakePickList()
{
    if (FComboValueString)
        return;
    FComboValueString = new QComboBox(FParent);
    FComboValueString->setObjectName("ComboValueString");
    FComboValueString->setEditable(true);
    // The user may type a text that is not in the list, and Enter does not add it as an item.
    FComboValueString->setInsertPolicy(QComboBox::NoInsert);
    FComboValueString->setMaxVisibleItems(25);
    Placed(FComboValueString);
}

void TSearchValueControls::MakeDates()
{
    // The three date controls are made together, so the start picker alone tells whether all of
    // them exist.
    if (FDatePickerStart)
        return;
    FDatePickerStart = new QDateEdit(FParent);
    FDatePickerStart->setObjectName("DatePickerStart");
    FDatePickerStart->setToolTip("起始日期");
    FDatePickerStart->setCalendarPopup(true);
    FDatePickerStart->setDisplayFormat("yyyy-MM-dd");
    FLabelDate = new QLabel("到", FParent);
    FLabelDate->setObjectName("LabelDate");
    FDatePickerEnd = new QDateTimeEdit(FParent);
    FDatePickerEnd->setObjectName("DatePickerEnd");
    FDatePickerEnd->setToolTip("终止日期");
    FDatePickerEnd->setCalendarPopup(true);
    FDatePickerEnd->setDisplayFormat("yyyy-MM-dd");
    // Has to follow the creation of both pickers, as it sets both. It comes before Placed, so
    // handlers the owner connects in Made do not see these first changes.
    SetDatesToday();
    for (QWidget* w : std::initializer_list<QWidget*> {FDatePickerStart, FLabelDate, FDatePickerEnd})
        Placed(w);
}

// Hidden until ShowKind shows it: a control put into the layout of a window on screen would show
// on its own.
void TSearchValueControls::Placed(QWidget* Control)
{
    Control->hide();
    if (FMade)
        FMade(Control);
}

// Kinds are compared as whole values, not as bits, so a combination such as 1 + 2 shows nothing. A
// pick list or date control not made yet is created only if this kind needs it; otherwise there is
// nothing to hide.
void TSearchValueControls::ShowKind(std::int32_t Kind)
{
    FKind = Kind;
    EditValueString->setVisible(Kind == svkText);
    EditValueNumber->setVisible(Kind == svkNumber);
    if (showsPickList(Kind))
        MakePickList();
    if (showsDates(Kind))
        MakeDates();
    if (FComboValueString)
        FComboValueString->setVisible(showsPickList(Kind));
    if (FDatePickerStart) {
        FDatePickerStart->setVisible(showsDates(Kind));
        // A single date uses the start picker alone; the label and the end picker belong to a
        // range.
        FLabelDate->setVisible(Kind == svkDateRange);
        FDatePickerEnd->setVisible(Kind == svkDateRange);
    }
}

QWidget* TSearchValueControls::Shown() const
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             EditValueString, EditValueNumber, FComboValueString, FDatePickerStart})
        if (w && !w->isHidden())
            return w;
    return nullptr;
}

void TSearchValueControls::FillPickList(const TPickList& Source)
{
    QComboBox* combo = ComboValueString();
    combo->clear();
    TStringList items;
    Source.Fill(items);
    for (const std::string& item : items.strings())
        combo->addItem(QString::fromStdString(item));
    // Qt makes the first item added to an empty combo box current, so the choice and the edit text
    // are cleared after filling.
    combo->setCurrentIndex(-1);
    combo->setEditText({});
}

// A control not made yet holds what it would have been made with.
TSearchInput TSearchValueControls::Input() const
{
    TSearchInput input;
    input.Text = EditValueString->text().toStdString();
    input.NumberText = EditValueNumber->text().toStdString();
    if (FComboValueString)
        input.ComboText = FComboValueString->currentText().toStdString();
    if (FDatePickerStart) {
        input.Start = toDateTime(FDatePickerStart->date());
        // Takes the day only; the time of day is set to 23:59:59 when the range text is composed.
        input.End = toDateTime(FDatePickerEnd->date());
    } else {
        input.Start = input.End = toDateTime(ControlToday());
    }
    return input;
}

void TSearchValueControls::SetDatesToday()
{
    if (!FDatePickerStart)
        return;
    // Read once, so both pickers get the same day even around midnight.
    const QDate today = ControlToday();
    FDatePickerStart->setDate(today);
    FDatePickerEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
}
