/*
 * Drives a grid with simulated clicks, keys and input method events, then checks cell texts,
 * cursor, widths and open editors. Make builds the named columns behind column 0, so the first
 * name is column 1, and row 0 holds the titles. Events go to the viewport while no editor is
 * involved and to the editor or popup widget once one is open. They are handled before the sending
 * call returns, so each check can follow directly. Beeps, error messages and cursor moves are read
 * from records kept by the fixture.
 */
#include "gridtesting.h"

#include "zaru/controls/grid/inplaceedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QMenu>
#include <QToolButton>

#include <stdexcept>

namespace {

// Sends text the way an input method does, as a commit string without key presses, so it takes a
// different path into the editor than QTest::keyClicks. sendEvent delivers it at once, and the
// cell can be read on the next line.
void Commit(QWidget* editor, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(editor, &event);
}

}  // namespace

TEST_F(GridWidgetTest, OneClickEditsAndInputMethodDigitsBecomeAscii) {
  Make({"vName", "fQty"});
  Col("fQty").SetDataTypePro(TKVBDataTypePro::dpDecimal);
  Col("fQty").SetDataWidth(10);
  Col("fQty").SetDataDec(2);
  int editing = 0;
  grid->OnEditing = [&](QObject*) { ++editing; };
  Click(2, 1);
  ASSERT_TRUE(grid->EditorVisible());
  EXPECT_EQ(editing, 1);
  // Full-width digits are stored as ASCII "12", and the ideographic full stop below becomes the
  // decimal point.
  Commit(EditorWidget(), QString::fromUtf8("１２"));
  EXPECT_EQ(grid->Cells(2, 1), "12") << "committed on every change";
  Commit(EditorWidget(), QString::fromUtf8("。"));
  EXPECT_EQ(grid->Cells(2, 1), "12.");
  // The cell holds "12." here. The letter and the second point are each refused with a beep, and
  // only the 5 is added, which gives "12.5" and two beeps.
  QTest::keyClicks(EditorWidget(), "a.5");
  EXPECT_EQ(grid->Cells(2, 1), "12.5");
  EXPECT_EQ(beeps, 2);

  QTest::keyClick(EditorWidget(), Qt::Key_Escape);
  EXPECT_EQ(grid->Cells(2, 1), "") << "Escape returns to the text the editor took";
}

TEST_F(GridWidgetTest, CodeColumnsTypeCapitals) {
  Make({"vCode"});
  Col("vCode").SetDataTypePro(TKVBDataTypePro::dpCode);
  grid->SetCol(1);
  // The keys go to the viewport with no editor opened first, so this also covers typing straight
  // onto a cell. Letters are raised to capitals, the hyphen and digit pass, and # is refused with
  // the one beep.
  QTest::keyClicks(grid->viewport(), "ab-1#");
  EXPECT_EQ(grid->Cells(1, 1), "AB-1");
  EXPECT_EQ(beeps, 1);
}

TEST_F(GridWidgetTest, AutoNextEnterGoesOnAndWrapsToTheNextRow) {
  Make({"A", "B", "C"});
  grid->SetAutoNext(true);
  // With C hidden, B is the last column Enter can reach. From column 2 of row 2 it therefore wraps
  // to column 1 of row 3 instead of stopping on the hidden column 3.
  grid->HideCol("C");
  // Scrolls column A out of view first, so the wrap must also bring the left column back to 1.
  grid->SetLeftCol(2);
  grid->FocusCell(2, 2, true);
  grid->setFocus();
  QTest::keyClick(grid->viewport(), Qt::Key_Return);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(grid->LeftCol(), 1);
  QTest::keyClick(grid->viewport(), Qt::Key_Return);
  EXPECT_EQ(grid->Col(), 2);
}

TEST_F(GridWidgetTest, ListPopupOpensUnselectedAndWritesTheChoice) {
  Make({"vKind", "vNext"});
  Col("vKind").SetPopComboBoxAllowed(true);
  Col("vKind").PopListStrings() << "甲" << "乙";
  grid->SetAutoNext(true);
  // This text is not in the list, so the popup opens with index -1 and does not preselect a choice
  // the cell never had.
  grid->SetCells(1, 1, "丙");
  QWidget* popup = nullptr;
  grid->OnEditorPopup = [&](QObject*, QWidget* editor, int, int) { popup = editor; };
  Click(1, 1);
  ASSERT_EQ(popup, grid->PopComboBox());
  EXPECT_TRUE(grid->PopComboBox()->isVisible());
  EXPECT_EQ(grid->PopComboBox()->currentIndex(), -1);
  grid->PopComboBox()->setCurrentIndex(1);
  QTest::keyClick(grid->PopComboBox(), Qt::Key_Return);
  EXPECT_EQ(grid->Cells(1, 1), "乙");
  EXPECT_FALSE(grid->PopComboBox()->isVisible());
  EXPECT_EQ(grid->Col(), 2) << "Enter moves on as the grid's Enter does";
}

// A handler refusing one choice leaves the list open, and the next choice is written.
TEST_F(GridWidgetTest, ListPopupWritesAgainAfterAHandlerRefusedAChoice) {
  Make({"vKind", "vNext"});
  Col("vKind").SetPopComboBoxAllowed(true);
  Col("vKind").PopListStrings() << "甲" << "乙";
  QStringList written;
  grid->OnSetEditText = [&](QObject*, int, int, const QString& value) {
    // Recorded before the throw, so the refused value counts as an attempt and the final list
    // shows both in order.
    written << value;
    if (value == "乙") throw std::runtime_error("不允许选择乙");
  };
  Click(1, 1);
  ASSERT_TRUE(grid->PopComboBox()->isVisible());
  grid->PopComboBox()->setCurrentIndex(1);
  QTest::keyClick(grid->PopComboBox(), Qt::Key_Return);
  // The exception does not escape the key event. Its text arrives as a message, and the popup
  // stays visible for the second attempt below.
  EXPECT_EQ(messages, std::vector<std::string>{"不允许选择乙"});
  ASSERT_TRUE(grid->PopComboBox()->isVisible()) << "the list stays for another choice";

  grid->PopComboBox()->setCurrentIndex(0);
  QTest::keyClick(grid->PopComboBox(), Qt::Key_Return);
  EXPECT_EQ(written, (QStringList{"乙", "甲"}));
  EXPECT_EQ(grid->Cells(1, 1), "甲");
  EXPECT_FALSE(grid->PopComboBox()->isVisible());
}

TEST_F(GridWidgetTest, DatePopupStartsTodayAndHonoursItsCheckBox) {
  Make({"dDate", "vNext"});
  Col("dDate").SetPopDateAllowed(true);
  Col("dDate").SetCalendarShowCheckBox(true);
  // The cell is empty, so the picker shows its starting date. Enter accepts it unchanged and
  // writes it as year-month-day.
  Click(1, 1);
  ASSERT_TRUE(grid->PopDatePicker()->isVisible());
  EXPECT_EQ(grid->PopDatePicker()->DateEdit()->date(), QDate(2026, 3, 5));
  QTest::keyClick(grid->PopDatePicker()->DateEdit(), Qt::Key_Return);
  EXPECT_EQ(grid->Cells(1, 1), "2026-03-05");

  grid->SetCells(1, 2, "2025-12-31");
  Click(1, 2);
  ASSERT_TRUE(grid->PopDatePicker()->isVisible());
  EXPECT_EQ(grid->PopDatePicker()->DateEdit()->date(), QDate(2025, 12, 31));
  // The cell held a valid date, so the empty result shows that Enter with the box unticked clears
  // the old text rather than leaving it.
  grid->PopDatePicker()->CheckBox()->setChecked(false);
  QTest::keyClick(grid->PopDatePicker()->DateEdit(), Qt::Key_Return);
  EXPECT_EQ(grid->Cells(1, 2), "") << "an unticked box writes no date";
}

TEST_F(GridWidgetTest, CheckBoxAndReadOnlyColumnsOpenNothing) {
  Make({"bFlag", "vName"});
  Col("bFlag").SetCheckBox(true);
  int editing = 0, edited = 0;
  grid->OnEditing = [&](QObject*) { ++editing; };
  grid->OnEdited = [&](QObject*) { ++edited; };
  grid->SetCol(1);
  // Asking for the editor on a check box column does nothing at all: even OnEditing must not fire.
  grid->ShowEditor();
  EXPECT_EQ(editing, 0);
  EXPECT_FALSE(grid->EditorVisible());
  grid->SetRow(2);
  EXPECT_GT(edited, 0) << "a move hides the editor, open or not";
  grid->SetReadOnly(true);
  // Column 2 is a plain text column that one click would otherwise edit, so the read-only setting
  // alone keeps the editor shut.
  Click(2, 1);
  EXPECT_FALSE(grid->EditorVisible());
}

TEST_F(GridWidgetTest, LoadButtonSitsAtTheRightOfTheEditor) {
  Make({"vName"});
  Col("vName").SetLoadButton(true);
  int clicks = 0;
  QString field;
  grid->OnLoadButtonClick = [&](QObject*) {
    ++clicks;
    // The handler changes the cell while its editor is open. The last check expects the editor to
    // show "picked" as well, not the text it took when it opened.
    grid->SetCells(1, 1, "picked");
  };
  grid->OnDBLoadButtonClick = [&](QObject*, const QString& name) { field = name; };
  Click(1, 1);
  const QRect cell = grid->CellRect(1, 1);
  // QRect::right() is the last pixel inside the rectangle, so a button 20 wide starts at right -
  // 19. For a cell covering 10 to 69 the button takes 50 to 69 and the editor keeps the 40 pixels
  // from 10 to 49.
  EXPECT_EQ(grid->LoadButtonControl()->geometry(), QRect(cell.right() - 19, cell.top(), 20, cell.height()));
  EXPECT_EQ(grid->InplaceEditor()->width(), cell.width() - 20);
  // F2 in the editor acts as a click on the button and fires both events, the second with the
  // column's name.
  QTest::keyClick(EditorWidget(), Qt::Key_F2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(field, "vName");
  EXPECT_EQ(grid->InplaceEditor()->Text(), "picked");
}

TEST_F(GridWidgetTest, RightClickShowsTheColumnMenu) {
  Make({"A", "B"});
  QMenu menu;
  bool shown = false;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { shown = true; });
  Col("B").SetPopupMenu(&menu);
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, CellCentre(1, 2));
  // Column A has no menu of its own, so a right click there must not show the one given to B.
  EXPECT_FALSE(shown);
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, CellCentre(2, 2));
  EXPECT_TRUE(shown);
  EXPECT_EQ(menu.property("PopupComponent").value<QObject*>(), grid.get());
  menu.close();
}

TEST_F(GridWidgetTest, DoubleClicksOnSizeLinesAndTitles) {
  Make({"A", "B", "C", "D"});
  grid->SetOptions(grid->Options() | goColSizing);
  grid->SetHeaderHeight(24);
  Render();
  int dblClicks = 0;
  grid->OnDblClick = [&](QObject*) { ++dblClicks; };

  const QRect b = grid->CellRect(2, 0);
  // The size line is the pixel just right of column 2, one past QRect::right().
  const QPoint line(b.right() + 1, 10);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, line);
  EXPECT_EQ(dblClicks, 0) << "a size line never fires the double-click event";
  grid->OnSizeLineDblClick = [&](int col, bool& canLock, Qt::KeyboardModifiers) {
    grid->SetColumnWidth(col, 90);
    canLock = true;
  };
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, line);
  EXPECT_EQ(grid->GetColumnWidth(2), 90);
  // Setting canLock on the line after column 2 locks the columns up to that one.
  EXPECT_EQ(grid->LockedCols(), 2);
  ASSERT_FALSE(cursorMoves.empty());
  // The pointer follows the border to its new place. Column 2 is now 90 wide, so its line lies at
  // left + 90. The old rectangle still serves because only the right edge moved.
  EXPECT_EQ(grid->viewport()->mapFromGlobal(cursorMoves.back()).x(), b.left() + 90);

  int sorted = -1;
  std::vector<int> asked;
  grid->OnHeaderDblClick = [&](int col, bool& canLock, Qt::KeyboardModifiers) {
    asked.push_back(col);
    canLock = true;
  };
  grid->TitleSortHook = [&](int col) { sorted = col; };
  Render();
  // With Ctrl held, a double-click on a title goes to the sort hook and skips OnHeaderDblClick.
  // Without it, the header event runs and canLock makes the column fixed.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->CellRect(3, 0).center());
  EXPECT_EQ(sorted, 3);
  EXPECT_TRUE(asked.empty());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 0).center());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(grid->GridCols()[grid->FixedCols() - 1]->ColName(), "C") << "the column became fixed";
  EXPECT_EQ(dblClicks, 0);

  grid->OnHeaderDblClick = nullptr;
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(1, 2));
  EXPECT_EQ(dblClicks, 1);
}

TEST_F(GridWidgetTest, UnfixingMovesColumnZeroBehindTheLockedBlock) {
  Make({"A", "B", "C", "D"});
  grid->SetOptions(grid->Options());
  grid->LockCols(1);
  grid->OnHeaderDblClick = [](int, bool& canLock, Qt::KeyboardModifiers) { canLock = true; };
  Render();
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(12, 8));
  // Column 0 gives up its fixed place and moves behind the locked A, so A is now at index 0 and A0
  // at index 1.
  EXPECT_EQ(grid->GridCols()[1]->ColName(), "A0");
  EXPECT_EQ(grid->FixedCols(), 0);
}

TEST_F(GridWidgetTest, DraggingABorderResizesAndATitleMovesTheColumnWithItsTexts) {
  Make({"A", "B", "C"});
  grid->SetOptions(grid->Options() | goColSizing | goColMoving);
  grid->SetCells(1, 1, "a1");
  Render();
  const QRect a = grid->CellRect(1, 0);
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(a.right() + 1, 8));
  // The drag covers 30 pixels, from right + 1 to right + 31, and takes the column from 60 to 90.
  QTest::mouseMove(grid->viewport(), QPoint(a.right() + 31, 8));
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(a.right() + 31, 8));
  EXPECT_EQ(grid->GetColumnWidth(1), 90);

  // The rectangles are asked for again because the resize above has shifted the titles.
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
  const QPoint target = grid->CellRect(3, 0).center();
  QTest::mouseMove(grid->viewport(), target);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, target);
  EXPECT_EQ(grid->ColByName("A"), 3);
  EXPECT_EQ(grid->Cells(3, 1), "a1");
  EXPECT_EQ(grid->GetColumnWidth(3), 90);
}

TEST_F(GridWidgetTest, TabAndMoveErrorsReachTheUser) {
  Make({"A", "B", "C"}, 4);
  grid->SetOptions(grid->Options() | goTabs);
  grid->HideCol("C");
  grid->FocusCell(2, 1, true);
  // C is hidden, so Tab from column 2 wraps to the first column of the next row.
  QTest::keyClick(grid->viewport(), Qt::Key_Tab);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_THROW(grid->SetRow(-1), EGridIndexError);
  // A negative row throws, but a column past the end is brought back to the last one. That column
  // is hidden here, so the cursor does not move.
  grid->SetCol(grid->ColCount() + 3);
  EXPECT_EQ(grid->Col(), 1) << "the last column is hidden: the cursor stays";
}
