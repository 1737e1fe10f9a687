/*
 * Drives a live grid with mouse and key events and checks the outcome in three places: the
 * dataset's state and values, the grid's own position and selection, and the rendered pixels. Each
 * test builds its data and grid through the fixture, changes columns or options, and then acts as
 * a user would. The number of visible rows depends on the window, so tests about scrolling read
 * BufferCount and express their expectations through it.
 */
#include "dbgridtesting.h"

#include "zaru/controls/colortext.h"
#include "zaru/controls/dbgrid/cellrules.h"
#include "zaru/controls/dbgrid/dbgridinplaceedit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

#include <set>

namespace {

using tarvix::dataset::DataSetState;

}  // namespace

TEST_F(DBGridTest, TheGridScrollsWithTheDataset) {
  MakeData(100);
  MakeGrid();
  const int buffer = grid->DataLink().BufferCount();
  // The arithmetic below supposes a page of several records, so a smaller one stops the test here.
  ASSERT_GT(buffer, 5);
  EXPECT_EQ(grid->RowCount(), buffer + 1) << "only the rows in sight";
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(Key(), 2);
  EXPECT_EQ(grid->Row(), 2);
  QTest::keyClick(grid, Qt::Key_PageDown);
  // A page is one full buffer: from record 2 the cursor lands on 2 + buffer.
  EXPECT_EQ(Key(), 2 + buffer);
  EXPECT_EQ(grid->Row(), buffer) << "the current record stays at the bottom";
  // The bar counts records from 0, so its value is the record number less one. The same rule makes
  // setValue(49) below go to record 50 and record 80 show as 79.
  EXPECT_EQ(grid->verticalScrollBar()->value(), 1 + buffer);
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Key(), 100);
  // FirstRow also counts from 0: with a buffer of 10, records 91 to 100 are in sight and FirstRow
  // is 90.
  EXPECT_EQ(grid->DataLink().FirstRow(), 100 - buffer);
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Key(), 1);
  grid->verticalScrollBar()->setValue(49);
  EXPECT_EQ(Key(), 50);
  ds->setRecNo(80);
  EXPECT_EQ(grid->verticalScrollBar()->value(), 79);
  EXPECT_EQ(grid->Row(), grid->DataLink().ActiveRecord() + 1);
  // An angle of -120 is one wheel notch towards the user, which moves the current record by one
  // rather than by a page.
  QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &wheel);
  EXPECT_EQ(Key(), 81);
  Click(GridCol("vCity"), 2);
  EXPECT_EQ(grid->Col(), GridCol("vCity"));
  // Grid row 1 holds record FirstRow + 1, so row 2 holds FirstRow + 2.
  EXPECT_EQ(Key(), grid->DataLink().FirstRow() + 2);
}

// Records that all fit leave nothing to scroll: no bar, whichever record is current; one record
// more than fits brings it back, standing for the current record.
TEST_F(DBGridTest, TheVerticalBarShowsOnlyWhenRecordsAreOutOfSight) {
  MakeData(3);
  MakeGrid();
  const int buffer = grid->DataLink().BufferCount();
  ASSERT_GT(buffer, 3);
  // The first and the last record are both tried, since the bar must not depend on the position.
  for (int recNo : {1, 3}) {
    ds->setRecNo(recNo);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible()) << "record " << recNo;
  }
  // Fills up to buffer + 1 records, exactly one too many. The fields left out of appendRecord do
  // not matter here.
  for (int i = 4; i <= buffer + 1; ++i)
    ds->appendRecord({i, "客户" + std::to_string(i)});
  ds->setRecNo(2);
  EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
  // With buffer + 1 records counted from 0, the maximum is buffer, and record 2 stands at 1.
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), buffer);
  EXPECT_EQ(grid->verticalScrollBar()->value(), 1);
}

TEST_F(DBGridTest, TypedTextReachesTheFieldAndPostsOnTheNextRecord) {
  MakeData(5);
  MakeGrid();
  Click(GridCol("vCity"), 1);
  QTest::keyClicks(grid, "Tianjin");
  EXPECT_EQ(ds->state(), DataSetState::Edit);
  // Typing opens the cell editor, which may take the focus, so the key goes to whichever widget
  // has it. Moving down leaves the record and thereby posts the edit.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  ds->first();
  EXPECT_EQ(Text("vCity"), "Tianjin");

  // The refused text keeps the dataset on record 2, and Escape then drops the edit, so the amount
  // is again 100.0 * 2.
  Click(GridCol("nAmount"), 2);
  QTest::keyClicks(grid, "abc");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_FALSE(messages.empty()) << "a text that is no number is refused";
  EXPECT_EQ(Key(), 2) << "and the record stays";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(ds->state(), DataSetState::Browse);
  EXPECT_EQ(ds->fieldByName("nAmount").asFloat(), 200.0);
}

TEST_F(DBGridTest, InsertAndDeleteAskFirst) {
  MakeData(5);
  MakeGrid();
  ds->setRecNo(3);
  QTest::keyClick(grid, Qt::Key_Insert);
  EXPECT_EQ(ds->state(), DataSetState::Insert);
  // One title row, five records and the inserted one.
  EXPECT_EQ(grid->RowCount(), 7);
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_EQ(ds->state(), DataSetState::Browse);

  answer = mrCancel;
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  // One message in all: neither inserting nor cancelling the untouched record asked anything.
  EXPECT_EQ(messages, std::vector<std::string>{"删除记录吗？"});
  EXPECT_EQ(ds->recordCount(), 5);
  answer = mrOk;
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 4);

  grid->SetDBOptions(grid->DBOptions() | dgMultiSelect);
  Click(GridCol("vName"), 1);
  // The plain click selects row 1 and the Ctrl click adds row 2. With several records selected,
  // the question changes and one answer deletes them all, taking 4 records to 2.
  Click(GridCol("vName"), 2, Qt::ControlModifier);
  messages.clear();
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(messages, std::vector<std::string>{"删除所选的全部记录吗？"});
  EXPECT_EQ(ds->recordCount(), 2);

  // In a read-only grid both keys must leave the dataset alone. The answer is still mrOk, so a
  // deletion that got as far as the question would go through and show in the count.
  grid->SetReadOnly(true);
  QTest::keyClick(grid, Qt::Key_Insert);
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ds->recordCount(), 2);
  EXPECT_EQ(ds->state(), DataSetState::Browse);

  // Down past the last record appends; leaving the untouched record drops it again.
  grid->SetReadOnly(false);
  ds->last();
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(ds->state(), DataSetState::Insert);
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(ds->recordCount(), 2);
}

TEST_F(DBGridTest, CheckBoxesToggleWithSpaceAndClick) {
  MakeData(5);
  MakeGrid();
  TColumn& vip = Column("vVip");
  vip.CheckBox = true;
  vip.ValueTrue = "1";
  vip.ValueFalse = "0";
  // The column's fields are plain assignments, so the grid is told to lay itself out again
  // afterwards.
  grid->LayoutChanged();
  Click(GridCol("vVip"), 1);
  EXPECT_FALSE(grid->EditorVisible()) << "no editor on a check box";
  // The first click only made the cell current: record 1 still held "0", which is why Space yields
  // "1". The next click finds the cell current already and toggles it back.
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(Text("vVip"), "1");
  Click(GridCol("vVip"), 1);
  EXPECT_EQ(Text("vVip"), "0") << "a click on the current cell toggles";

  grid->SetReadOnly(true);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(Text("vVip"), "0");
  grid->SetReadOnly(false);
  // Taking dgEditing away must block toggling just as SetReadOnly did, for Space and for a click
  // on the current cell.
  grid->SetDBOptions(grid->DBOptions() & ~dgEditing);
  QTest::keyClick(grid, Qt::Key_Space);
  Click(GridCol("vVip"), 1);
  EXPECT_EQ(Text("vVip"), "0");

  // Record 3 holds "1": its box is ticked (black pixels inside it), record 1's is not.
  ds->cancel();
  const QImage image = Render();
  // Samples the 8 by 8 pixels that start 5 in from the cell's top left corner and counts those
  // with a grey value below 60. More than 3 such pixels count as a tick, so a few stray dark ones
  // do not.
  auto ticked = [&](int row) {
    const QRect cell = grid->CellRect(GridCol("vVip"), row);
    int dark = 0;
    for (int x = cell.left() + 5; x < cell.left() + 13; ++x)
      for (int y = cell.top() + 5; y < cell.top() + 13; ++y) dark += qGray(image.pixel(x, y)) < 60;
    return dark > 3;
  };
  EXPECT_TRUE(ticked(3));
  EXPECT_FALSE(ticked(1));
}

// Tab in the last column goes on to the next record, except when the current record sits in one of
// the last two buffer rows; there it returns to the first column of the same record. With a buffer
// of 8, ActiveRecord 7 and 6 stay and 5 moves on.
TEST_F(DBGridTest, TabStaysOnTheLastTwoRecordsOfTheBuffer) {
  MakeData(50);
  MakeGrid();
  const int buffer = grid->DataLink().BufferCount();
  // One step fewer than the buffer puts the cursor on the bottom row without scrolling.
  for (int i = 1; i < buffer; ++i) QTest::keyClick(grid, Qt::Key_Down);
  ASSERT_EQ(grid->DataLink().ActiveRecord(), buffer - 1);
  const int last = grid->ColCount() - 1;
  const int first = grid->FixedCols();
  for (int back = 0; back < 2; ++back) {
    const int key = Key();
    grid->SetCol(last);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(Key(), key) << "record " << grid->DataLink().ActiveRecord();
    EXPECT_EQ(grid->Col(), first);
    // Goes up to the other row that must hold; after the second round the cursor is on the third
    // row from the bottom, where Tab moves on.
    QTest::keyClick(grid, Qt::Key_Up);
  }
  const int key = Key();
  grid->SetCol(last);
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(Key(), key + 1);
  EXPECT_EQ(grid->Col(), first);
  // Shift+Tab undoes the step: from the first column it goes to the last column of the record
  // before.
  QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Key(), key);
  EXPECT_EQ(grid->Col(), last);
}

// The form written follows the field's size: dDue holds 8 characters and gets "20240105", dVisit
// holds 10 and gets "2024-01-05". The column's PopDate keeps the picked date with dashes in either
// case.
TEST_F(DBGridTest, DatePopupWritesTheFieldsOwnForm) {
  MakeData(3);
  MakeGrid();
  Column("dDue").PopDateAllowed = true;
  Column("dVisit").PopDateAllowed = true;
  grid->LayoutChanged();
  // Opens the popup on the field's cell, sets the date and the tick, and confirms with Return,
  // which must also close it. An unticked box means no date.
  auto pick = [&](const char* field, const QDate& date, bool ticked) {
    grid->SetCol(GridCol(field));
    grid->ShowEditor();
    TPopDatePicker* picker = grid->PopDatePicker();
    EXPECT_TRUE(picker->isVisible());
    picker->DateEdit()->setDate(date);
    picker->CheckBox()->setChecked(ticked);
    QTest::keyClick(picker->DateEdit(), Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible());
  };
  pick("dDue", QDate(2024, 1, 5), true);
  EXPECT_EQ(Text("dDue"), "20240105");
  EXPECT_EQ(Column("dDue").PopDate, "2024-01-05");
  pick("dVisit", QDate(2024, 1, 5), true);
  EXPECT_EQ(Text("dVisit"), "2024-01-05");
  // Posted so that the reopened popup has a stored value to read back.
  ds->post();

  // Opening reads the field back; unticked closing clears it, and leaves an empty field alone.
  grid->SetCol(GridCol("dDue"));
  grid->ShowEditor();
  EXPECT_EQ(grid->PopDatePicker()->DateEdit()->date(), QDate(2024, 1, 5));
  EXPECT_TRUE(grid->PopDatePicker()->CheckBox()->isChecked());
  QTest::keyClick(grid->PopDatePicker()->DateEdit(), Qt::Key_Escape);
  grid->PopExit(grid->PopDatePicker());
  pick("dDue", QDate(2024, 1, 5), false);
  EXPECT_EQ(Text("dDue"), "");
  ds->post();
  // Record 2 has never had a due date, so confirming an unticked popup has nothing to write and
  // must not put the dataset into Edit.
  ds->next();
  pick("dDue", QDate(2024, 1, 5), false);
  EXPECT_EQ(ds->state(), DataSetState::Browse) << "nothing to clear";
  grid->SetCol(GridCol("dDue"));
  grid->ShowEditor();
  EXPECT_FALSE(grid->PopDatePicker()->CheckBox()->isChecked());
  // An empty field leaves the box unticked but still offers the date this column picked last.
  EXPECT_EQ(grid->PopDatePicker()->DateEdit()->date(), QDate(2024, 1, 5)) << "the date picked last";
}

TEST_F(DBGridTest, ListPopupWritesTheValueOfTheChosenEntry) {
  MakeData(3);
  MakeGrid();
  TColumn& level = Column("vLevel");
  level.PopComboBoxAllowed = true;
  // Strings and values are matched by position: the user sees 重要 at index 1 and the field receives
  // "B". Record 1 starts with "A", so the popup opens on index 0.
  level.PopListStrings = {"普通", "重要"};
  level.PopListValues = {"A", "B"};
  grid->LayoutChanged();
  grid->SetCol(GridCol("vLevel"));
  grid->ShowEditor();
  QComboBox* list = grid->PopComboBox();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->currentIndex(), 0) << "the entry whose value the field holds";
  list->setCurrentIndex(1);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(Text("vLevel"), "B");
}

TEST_F(DBGridTest, ShiftAndCtrlSelectRecordsAfterScrolling) {
  MakeData(100);
  MakeGrid();
  grid->SetDBOptions(grid->DBOptions() | dgMultiSelect);
  // The plain click sets the anchor. Two pages down it is out of sight, so the Shift click must
  // select by record, not by visible row.
  Click(GridCol("vName"), 3);
  const int anchor = Key();
  QTest::keyClick(grid, Qt::Key_PageDown);
  QTest::keyClick(grid, Qt::Key_PageDown);
  Click(GridCol("vName"), 2, Qt::ShiftModifier);
  const int clicked = Key();
  ASSERT_GT(clicked, anchor + 10);
  // Both ends belong to the range: from record 3 to record 23 would be 21 records.
  EXPECT_EQ(grid->SelectedRows().Count(), clicked - anchor + 1);
  std::vector<int> keys;
  // Reading the selected records moves the dataset's cursor, so the place is kept and restored
  // before the clicks that follow.
  const auto here = ds->bookmark();
  for (int i = 0; i < grid->SelectedRows().Count(); ++i) {
    ds->gotoBookmark(grid->SelectedRows().Items(i));
    keys.push_back(Key());
  }
  ds->gotoBookmark(here);
  // The selection is listed in record order, from the anchor to the clicked record.
  EXPECT_EQ(keys.front(), anchor);
  EXPECT_EQ(keys.back(), clicked);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  // A record outside the range adds one to it, and a second Ctrl click on the same record takes it
  // off. Scrolling to the end left the selection intact.
  Click(GridCol("vName"), 4, Qt::ControlModifier);
  EXPECT_EQ(grid->SelectedRows().Count(), clicked - anchor + 2);
  Click(GridCol("vName"), 4, Qt::ControlModifier);
  EXPECT_EQ(grid->SelectedRows().Count(), clicked - anchor + 1);
  // A click without a modifier drops the whole selection and keeps just the clicked record.
  Click(GridCol("vName"), 1);
  EXPECT_EQ(grid->SelectedRows().Count(), 1);
  EXPECT_TRUE(grid->SelectedRows().CurrentRowSelected());
}

// Each row is drawn from its own record: only the rows of the selection get the highlight colour
// and the indicator's dot, whichever record is current.
TEST_F(DBGridTest, OnlyTheSelectedRowsAreDrawnSelected) {
  struct TClick {
    int Row;
    Qt::KeyboardModifiers Mods;
  };
  struct TCase {
    const char* Name;
    std::vector<TClick> Clicks;
    std::set<int> Selected;
  };
  const Qt::KeyboardModifiers plain{}, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  // Each case lists the clicks and the rows that must end up selected. In the sixth, Ctrl on row 4
  // becomes the new anchor while row 2 stays selected, so Shift on row 6 adds 4 to 6 and the
  // result is 2, 4, 5, 6.
  const std::vector<TCase> cases = {
      {"a plain click", {{3, plain}}, {3}},
      {"Shift down from the anchor", {{2, plain}, {5, shift}}, {2, 3, 4, 5}},
      {"Shift up from the anchor", {{5, plain}, {2, shift}}, {2, 3, 4, 5}},
      {"Ctrl adds rows", {{2, plain}, {4, ctrl}, {6, ctrl}}, {2, 4, 6}},
      {"Ctrl takes a row off", {{2, plain}, {4, ctrl}, {2, ctrl}}, {4}},
      {"Shift runs from the row Ctrl clicked", {{2, plain}, {4, ctrl}, {6, shift}}, {2, 4, 5, 6}},
      {"a plain click starts again", {{2, plain}, {5, shift}, {6, plain}}, {6}},
  };
  MakeData(20);
  MakeGrid();
  grid->SetDBOptions(grid->DBOptions() | dgMultiSelect);
  grid->HighLightColor = clBlue;
  const int rows = std::min(grid->DataLink().RecordCount(), 8);
  // The clicks reach row 6, so at least one row below it is there to prove that unselected rows
  // stay plain.
  ASSERT_GE(rows, 7);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ds->first();
    // The grid is shared by the cases, so the previous selection must go first.
    grid->SelectedRows().Clear();
    for (const TClick& click : c.Clicks) Click(GridCol("vName"), click.Row, click.Mods);
    EXPECT_EQ(grid->SelectedRows().Count(), int(c.Selected.size()));
    const int current = c.Clicks.back().Row;
    const QImage image = Render();
    for (int row = 1; row <= rows; ++row) {
      const bool selected = c.Selected.count(row) > 0;
      // vCity is never the current cell, so only the selection can highlight it.
      const QRect cell = grid->CellRect(GridCol("vCity"), row);
      // The pixel near the bottom right corner is taken as background, away from the start of the
      // text.
      EXPECT_EQ(QColor(image.pixel(cell.right() - 1, cell.bottom() - 1)) == ToQColor(clBlue), selected) << "row " << row;
      // The current row is held to its cell colour alone; its indicator is not compared with the
      // dot.
      if (row == current) continue;
      const QPoint dot = grid->CellRect(0, row).center();
      EXPECT_EQ(QColor(image.pixel(dot)) == QColor(Qt::black), selected) << "indicator of row " << row;
    }
  }
}

namespace {

// Counts the paint events of the widget it is installed on. Returning false lets each event go on
// to the widget, so painting happens as usual.
class TPaintCount : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

}  // namespace

// A paint changes nothing that needs another: a flat grid (as the list windows and centres show
// theirs) asked for a new paint from each paint, so a shown list kept a core busy while it was open.
TEST_F(DBGridTest, PaintingAsksForNoFurtherPaint) {
  MakeData(5);
  // Several rounds, because handling one event can post another; a paint that asked for the next
  // one would show up here.
  const auto runEvents = [] {
    for (int round = 0; round < 4; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  };
  // Each look gets a new grid, since MakeGrid replaces the form and the one before it.
  for (const bool ctl3D : {true, false}) {
    SCOPED_TRACE(ctl3D ? "raised" : "flat");
    MakeGrid();
    grid->SetCtl3D(ctl3D);
    TPaintCount count;
    grid->viewport()->installEventFilter(&count);
    runEvents();
    // Showing the window and changing the look cause paints of their own. Once those have settled,
    // counting starts at 0, the direct repaint makes it 1, and a paint requested from within it
    // would make it 2.
    count.Paints = 0;
    grid->viewport()->repaint();
    ASSERT_EQ(count.Paints, 1);
    runEvents();
    EXPECT_EQ(count.Paints, 1);
    grid->viewport()->removeEventFilter(&count);
  }
}

TEST_F(DBGridTest, BordersSizeAndFitColumns) {
  MakeData(20);
  MakeGrid();
  grid->SetHeaderHeight(30);
  const int col = GridCol("vName");
  Render();
  // QRect::right() is the last pixel inside the cell, so one more is the border to the next
  // column. A y of 10 lies within the 30-pixel titles, where the border can be dragged.
  const int edge = grid->CellRect(col, 1).right() + 1;
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(edge, 10));
  // Built by hand so that the move reports the left button as held, which is what makes it a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(edge + 37, 10), grid->viewport()->mapToGlobal(QPointF(edge + 37, 10)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grid->viewport(), &move);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(edge + 37, 10));
  EXPECT_EQ(Column("vName").Width(), grid->ColWidths(col));
  EXPECT_TRUE(Column("vName").WidthAssigned());
  const int dragged = Column("vName").Width();
  EXPECT_GT(dragged, 64);
  grid->LayoutChanged();
  EXPECT_EQ(Column("vName").Width(), dragged) << "a layout keeps the width";

  // Widths of 10 are too small for these contents, so fitting must widen each column.
  for (int i = 0; i < grid->Columns().Count(); ++i) grid->Columns()[i]->SetWidth(10);
  Render();
  const int border = grid->CellRect(GridCol("vCity"), 1).right() + 1;
  // Ctrl with a double click on one border fits every column: the border is vCity's, yet vName and
  // the others are checked as well.
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(border, 10));
  const QFontMetrics metrics(Column("vName").Font);
  int widest = metrics.horizontalAdvance("vName");
  for (int i = 1; i <= 20; ++i) widest = std::max(widest, metrics.horizontalAdvance(QString("客户%1").arg(i)));
  // The widest of the caption and the 20 names, measured in the column's own font, plus a margin
  // of 5.
  EXPECT_EQ(Column("vName").Width(), widest + 5);
  EXPECT_GT(Column("vAddress").Width(), Column("vCity").Width());
  for (int i = 0; i < grid->Columns().Count(); ++i) EXPECT_GT(grid->Columns()[i]->Width(), 10);
}

TEST_F(DBGridTest, TitleClicksSortAndTellTheForm) {
  MakeData(5);
  // Set before MakeGrid, so the captions are there when the grid loads.
  dictionary = {{"nAmount", "金额"}};
  MakeGrid(coTitleSort | coAutoFormat);
  grid->SetHeaderHeight(30);
  QStringList clicked;
  grid->OnTitleClick = [&](TColumn* c) { clicked << c->FieldName(); };
  int scrolled = 0;
  ds->afterScroll = [&](tarvix::dataset::ClientDataSet&) { ++scrolled; };
  Render();
  // The x comes from a record cell of the column and y 10 falls in the title above it.
  const QPoint title(grid->CellRect(GridCol("nAmount"), 1).center().x(), 10);
  // The first click sorts descending, giving ↓ and an index named IXD plus the field; the second
  // sorts ascending, giving ↑ and IXA.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(Column("nAmount").Title().Caption(), "↓金额") << "the mark stays through the layout that follows";
  EXPECT_EQ(ds->indexName(), "IXDnAmount");
  EXPECT_EQ(Key(), 1) << "the current record stays";
  EXPECT_GE(scrolled, 1);
  ds->first();
  // Descending by amount, the first record is now number 5 with 500.0.
  EXPECT_EQ(Key(), 5);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(Column("nAmount").Title().Caption(), "↑金额");
  EXPECT_EQ(ds->indexName(), "IXAnAmount");
  EXPECT_EQ(clicked, (QStringList{"nAmount", "nAmount"}));

  // Without coTitleSort the click leaves the index alone but is still reported to the form, which
  // makes three.
  grid->SetControlOptions(0);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(ds->indexName(), "IXAnAmount");
  EXPECT_EQ(clicked.size(), 3);

  // The menu rows work on the current column.
  grid->SetCol(GridCol("vName"));
  grid->DESC_Sort();
  EXPECT_EQ(ds->indexName(), "IXDvName");
  EXPECT_EQ(Column("vName").Title().Caption(), "↓vName");
  // Sorting by another column takes the mark off the previous one.
  EXPECT_EQ(Column("nAmount").Title().Caption(), "金额");
  grid->Cancel_Sort();
  EXPECT_EQ(ds->indexName(), "");
  EXPECT_EQ(Column("vName").Title().Caption(), "vName");
}

TEST_F(DBGridTest, CellsShowTheirTextsAndColours) {
  MakeData(5);
  MakeGrid();
  // The handler reads the record being drawn through the link, so it colours record 3 although
  // record 1 is current.
  grid->OnDrawCellColor = [](const TGridDataLink& link, TColor& color) {
    if (link.dataSet()->fieldByName("vVip").asString() == "1") color = clRed;
  };
  Column("vCity").ColColor = clYellow;
  grid->setFocus();
  const QImage image = Render();
  auto background = [&](const char* field, int row) {
    const QRect cell = grid->CellRect(GridCol(field), row);
    return QColor(image.pixel(cell.right() - 1, cell.bottom() - 1));
  };
  EXPECT_EQ(background("vName", 2), QColor(0xC0, 0xC0, 0xC0)) << "BKColor";
  EXPECT_EQ(background("vCity", 2), QColor(Qt::yellow)) << "the column's own colour";
  EXPECT_EQ(background("vName", 3), QColor(Qt::red)) << "the form's colour of record 3";
  // The form's colour wins over the column's own: vCity is yellow in row 2 but red in row 3.
  EXPECT_EQ(background("vCity", 3), QColor(Qt::red));

  ds->setRecNo(2);
  grid->SetCol(GridCol("vPassword"));
  grid->CopyToClipBoard();
  // The stored value is "pw"; the copy has eight asterisks, so it gives away neither the text nor
  // its length.
  EXPECT_EQ(QApplication::clipboard()->text(), "********");
  grid->SetCol(GridCol("vName"));
  grid->CopyToClipBoard();
  EXPECT_EQ(QApplication::clipboard()->text(), "客户2");
}

TEST_F(DBGridTest, TwoLevelTitlesShareAGroupBand) {
  MakeData(2);
  MakeGrid();
  // The part before the dot is the group. Neighbouring columns with the same group share one band
  // above their own titles.
  Column("vName").Title().SetCaption("客户.名称");
  Column("vCity").Title().SetCaption("客户.城市");
  grid->SetHeaderHeight(40);
  auto groupHeight = [&] {
    for (const THeaderButton& b : grid->TitleLayout().Buttons)
      if (b.Kind == THeaderButtonKind::Group) return b.Rect.height();
    return -1;
  };
  // Equal levels split the 40 pixels into 20 and 20. With DblEqual off the band gets a third, and
  // 40 / 3 is 13 in whole pixels.
  EXPECT_EQ(groupHeight(), 20);
  grid->SetDblEqual(false);
  EXPECT_EQ(groupHeight(), 13);
  // Kept in a local so that the iterator found below has a layout to point into.
  const THeaderLayout layout = grid->TitleLayout();
  const auto group = std::find_if(layout.Buttons.begin(), layout.Buttons.end(),
                                  [](const THeaderButton& b) { return b.Kind == THeaderButtonKind::Group; });
  EXPECT_EQ(group->Lines, QStringList{"客户"});
  EXPECT_EQ(group->Rect.left(), Column("vName").DrawLeft);
  EXPECT_EQ(Column("iNo").DrawLeft, 12) << "right of the indicator";
}

TEST_F(DBGridTest, MovingTheCellAsksTheFormAndPosts) {
  MakeData(5);
  MakeGrid();
  std::vector<std::string> asked;
  bool allow = true;
  // The handler gets the column and the permission by reference, so it can send the move elsewhere
  // or refuse it.
  grid->OnSelectCell = [&](QObject*, const QString& last, const QString& text, int, int, int& col, int&, bool& can) {
    asked.push_back(last.toStdString() + ">" + text.toStdString());
    can = allow;
    if (col == GridCol("vLevel")) col = GridCol("vCity");  // the form may redirect
  };
  Click(GridCol("vName"), 1);
  Click(GridCol("vCity"), 1);
  // On the first move nothing had been selected before and the cell being left was iNo with "1",
  // hence ">1". On the second, both texts are that of vName in record 1.
  EXPECT_EQ(asked, (std::vector<std::string>{">1", "客户1>客户1"})) << "the text selected last, then the current one";
  grid->SetCol(GridCol("vLevel"));
  EXPECT_EQ(grid->Col(), GridCol("vCity"));
  allow = false;
  grid->SetCol(GridCol("iNo"));
  EXPECT_EQ(grid->Col(), GridCol("vCity"));
  allow = true;

  ds->edit();
  ds->fieldByName("vCity").setAsString("厦门");
  // Moving to another cell is enough to post the record modified just above.
  grid->SetCol(GridCol("nAmount"));
  EXPECT_EQ(ds->state(), tarvix::dataset::DataSetState::Browse) << "a modified record is posted";
  EXPECT_EQ(Text("vCity"), "厦门");
  Column("vLevel").SetWidth(0);
  asked.clear();
  grid->SetCol(GridCol("vLevel"));
  EXPECT_NE(grid->Col(), GridCol("vLevel")) << "a column of width 0 cannot be selected";
}

TEST_F(DBGridTest, ColumnsMoveWithTheirWidthsAndHiddenOnesStayAtTheEnd) {
  MakeData(2);
  MakeGrid();
  Column("vName").SetWidth(123);
  // A width of -1 hides the column; it keeps its place as the last one.
  Column("vAddress").SetWidth(-1);
  QStringList moved;
  grid->OnColumnMoved = [&](QObject*, int from, int to) { moved << QString("%1>%2").arg(from).arg(to); };
  const int from = GridCol("vName");
  grid->MoveColumn(from, GridCol("vCity"));
  EXPECT_EQ(GridCol("vName"), from + 1);
  EXPECT_EQ(grid->ColWidths(from + 1), 123);
  EXPECT_EQ(Column("vName").Width(), 123);
  // Ten columns and the indicator make ColCount 11. The hidden vAddress holds 10, so iNo stops at
  // 9.
  grid->MoveColumn(GridCol("iNo"), grid->ColCount() - 1);
  EXPECT_EQ(GridCol("iNo"), grid->ColCount() - 2) << "not behind the hidden column";
  grid->MoveColumn(GridCol("vCity"), 0);
  EXPECT_EQ(GridCol("vCity"), 1) << "nothing moves onto the indicator";
  // Three calls but two reports: by the last one vCity had already slid to column 1, so sending it
  // to the front moved nothing.
  EXPECT_EQ(moved.size(), 2);
}

TEST_F(DBGridTest, ValueRowsMakeConditionsAndAnUntouchedNewRecordGoesOnLeaving) {
  MakeData(6);
  MakeGrid();
  grid->SetCol(GridCol("vCity"));
  QStringList values;
  grid->GetSearchItems(values);
  // Each city is listed once, in the order the records bring it: record 1 holds 上海, record 4 is
  // the first with 北京, and records 5 and 6 repeat earlier ones.
  EXPECT_EQ(values, (QStringList{"上海", "广州", "深圳", "北京"}));
  QMenu menu, item;
  grid->SetMenus(&menu, &item);
  ASSERT_EQ(item.actions().size(), 4);
  EXPECT_EQ(item.actions()[0]->data().toInt(), 999);
  item.actions()[1]->trigger();
  ASSERT_EQ(grid->Filters().size(), 1u);
  EXPECT_EQ(grid->Filters()[0]->ToString(), "FieldName=vCity,EqualValue=广州");
  EXPECT_EQ(grid->Filters()[0]->FilterType, TFilterType::ftFilterText);
  grid->SetCol(GridCol("nAmount"));
  grid->MenuSearchItemClick("200");
  EXPECT_EQ(grid->Filters()[1]->FilterType, TFilterType::ftFilterNumber);
  ds->onFilterRecord = [this](tarvix::dataset::ClientDataSet& d, bool& accept) { grid->FilterRecord(d, accept); };
  ds->setFiltered(true);
  // Conditions on different fields must all hold. Records 2 and 6 are both in 广州, but only record
  // 2 has the amount 200.
  EXPECT_EQ(ds->recordCount(), 1);
  grid->ClearAllFilters();
  EXPECT_TRUE(grid->Filters().empty());

  // Filtering goes off before the insert, so the final count covers all six records.
  ds->setFiltered(false);
  QTest::keyClick(grid, Qt::Key_Insert);
  // A local with the form as parent: it is destroyed at the end of the test, before TearDown
  // deletes the form, and so is not deleted twice.
  QLineEdit elsewhere(form.get());
  elsewhere.show();
  elsewhere.setFocus();
  EXPECT_EQ(ds->state(), tarvix::dataset::DataSetState::Browse) << "cancelled on exit";
  EXPECT_EQ(ds->recordCount(), 6);
}

TEST_F(DBGridTest, PickListsAndEllipsisButtonsInTheEditor) {
  MakeData(3);
  MakeGrid();
  Column("vCity").PickList = {"杭州", "苏州"};
  Column("vName").ButtonStyle = TColumnButtonStyle::cbsEllipsis;
  int ellipsis = 0;
  grid->OnEditButtonClick = [&](QObject*) { ++ellipsis; };
  Click(GridCol("vCity"), 1);
  // The first click makes the cell current; after the second the editor must be open.
  Click(GridCol("vCity"), 1);
  auto* editor = qobject_cast<TKVBDBGridInplaceEdit*>(grid->InplaceEditor());
  ASSERT_TRUE(editor && grid->EditorVisible());
  EXPECT_EQ(editor->EditStyle(), TEditStyle::esPickList);
  editor->Button()->click();
  ASSERT_TRUE(editor->PickListBox()->isVisible());
  // Emits the list's own signal in place of a mouse pick. The text reaches the field once the
  // editor is hidden.
  emit editor->PickListBox()->Chosen("苏州");
  EXPECT_FALSE(editor->PickListBox()->isVisible());
  grid->HideEditor();
  EXPECT_EQ(Text("vCity"), "苏州");

  grid->SetCol(GridCol("vName"));
  grid->ShowEditor();
  // The same editor object serves both columns and takes its style from the one it is opened on.
  // With an ellipsis, its button calls the form's handler.
  EXPECT_EQ(editor->EditStyle(), TEditStyle::esEllipsis);
  editor->Button()->click();
  EXPECT_EQ(ellipsis, 1);
}
