/*
 * Sends simulated keys to a real, active window with two line edits and a string grid, and checks
 * where TKVBDosMove leaves the focus. Each test puts its own mover on the fixture's form, so no
 * setting carries over from one test to the next. The fixture counts the first edit's
 * returnPressed signals, which shows whether the edit itself saw an Enter; the focus alone cannot
 * tell that.
 */
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/controls/widgets/kvbdosmove.h"

#include "tests/support/testapplication.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DosMoveTest : public ::testing::Test {
 protected:
  DosMoveTest() {
    form.resize(400, 300);
    first = new QLineEdit(&form);
    first->setGeometry(10, 10, 100, 24);
    second = new QLineEdit(&form);
    second->setGeometry(10, 40, 100, 24);
    grid = new TKVBStringGrid(&form);
    grid->setGeometry(10, 80, 300, 150);
    while (grid->GridCols().Count() < 3) grid->GridCols().Add();
    grid->SetRowCount(3);
    form.show();
    QApplication::setActiveWindow(&form);
    // Widgets get the keyboard focus only in an active window, so the hasFocus checks would mean
    // nothing before this wait succeeds.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QObject::connect(first, &QLineEdit::returnPressed, [this] { ++returns; });
  }

  QApplication& app = tarvix::test::testApplication();
  QWidget form;
  QLineEdit* first;
  QLineEdit* second;
  TKVBStringGrid* grid;
  int returns = 0;
};

}  // namespace

TEST_F(DosMoveTest, EnterAndTheArrowsMoveTheFocusAndEnterIsSwallowed) {
  TKVBDosMove move(&form);
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(returns, 0) << "the edit left does not see its Enter";
  QTest::keyClick(second, Qt::Key_Up);
  EXPECT_TRUE(first->hasFocus());
  QTest::keyClick(first, Qt::Key_Down);
  EXPECT_TRUE(second->hasFocus());

  second->setFocus();
  QTest::keyClick(second, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(second, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_TRUE(second->hasFocus()) << "modifiers switch it off";

  // With moUpDn alone Enter is left to the edit: the focus stays and the count goes from 0 to 1.
  move.Options = TKVBDosMove::moUpDn;
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(first->hasFocus());
  EXPECT_EQ(returns, 1);
  move.Options = TKVBDosMove::moEnter;
  QTest::keyClick(first, Qt::Key_Down);
  EXPECT_TRUE(first->hasFocus());

  move.Options = TKVBDosMove::moEnter | TKVBDosMove::moUpDn;
  move.EditNoBeep = false;
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(returns, 2) << "without EditNoBeep the edit still gets its Enter";

  move.Active = false;
  QTest::keyClick(second, Qt::Key_Up);
  EXPECT_TRUE(second->hasFocus());
}

TEST_F(DosMoveTest, EnterInAGridMovesToTheNextCell) {
  TKVBDosMove move(&form);
  grid->setFocus();
  grid->FocusCell(1, 1, true);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_TRUE(grid->hasFocus());
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 1);
}

TEST_F(DosMoveTest, ASecondOneOnAFormIsRefused) {
  // Made on the heap so that it can be destroyed in mid-test; the last check needs the same form
  // without a mover.
  auto* move = new TKVBDosMove(&form);
  try {
    TKVBDosMove second(&form);
    FAIL() << "a second one was made";
  } catch (const EDosMoveError& e) {
    EXPECT_STREQ(e.what(), "TKVBDosMove can have only one instance per form");
  }
  delete move;
  EXPECT_NO_THROW(TKVBDosMove again(&form)) << "once it is gone another may come";
}
