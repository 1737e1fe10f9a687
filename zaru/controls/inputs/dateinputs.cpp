/*
 * Converts between the platform's date-time and Qt's, and implements two date inputs. The text
 * edit keeps what was typed and parses it only on request, so callers can test a text with Refusal
 * before Date throws. The picker pairs an editor with a check box that starts hidden; while it is
 * hidden, a date counts as given and the editor stays enabled.
 */
#include "zaru/controls/inputs/dateinputs.h"

#include "zaru/controls/controlhooks.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

QDateTime ToQDateTime(tarvix::text::DateTime Value)
{
    const tarvix::text::DateTimeParts p = tarvix::text::decodeDateTime(Value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

tarvix::text::DateTime FromQDateTime(const QDateTime& Value)
{
    const QDate d = Value.date();
    const QTime t = Value.time();
    return tarvix::text::encodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

TDateTextEdit::TDateTextEdit(QWidget* Parent)
    : QLineEdit(Parent)
    , FButton(new QToolButton(this))
{
    FButton->setText("▾");
    FButton->setCursor(Qt::ArrowCursor);
    // A click on the button leaves the keyboard focus where it was.
    FButton->setFocusPolicy(Qt::NoFocus);
    connect(FButton, &QToolButton::clicked, this, &TDateTextEdit::PickDate);
    setTextMargins(0, 0, 20, 0);
}

std::optional<std::string> TDateTextEdit::Refusal() const
{
    if (IsEmpty())
        return std::nullopt;
    try {
        // The result is dropped; only whether parsing throws matters here.
        tarvix::text::parseDate(text().toStdString());
        return std::nullopt;
    } catch (const tarvix::text::DateTimeError&) {
        return "日期“" + text().trimmed().toStdString() + "”无法识别，请按YYYY-MM-DD格式输入！";
    }
}

tarvix::text::DateTime TDateTextEdit::Date() const
{
    // Refusal accepts an empty text, so emptiness needs its own check before parsing.
    if (IsEmpty())
        throw EDateTextError("日期未填写！");
    if (const std::optional<std::string> refusal = Refusal())
        throw EDateTextError(*refusal);
    return tarvix::text::parseDate(text().toStdString());
}

void TDateTextEdit::SetDate(tarvix::text::DateTime Value)
{
    setText(QString::fromStdString(tarvix::text::formatDate(Value)));
}

void TDateTextEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    // The button is a square inset by 2 pixels: at 100 by 24 the side is 20 and the left edge is
    // at 78.
    const int side = height() - 4;
    FButton->setGeometry(width() - side - 2, 2, side, side);
}

void TDateTextEdit::PickDate()
{
    // The popup lives on the stack; exec() blocks until it closes, so the references the click
    // handler captures stay valid.
    QDialog popup(this, Qt::Popup);
    auto* calendar = new QCalendarWidget(&popup);
    (new QVBoxLayout(&popup))->addWidget(calendar);
    popup.layout()->setContentsMargins(0, 0, 0, 0);
    // The shown date's month, else today's.
    calendar->setSelectedDate(!IsEmpty() && IsReadable() ? ToQDateTime(Date()).date() : ControlToday());
    connect(calendar, &QCalendarWidget::clicked, &popup, [&](QDate day) {
        SetDate(tarvix::text::encodeDate(day.year(), day.month(), day.day()));
        popup.accept();
    });
    popup.move(mapToGlobal(QPoint(0, height())));
    popup.exec();
}

TCheckDatePicker::TCheckDatePicker(QWidget* Parent)
    : QWidget(Parent)
    , FCheck(new QCheckBox(this))
    , FEditor(new QDateTimeEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FCheck);
    layout->addWidget(FEditor, 1);
    FEditor->setCalendarPopup(true);
    FEditor->setDisplayFormat("yyyy-MM-dd");
    FEditor->setDateTime(QDateTime(ControlToday(), QTime(0, 0)));
    FCheck->hide();
    setFocusProxy(FEditor);
    setFocusPolicy(Qt::StrongFocus);
    connect(FCheck, &QCheckBox::toggled, FEditor, &QWidget::setEnabled);
}

bool TCheckDatePicker::ShowCheckbox() const
{
    // isVisible() would be false while the window is not shown; isHidden() tells only whether the
    // box itself is hidden.
    return !FCheck->isHidden();
}

void TCheckDatePicker::SetShowCheckbox(bool Show)
{
    FCheck->setVisible(Show);
    // Showing or hiding the box emits no toggled signal, so the editor's state is set here.
    FEditor->setEnabled(!Show || FCheck->isChecked());
}

bool TCheckDatePicker::Checked() const
{
    return !ShowCheckbox() || FCheck->isChecked();
}

void TCheckDatePicker::SetChecked(bool Checked)
{
    FCheck->setChecked(Checked);
    // With the box hidden, unticking it disables the editor through the toggled signal; this line
    // enables it again.
    FEditor->setEnabled(!ShowCheckbox() || Checked);
}

tarvix::text::DateTime TCheckDatePicker::DateTime() const
{
    return FromQDateTime(FEditor->dateTime());
}

void TCheckDatePicker::SetDateTime(tarvix::text::DateTime Value)
{
    FEditor->setDateTime(ToQDateTime(Value));
}
