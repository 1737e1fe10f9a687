/*
 * Lets a form edit a date, a time or both in a Qt date-time edit that can also be empty, a state
 * Qt itself lacks. Emptiness is a fixed mark at the edit's minimum: Clear sets it, IsEmpty
 * recognises it and GetValue turns it into empty text. Text read by SetValue reaches the edit
 * through Show or Clear, and the calendar's two buttons take the same path. Both choose the
 * display format from FFormat, FTimeKind and FShowsTime, so these must be up to date before
 * UpdateDisplayFormat runs.
 */
#include "zaru/forms/fieldeditors/interfaceddatetimeedit.h"

#include "zaru/controls/controlhooks.h"
#include "zaru/forms/fieldeditors/editorplan.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace text = tarvix::text;

namespace {

// The value an empty editor holds; shown as a blank.
const QDateTime& emptyMark()
{
    // Year 100 is the earliest Qt accepts as a minimum for the edit, so the dates in use lie above
    // the mark.
    static const QDateTime mark(QDate(100, 1, 1), QTime(0, 0));
    return mark;
}

// Copies field by field down to the millisecond, as fromQt does on the way back.
QDateTime toQt(text::DateTime Value)
{
    const text::DateTimeParts p = text::decodeDateTime(Value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

text::DateTime fromQt(const QDateTime& Value)
{
    const QDate d = Value.date();
    const QTime t = Value.time();
    return text::encodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

text::DateTime todayValue()
{
    const QDate today = ControlToday();
    return text::encodeDate(today.year(), today.month(), today.day());
}

} // namespace

// Translates run by run, ignoring case: "YYYY-MM" gives "yyyy-MM", and "yyyy-mm-dd hh:mm" gives
// "yyyy-MM-dd HH:mm".
QString QtDateTimeFormat(const std::string& Format)
{
    QString out;
    bool afterHour = false;
    std::size_t i = 0;
    const auto runOf = [&](char letter) {
        std::size_t n = 0;
        // Setting bit 0x20 lowers an ASCII letter, so "Yyyy" is one run of 4.
        while (i + n < Format.size() && (Format[i + n] | 0x20) == letter)
            ++n;
        return n;
    };
    while (i < Format.size()) {
        const char c = Format[i];
        const char lower = static_cast<char>(c | 0x20);
        if (c == '\'' || c == '"') {
            // A quote without its partner takes the rest of the format as literal text.
            const std::size_t end = Format.find(c, i + 1);
            const std::string quoted = Format.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            out += '\'' + QString::fromStdString(quoted).replace("'", "''") + '\'';
            i = end == std::string::npos ? Format.size() : end + 1;
            continue;
        }
        const bool letter = (lower >= 'a' && lower <= 'z');
        const std::size_t n = letter ? runOf(lower) : 1;
        switch (letter ? lower : '\0') {
        case 'y':
            out += n >= 3 ? "yyyy" : "yy";
            afterHour = false;
            break;
        case 'm':
            // An m is a minute only when the last field before it was an hour; separators and
            // quoted text leave afterHour alone, so "hh:mm" works.
            out += afterHour ? (n >= 2 ? "mm" : "m") : (n >= 2 ? "MM" : "M");
            afterHour = false;
            break;
        case 'd':
            out += n >= 2 ? "dd" : "d";
            afterHour = false;
            break;
        case 'h':
            // Qt's capital H counts 0 to 23 whatever else the format holds.
            out += n >= 2 ? "HH" : "H";
            afterHour = true;
            break;
        case 'n':
            out += n >= 2 ? "mm" : "m";
            afterHour = false;
            break;
        case 's':
            out += n >= 2 ? "ss" : "s";
            afterHour = false;
            break;
        case 'z':
            out += n >= 3 ? "zzz" : "z";
            afterHour = false;
            break;
        default:
            // Other letters mean something to the edit; they are shown as they stand.
            out += letter ? '\'' + QString::fromStdString(Format.substr(i, n)) + '\'' : QString(QChar(c));
            break;
        }
        i += n;
    }
    return out;
}

TDateEditCalendar::TDateEditCalendar(QWidget* Parent)
    : QCalendarWidget(Parent)
{
    setGridVisible(true);
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(4, 2, 4, 2);
    TodayButton = new QPushButton("今天", buttons);
    TodayButton->setObjectName("TodayButton");
    ClearButton = new QPushButton("清除", buttons);
    ClearButton->setObjectName("ClearButton");
    row->addWidget(TodayButton);
    row->addStretch(1);
    row->addWidget(ClearButton);
    // QCalendarWidget lays itself out in a vertical box, so appending puts the row below the
    // month.
    if (auto* column = qobject_cast<QBoxLayout*>(layout()))
        column->addWidget(buttons);
    connect(TodayButton, &QPushButton::clicked, this, &TDateEditCalendar::todayClicked);
    connect(ClearButton, &QPushButton::clicked, this, &TDateEditCalendar::clearClicked);
}

TInterfacedDateTimeEdit::TInterfacedDateTimeEdit(const std::string& HintText, QWidget* Parent)
    : TEditInterface("TInterfacedDateTimeEdit")
    , FLabel(new QLabel(Parent))
    , FEdit(new QDateTimeEdit(Parent))
    , FCalendar(new TDateEditCalendar)
{
    AdoptWidgets(FLabel, FEdit);
    FEdit->setToolTip(QString::fromStdString(HintText));
    // Must precede the first Clear: Qt's default minimum lies in 1752 and would keep the edit from
    // taking the mark.
    FEdit->setMinimumDateTime(emptyMark());
    // Qt shows this text in place of the minimum value; it has to be a space, as an empty text
    // switches the feature off.
    FEdit->setSpecialValueText(" ");
    // Qt takes a calendar widget only once the popup is enabled, so this comes first.
    FEdit->setCalendarPopup(true);
    FEdit->setCalendarWidget(FCalendar);
    const auto closePopup = [this] {
        // Hides the window around the calendar, unless that is the form's own window.
        if (QWidget* popup = FCalendar->window(); popup != FEdit->window())
            popup->hide();
    };
    QObject::connect(FCalendar, &TDateEditCalendar::todayClicked, FEdit, [this, closePopup] {
        // The time of day is the value less its date. With 14:30 in the edit, a time editor passes
        // today 14:30 to Show, a date editor today 0:00.
        const text::DateTime timeOfDay
            = IsEmpty() ? 0 : fromQt(FEdit->dateTime()) - text::dateOf(fromQt(FEdit->dateTime()));
        Show(todayValue() + (FTimeKind ? timeOfDay : 0));
        closePopup();
    });
    QObject::connect(FCalendar, &TDateEditCalendar::clearClicked, FEdit, [this, closePopup] {
        Clear();
        closePopup();
    });
    // A new QDateTimeEdit starts on a real date; this makes the editor start empty.
    Clear();
}

QWidget* TInterfacedDateTimeEdit::GetControl()
{
    return FEdit;
}

void TInterfacedDateTimeEdit::SetTimeKind(bool TimeKind)
{
    FTimeKind = TimeKind;
    UpdateDisplayFormat();
}

void TInterfacedDateTimeEdit::SetEditorFormat(const std::string& Format)
{
    SetFormat(Format);
    UpdateDisplayFormat();
}

// An explicit format wins, then the time kind; only without both does FShowsTime decide whether
// the time is shown.
void TInterfacedDateTimeEdit::UpdateDisplayFormat()
{
    if (!FFormat.empty())
        FEdit->setDisplayFormat(QtDateTimeFormat(FFormat));
    else if (FTimeKind)
        FEdit->setDisplayFormat("HH:mm:ss");
    else
        FEdit->setDisplayFormat(FShowsTime ? "yyyy-MM-dd HH:mm:ss" : "yyyy-MM-dd");
}

bool TInterfacedDateTimeEdit::IsEmpty() const
{
    return FEdit->dateTime() == emptyMark();
}

void TInterfacedDateTimeEdit::Show(text::DateTime Value)
{
    const text::DateTimeParts p = text::decodeDateTime(Value);
    // One non-zero part is enough: 08:00 shows the time, exact midnight shows the date alone.
    FShowsTime = p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0;
    UpdateDisplayFormat();
    FEdit->setDateTime(toQt(Value));
}

void TInterfacedDateTimeEdit::Clear()
{
    FShowsTime = false;
    UpdateDisplayFormat();
    FEdit->setDateTime(emptyMark());
}

void TInterfacedDateTimeEdit::SetValue(const std::string& Text)
{
    const TDateValue value = ReadDateValue(Text, FFormat, todayValue());
    if (value.Action == TDateValue::Clear)
        Clear();
    else if (value.Action == TDateValue::Show)
        Show(value.Value);
}

void TInterfacedDateTimeEdit::SetEditorName(const std::string& Name)
{
    FLabel->setObjectName(QString::fromStdString("LB_" + Name));
    FEdit->setObjectName(QString::fromStdString("DTP_" + Name));
}

void TInterfacedDateTimeEdit::SetEditorEnabled(bool Enabled)
{
    FEdit->setEnabled(Enabled);
}

void TInterfacedDateTimeEdit::SetFocus()
{
    FEdit->setFocus();
}

std::string TInterfacedDateTimeEdit::GetValue()
{
    // Keeps the year-100 mark from reaching the caller as a date.
    if (IsEmpty())
        return {};
    return DateValueText(fromQt(FEdit->dateTime()), FFormat, FTimeKind);
}
