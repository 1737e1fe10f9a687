/*
 * Builds one of two toolbar controls and turns the current selection into a text fragment for the
 * report. BuildDate or BuildValues has to run before the control is used, and the date widgets
 * stay null in a value control, which is how later methods tell the two apart. The selection is
 * kept in the widgets themselves: the two date edits, or the button whose font is bold. User
 * actions change those widgets first and then call OnRefresh, so a handler that asks for Fragment
 * already gets the new selection.
 */
#include "plugins/report/controlframe.h"

#include "plugins/report/cube/wherefragments.h"
#include "zaru/controls/controlhooks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// A child placed at (Left, Top), as wide as Width (its own width when 0); answers its right edge.
int Place(QWidget* Child, int Left, int Top, int Width)
{
    // Settles the natural size first, since the height is kept and the width is too when Width is
    // 0. A label 40 wide placed at 1 answers 41, from which the next child is offset.
    Child->adjustSize();
    Child->move(Left, Top);
    if (Width > 0)
        Child->resize(Width, Child->height());
    return Left + Child->width();
}

} // namespace

TControlFrame::TControlFrame(QWidget* Parent)
    : QFrame(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setProperty("TarvixFrame", true);
    setFixedHeight(kHeight);
}

void TControlFrame::BuildDate(const QString& Caption, const QString& Period)
{
    Label = new QLabel(Caption + ":", this);
    int right = Place(Label, 1, 8, 0);
    FPeriod = new QComboBox(this);
    FPeriod->setObjectName("ComboPeriod");
    FPeriod->addItems(PeriodCalc::Words());
    right = Place(FPeriod, right + 1, 4, 60);
    FFrom = new QDateEdit(this);
    FFrom->setObjectName("DateFrom");
    FFrom->setCalendarPopup(true);
    FFrom->setDisplayFormat("yyyy-MM-dd");
    right = Place(FFrom, right + 3, 4, 100);
    auto* tilde = new QLabel("~", this);
    right = Place(tilde, right + 3, 8, 0);
    FTo = new QDateEdit(this);
    FTo->setObjectName("DateTo");
    FTo->setCalendarPopup(true);
    FTo->setDisplayFormat("yyyy-MM-dd");
    right = Place(FTo, right + 3, 4, 100);
    FPrevious = new QPushButton(this);
    FPrevious->setObjectName("BtnPrevious");
    right = Place(FPrevious, right + 3, 2, 40);
    FNext = new QPushButton(this);
    FNext->setObjectName("BtnNext");
    right = Place(FNext, right + 3, 2, 40);
    FCurrent = new QPushButton(this);
    FCurrent->setObjectName("BtnCurrent");
    right = Place(FCurrent, right + 3, 2, 40);
    setFixedWidth(right + 3);

    // The preset period takes effect without a refresh; the user's choice refreshes.
    FPeriod->setCurrentText(Period);
    SetPeriod(Period);
    // textActivated fires for a user's pick but not for setCurrentText, so ChoosePeriod can set
    // the box without calling itself again.
    connect(FPeriod, &QComboBox::textActivated, this, [this](const QString& p) { ChoosePeriod(p); });
    connect(FPrevious, &QPushButton::clicked, this, &TControlFrame::PreviousPeriod);
    connect(FNext, &QPushButton::clicked, this, &TControlFrame::NextPeriod);
    connect(FCurrent, &QPushButton::clicked, this, &TControlFrame::CurrentPeriod);
}

void TControlFrame::BuildValues(const std::vector<std::string>& Values)
{
    QStringList captions {"全部"};
    for (const std::string& v : Values)
        captions << QString::fromStdString(v);
    int right = 0;
    for (const QString& caption : captions) {
        auto* button = new QPushButton(caption, this);
        button->setFlat(false);
        // The caption's own width plus 20 for the margins: a caption 30 wide gives a button of 50,
        // from 1 to 51, and the next one starts at 52.
        const int width = button->fontMetrics().horizontalAdvance(caption) + 20;
        button->resize(width, button->sizeHint().height());
        button->move(right + 1, (kHeight - button->height()) / 2);
        right = std::max(right, button->x() + button->width());
        ValueButtons.push_back(button);
        connect(button, &QPushButton::clicked, this, [this, caption] { ChooseValue(caption); });
    }
    setFixedWidth(right + 1);
    // The first button, "全部", is made bold directly rather than through ChooseValue, so building
    // the control doesn't refresh.
    for (QPushButton* button : ValueButtons) {
        QFont font = button->font();
        font.setBold(button == ValueButtons.front());
        button->setFont(font);
    }
}

void TControlFrame::SetPeriod(const QString& Period)
{
    FPrevious->setText(PeriodCalc::PreviousCaption(Period));
    FNext->setText(PeriodCalc::NextCaption(Period));
    FCurrent->setText(PeriodCalc::CurrentCaption(Period));
    SetRange(PeriodCalc::Current(Period, ControlToday()));
}

// Changes the dates without refreshing; the callers that answer a user's action call Refresh
// afterwards.
void TControlFrame::SetRange(const TPeriodRange& Range)
{
    FFrom->setDate(Range.From);
    FTo->setDate(Range.To);
}

TPeriodRange TControlFrame::Range() const
{
    // A value control has no date edits and answers a default range.
    if (!FFrom)
        return {};
    return {FFrom->date(), FTo->date()};
}

void TControlFrame::ChoosePeriod(const QString& Period)
{
    if (!FPeriod)
        return;
    FPeriod->setCurrentText(Period);
    SetPeriod(Period);
    Refresh();
}

// Steps from the range now shown, not from today, so repeated clicks keep moving back. Needs a
// date control, as FPeriod is read directly.
void TControlFrame::PreviousPeriod()
{
    SetRange(PeriodCalc::Previous(FPeriod->currentText(), Range()));
    Refresh();
}

void TControlFrame::NextPeriod()
{
    SetRange(PeriodCalc::Next(FPeriod->currentText(), Range()));
    Refresh();
}

// Starts again from today, however far the other two buttons have moved the range.
void TControlFrame::CurrentPeriod()
{
    SetRange(PeriodCalc::Current(FPeriod->currentText(), ControlToday()));
    Refresh();
}

// Matches by caption text; a caption that no button carries leaves none bold, and ChosenValue is
// then empty.
void TControlFrame::ChooseValue(const QString& Caption)
{
    for (QPushButton* button : ValueButtons) {
        QFont font = button->font();
        font.setBold(button->text() == Caption);
        button->setFont(font);
    }
    Refresh();
}

QString TControlFrame::ChosenValue() const
{
    for (QPushButton* button : ValueButtons)
        if (button->font().bold())
            return button->text();
    return {};
}

std::string TControlFrame::Fragment() const
{
    // The presence of the date edits picks the kind of fragment. A chosen "全部" is handed to
    // ValueFragment like any other caption; the empty result is for a control with no bold button.
    if (FFrom)
        return DateFragment(Key, FFrom->date(), FTo->date());
    const QString chosen = ChosenValue();
    return chosen.isEmpty() ? std::string() : ValueFragment(Key, chosen.toStdString());
}

void TControlFrame::Refresh()
{
    if (OnRefresh)
        OnRefresh();
}
