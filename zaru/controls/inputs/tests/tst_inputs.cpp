// The input controls' own behaviour; how they bind to records is the panel binding's test.

#include "zaru/controls/controlhooks.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Makes the process's one QApplication on the first call and hands back the same one after that.
// Tests call it before they build a widget, since Qt needs the application object to exist first.
// It is never deleted, so nothing depends on the order in which statics are destroyed.
QApplication& app()
{
    // QApplication keeps a reference to argc and the argv pointer for its whole life, so these are
    // static rather than locals of the first call.
    static int argc = 1;
    static char name[] = "tst_inputs";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// Typing and cutting or pasting can each be refused; the button still works.
TEST(Inputs, ButtonEditRefusesWhatItIsTold)
{
    app();
    QApplication::clipboard()->setText("粘贴");
    const struct {
        bool keys, cutPaste;
        const char* afterTyping;
        const char* afterPaste;
    } cases[] = {
        {true, true, "原x", "原x粘贴"},
        {false, true, "原", "原粘贴"},
        {true, false, "原x", "原x"},
        {false, false, "原", "原"},
    };
    // Typing and pasting are judged apart. With keys refused and pasting allowed, X leaves "原" and
    // Ctrl+V still makes "原粘贴"; with the two flags the other way round the result is "原x" after
    // both steps.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys) + std::to_string(c.cutPaste));
        TButtonEdit edit;
        edit.AllowKeys = c.keys;
        edit.AllowCutPaste = c.cutPaste;
        // Text set by code does not pass the key filter, so every case starts from "原" with the
        // cursor behind it.
        edit.setText("原");
        QTest::keyClick(&edit, Qt::Key_X);
        EXPECT_EQ(edit.text(), c.afterTyping);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), c.afterPaste);
        // Copying works whatever is refused.
        QApplication::clipboard()->clear();
        // The clipboard was emptied just before, so the text found there afterwards can come only
        // from this copy. Copying takes the selection, hence select-all first.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), c.afterPaste);
        // The copy has replaced the clipboard's text, and the next case pastes again.
        QApplication::clipboard()->setText("粘贴");
        int pressed = 0;
        edit.OnButtonClick = [&](TButtonEdit*) { ++pressed; };
        edit.Button()->click();
        EXPECT_EQ(pressed, 1);
    }
}

TEST(Inputs, NumbersAndDates)
{
    app();
    TNumberEdit number;
    // The characters arrive one by one, and the validator drops "a" and "b" without losing what is
    // there: "1", "12", "12.", "12.5".
    QTest::keyClicks(&number, "1a2.5b");
    EXPECT_EQ(number.text(), "12.5");
    EXPECT_DOUBLE_EQ(number.Value(), 12.5);
    number.clear();
    EXPECT_EQ(number.Value(), 0);

    TCheckDatePicker picker;
    EXPECT_TRUE(picker.Checked()); // no check box: a date is always given
    // Turning the check box on leaves a new picker unticked, so the same picker goes from "has a
    // date" to "has none" and its editor is disabled until it is ticked.
    picker.SetShowCheckbox(true);
    EXPECT_FALSE(picker.Checked());
    EXPECT_FALSE(picker.Editor()->isEnabled());
    picker.SetChecked(true);
    EXPECT_TRUE(picker.Editor()->isEnabled());
    picker.SetDateTime(tarvix::text::encodeDateTime({2026, 3, 5, 9, 30, 0, 0}));
    EXPECT_DOUBLE_EQ(picker.DateTime(), tarvix::text::encodeDateTime({2026, 3, 5, 9, 30, 0, 0}));

    TDateTextEdit date;
    EXPECT_TRUE(date.IsEmpty());
    date.SetDate(tarvix::text::encodeDate(2026, 3, 5));
    EXPECT_EQ(date.text(), "2026-03-05");
}

// The calendar of a date box opens on the month it shows, or on today's when it shows none or a
// text that is no date; a day picked there replaces the text.
TEST(Inputs, DateBoxCalendarOpensOnItsDateOrToday)
{
    app();
    // Fixes today, so the cases without a usable date expect December 2026 on whatever day the
    // test runs.
    SetTodayHook([] { return QDate(2026, 12, 14); });
    TDateTextEdit date;
    date.show();
    const struct {
        const char* text;
        QDate shown;
    } cases[] = {{"", QDate(2026, 12, 14)}, {"2026-02-30", QDate(2026, 12, 14)}, {"2025-3-9", QDate(2025, 3, 9)}};
    // "2026-02-30" has the right form but names no real day, so it falls back to today; "2025-3-9"
    // is read although its month and day are not padded.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        date.setText(c.text);
        QDate selected;
        std::pair<int, int> month;
        // Queued before the click because click() does not come back until the calendar is closed.
        // The timer fires inside that wait, notes what the calendar shows and closes it, so the
        // results are ready on the line after the click.
        QTimer::singleShot(0, [&] {
            auto* calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
            selected = calendar->selectedDate();
            month = {calendar->yearShown(), calendar->monthShown()};
            QApplication::activePopupWidget()->close();
        });
        date.Button()->click();
        EXPECT_EQ(selected, c.shown);
        EXPECT_EQ(month, std::make_pair(c.shown.year(), c.shown.month()));
        // Closing without a pick must leave the text alone, even one that is no date.
        EXPECT_EQ(date.text(), c.text);
    }
    QTimer::singleShot(0, [] {
        auto* calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
        // Sends the calendar's own signal in place of a mouse click on a day. Nothing here closes
        // the popup, so the pick itself has to end the wait.
        emit calendar->clicked(QDate(2026, 12, 24));
    });
    date.Button()->click();
    EXPECT_EQ(date.text(), "2026-12-24");
    // Takes the fixed day away again, so later tests in this process do not inherit it.
    SetTodayHook({});
}

TEST(Inputs, TreeComboBoxPicksNodes)
{
    app();
    TTreeComboBox box;
    auto* beijing = new QTreeWidgetItem(box.Tree(), QStringList {"01|北京"});
    auto* haidian = new QTreeWidgetItem(beijing, QStringList {"0101|海淀"});
    EXPECT_TRUE(box.SelectNode("0101|海淀"));
    EXPECT_EQ(box.Text(), "0101|海淀");
    EXPECT_EQ(box.Selected(), haidian);
    // A search that fails also drops the node picked before, so text and selection go empty
    // together.
    EXPECT_FALSE(box.SelectNode("02|上海"));
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.Selected(), nullptr);

    box.show();
    box.DropDown();
    ASSERT_TRUE(box.DroppedDown());
    box.Tree()->expandAll();
    // The rectangle is in viewport coordinates and needs a laid-out tree, which is why the popup
    // is opened first and the click is sent to the viewport.
    const QRect cell = box.Tree()->visualItemRect(beijing);
    QTest::mouseClick(box.Tree()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(box.Text(), "01|北京");
    EXPECT_FALSE(box.DroppedDown());
}

} // namespace
