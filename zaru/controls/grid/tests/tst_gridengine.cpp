/*
 * Drives column order, widths, scrolling and the current cell on a TGridEngine without a widget.
 * Hidden columns have width -1 and normally gather at the end of the order, and locked columns
 * form a block that scrolling shifts through the order. Indices therefore change with many calls,
 * so the tests compare the list of names and look widths up by name. Build, or an equal setup,
 * must come before the calls under test.
 */
#include "zaru/controls/grid/gridengine.h"

#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A grid of named columns: A0 (fixed), then the given names, each 50 wide.
class GridEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvix::test::testApplication(); }
  void Build(const QStringList& names, int rows = 6) {
    while (grid.GridCols().Count() < names.size() + 1) grid.GridCols().Add();
    for (int i = 0; i < names.size(); ++i) {
      grid.GridCols()[i + 1]->SetColName(names[i]);
      grid.SetColumnWidth(i + 1, 50);
    }
    grid.SetColumnWidth(0, 20);
    grid.SetRowCount(rows);
    // A client width of 1000 holds all the columns, so nothing scrolls unless a test sets a
    // smaller size.
    grid.SetClientSize(1000, 400);
  }
  QStringList Names() const {
    QStringList n;
    for (int i = 0; i < grid.GridCols().Count(); ++i) n << grid.GridCols()[i]->ColName();
    return n;
  }
  int W(const char* name) const { return grid.GetColumnWidth(grid.ColByName(name)); }
  TGridEngine grid;
};

}  // namespace

TEST_F(GridEngineTest, ColByNameIgnoresCase) {
  Build({"iNo", "vUnit"});
  EXPECT_EQ(grid.ColByName("vunit"), 2);
  EXPECT_EQ(grid.ColByName(""), -1);
  EXPECT_EQ(grid.ColByName("none"), -1);
}

TEST_F(GridEngineTest, AddColPlacesTheColumnAndKeepsWidths) {
  Build({"A", "B", "C"});
  grid.SetColumnWidth(1, 77);
  grid.AddCol("Price", 2);
  EXPECT_EQ(Names(), QStringList({"A0", "A", "Price", "B", "C"}));
  EXPECT_EQ(grid.GridCols()[2]->Caption(), "Price");
  EXPECT_EQ(grid.GetColumnWidth(1), 77);

  grid.HideCol("B");
  grid.HideCol("C");
  ASSERT_EQ(Names(), QStringList({"A0", "A", "Price", "B", "C"}));
  // Position 4 lies among the hidden B and C at 3 and 4. The new column goes to 3, directly behind
  // Price.
  grid.AddCol("Qty", 4);
  EXPECT_EQ(Names(), QStringList({"A0", "A", "Price", "Qty", "B", "C"})) << "never among the hidden columns";
}

TEST_F(GridEngineTest, HideAndShowRoundTrip) {
  Build({"A", "B", "C", "D"});
  grid.SetColumnWidth(2, 70);
  grid.HideCol("B");
  EXPECT_EQ(Names(), QStringList({"A0", "A", "C", "D", "B"}));
  EXPECT_EQ(W("B"), -1);
  // Hiding twice must not store -1 as the width to restore: ShowCol still brings back 70 below.
  grid.HideCol("B");
  EXPECT_EQ(W("B"), -1);
  grid.ShowCol("B");
  EXPECT_EQ(W("B"), 70);
  EXPECT_EQ(Names(), QStringList({"A0", "A", "C", "D", "B"})) << "already behind the last visible column";

  // Each hidden column goes to the very end: A C D B becomes A D B C, then A B C D, then A C D B
  // again.
  grid.HideCol("C");
  grid.HideCol("D");
  grid.HideCol("B");
  EXPECT_EQ(Names(), QStringList({"A0", "A", "C", "D", "B"}));
  // B comes from behind the hidden C and D to the place before them, since visible columns stay
  // together.
  grid.ShowCol("B");
  EXPECT_EQ(Names(), QStringList({"A0", "A", "B", "C", "D"})) << "a shown column joins the visible ones";
  EXPECT_EQ(W("B"), 70);
}

TEST_F(GridEngineTest, HidingAdjustsFixedAndLockedColumns) {
  Build({"A", "B", "C", "D"});
  // A0 goes to the end like any hidden column. The count stays 1, so it now covers A.
  grid.HideCol("A0");
  EXPECT_EQ(grid.FixedCols(), 1) << "a hidden fixed column is no longer fixed: the next one is";
  EXPECT_EQ(Names().first(), "A");
  EXPECT_EQ(Names().last(), "A0");

  TGridEngine locked;
  locked.SetClientSize(1000, 300);
  while (locked.GridCols().Count() < 6) locked.GridCols().Add();
  // The block is A1 to A3, with A4 and A5 behind it. While one of those two is visible the block
  // keeps its size; once both are hidden it gives up a column so that something can still scroll.
  locked.LockCols(3);
  ASSERT_EQ(locked.LockedCols(), 3);
  locked.HideCol("A4");
  EXPECT_EQ(locked.LockedCols(), 3);
  locked.HideCol("A5");
  EXPECT_EQ(locked.LockedCols(), 2) << "nothing visible follows the block: with two or more locked it shrinks";
}

TEST_F(GridEngineTest, MoveColumnRefusals) {
  Build({"A", "B", "C", "D", "E"});
  grid.MoveColumn(0, 0);
  grid.HideCol("E");
  // E is hidden at index 5, so A goes to 4 and not to 5.
  grid.MoveColumn(1, 5);
  EXPECT_EQ(Names(), QStringList({"A0", "B", "C", "D", "A", "E"})) << "a visible column stops before the hidden";
  grid.LockCols(2);
  // The locked block is B and C at 1 and 2. The first call would take B out and the second would
  // bring A in; both are ignored without an error.
  grid.MoveColumn(1, 4);
  grid.MoveColumn(4, 2);
  EXPECT_EQ(Names(), QStringList({"A0", "B", "C", "D", "A", "E"})) << "nothing moves in or out of the locked block";
  // Both positions lie outside the block, so this move is carried out.
  grid.MoveColumn(4, 3);
  EXPECT_EQ(Names(), QStringList({"A0", "B", "C", "A", "D", "E"}));
  // An index beyond the columns raises an error, unlike the refused moves above.
  EXPECT_THROW(grid.MoveColumn(1, 9), EGridIndexError);
}

TEST_F(GridEngineTest, DeleteColKeepsNamesAndWidthsTogether) {
  Build({"A", "B", "C"});
  grid.SetColumnWidth(1, 11);
  grid.SetColumnWidth(2, 22);
  grid.SetColumnWidth(3, 33);
  // B and C move down one index, and their widths 22 and 33 must move with them.
  grid.DeleteCol("A");
  EXPECT_EQ(Names(), QStringList({"A0", "B", "C"}));
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(W("B"), 22);
  EXPECT_EQ(W("C"), 33);
  grid.DeleteCol("missing");
  EXPECT_EQ(grid.ColCount(), 3);
}

TEST_F(GridEngineTest, PaintKeepsOneFixedColumnAndTheHeaderHeight) {
  Build({"A", "B", "C", "D"});
  grid.SetFixedCols(3);
  EXPECT_EQ(grid.FixedCols(), 3);
  // At least one column must stay scrollable, so a count equal to ColCount is ignored and 3
  // remains. SetFixedRows raises an error in the same situation.
  grid.SetFixedCols(grid.ColCount());
  EXPECT_EQ(grid.FixedCols(), 3);
  grid.SetHeaderHeight(40);
  // Preparing a paint brings the three fixed columns back to one and sets the view to start at
  // column 1.
  grid.PrepareForPaint();
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_EQ(grid.LeftCol(), 1);
  EXPECT_EQ(grid.RowHeight(0), 40);
}

TEST_F(GridEngineTest, TailBandTakesTheBottomOfTheClientArea) {
  Build({"A"}, 30);
  grid.SetClientSize(300, 200);
  grid.SetGridTail(true);
  grid.SetGridTailHeight(20);
  EXPECT_EQ(grid.RowsAreaHeight(), 180);
  int c = -1, r = -1;
  for (int row = grid.TopRow(); row < grid.RowCount(); ++row) {
    const QRect rect = grid.CellRect(1, row);
    if (!rect.isEmpty()) {
      EXPECT_LT(rect.top(), 180);
    }
  }
  // The client area is 200 high and the band 20, so rows end at 180. A point at y = 185 hits the
  // band and gives row -1.
  EXPECT_FALSE(grid.MouseToCell(30, 185, c, r));
  EXPECT_EQ(r, -1);
  EXPECT_TRUE(grid.MouseToCell(30, 175, c, r));
  // VisibleRowCount counts only rows that end above the band. The loop before accepts a partly
  // covered row, as long as it starts above 180.
  EXPECT_LE(grid.RowY(grid.TopRow() + grid.VisibleRowCount() - 1) + 22, 180);
}

TEST_F(GridEngineTest, PassReadonlyWalks) {
  struct Case {
    const char* what;
    int fromCol, fromRow, toCol, toRow;
    int col, row;
  };
  // A0 | A | R1 (read-only) | R2 (read-only) | B | Z (read-only) | W (read-only, then width 0) | X
  Build({"A", "R1", "R2", "B", "Z", "W", "X"});
  for (const char* ro : {"R1", "R2", "Z", "W"}) grid.GridCols()[grid.ColByName(ro)]->SetReadOnly(true);
  // X has width 0 and can be edited, but it is no place for the current cell, so a walk to the
  // right finds nothing behind Z and W.
  grid.SetColumnWidth(grid.ColByName("X"), 0);
  const Case cases[] = {
      {"right over a run of read-only columns", 1, 1, 2, 1, 4, 1},
      {"right into a run that ends before a zero width column", 4, 1, 5, 1, 4, 1},
      {"left stops at column 1", 4, 1, 3, 1, 1, 1},
      {"another row keeps the column", 1, 1, 3, 3, 1, 3},
  };
  for (const auto& c : cases) {
    // The first call sets the starting cell and the second makes the move under test. From 1 to 2
    // the walk goes right over R1 and R2 and ends on 4; from 4 to 5 it finds no cell and stays on
    // 4.
    grid.MoveCurrent(c.fromCol, c.fromRow, true, true);
    grid.MoveCurrent(c.toCol, c.toRow, true, true);
    EXPECT_EQ(grid.Col(), c.col) << c.what;
    EXPECT_EQ(grid.Row(), c.row) << c.what;
  }
  // With A read-only too, no column left of B can be edited. The walk from 4 still ends on 1 and
  // does not enter the fixed column.
  grid.GridCols()[1]->SetReadOnly(true);
  grid.MoveCurrent(4, 1, true, true);
  grid.MoveCurrent(3, 1, true, true);
  EXPECT_EQ(grid.Col(), 1) << "not past the first scrollable column even when it is read-only";
}

TEST_F(GridEngineTest, RangeOfTheCurrentCell) {
  Build({"A", "B"});
  // Positions that are too large are cut to the last cell: column 6 becomes 2 and row 99 becomes
  // 5. Negative ones raise an error.
  grid.MoveCurrent(grid.ColCount() + 3, 2, true, true);
  EXPECT_EQ(grid.Col(), grid.ColCount() - 1);
  grid.MoveCurrent(1, 99, true, true);
  EXPECT_EQ(grid.Row(), grid.RowCount() - 1);
  EXPECT_THROW(grid.MoveCurrent(1, -1, true, true), EGridIndexError);
  EXPECT_THROW(grid.SetFixedRows(-1), EGridIndexError);
  EXPECT_THROW(grid.SetFixedRows(grid.RowCount()), EGridError);
}

TEST_F(GridEngineTest, TabSkipsTrailingHiddenColumnsAndWraps) {
  Build({"A", "B", "C", "D"}, 5);
  grid.HideCol("C");
  grid.HideCol("D");
  int col = 0, row = 0;
  // B is the last visible column, so Tab goes from (2, 3) to column 1 of row 4, not to the hidden
  // C.
  grid.MoveCurrent(2, 3, true, true);
  grid.TabTarget(col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 4);
  grid.MoveCurrent(2, 4, true, true);
  grid.TabTarget(col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1) << "after the last row, the first data row";
  grid.MoveCurrent(1, 2, true, true);
  grid.BackTabTarget(col, row);
  EXPECT_EQ(col, 2) << "back over the hidden columns to the last visible one";
  EXPECT_EQ(row, 1);
}

TEST_F(GridEngineTest, AutoNextGoesToTheFirstScrollableColumnOfTheNextRow) {
  Build({"A", "B", "C"}, 4);
  grid.HideCol("C");
  grid.MoveCurrent(2, 2, true, true);
  int col = 0, row = 0;
  ASSERT_TRUE(grid.AutoNextTarget(col, row));
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 3);
  // Row 3 is the last one. Unlike Tab, this does not wrap to the top, and the false result tells
  // the caller to stay.
  grid.MoveCurrent(2, 3, true, true);
  EXPECT_FALSE(grid.AutoNextTarget(col, row));
}

TEST_F(GridEngineTest, LockedBlockStaysWhileTheViewScrolls) {
  Build({"L1", "L2", "C", "D", "E", "F", "G"});
  // The columns need 20 + 7 * 50 = 370 pixels, so 200 leaves room to scroll.
  grid.SetClientSize(200, 300);
  grid.LockCols(2);
  // Scrolling right by one moves C in front of the block, so LeftCol remains the index of L1. On
  // screen L1 stays at 21, behind the fixed column and its line.
  grid.SetLeftCol(grid.LeftCol() + 1);
  EXPECT_EQ(Names(), QStringList({"A0", "C", "L1", "L2", "D", "E", "F", "G"}));
  EXPECT_EQ(grid.LeftCol(), 2);
  EXPECT_EQ(grid.ColumnX(grid.ColByName("L1")), 21);
  EXPECT_EQ(grid.ColumnX(grid.ColByName("C")), -1) << "the column that was first after them is out of view";
  grid.SetLeftCol(grid.LeftCol() - 1);
  EXPECT_EQ(Names(), QStringList({"A0", "L1", "L2", "C", "D", "E", "F", "G"}));
}

TEST_F(GridEngineTest, LeftFromTheBlockRevealsTheColumnBeforeIt) {
  Build({"L1", "C", "D", "E", "F", "G"});
  grid.SetClientSize(200, 300);
  grid.LockCols(1);
  // C and D are scrolled past, which puts L1 at index 3 and E at 4.
  grid.SetLeftCol(3);
  ASSERT_EQ(Names(), QStringList({"A0", "C", "D", "L1", "E", "F", "G"}));
  grid.MoveCurrent(4, 1, true, true);
  // The mark must come before the move. Going from E to index 3 would land on L1; instead the view
  // scrolls back by one, D takes index 3 behind the block and becomes current.
  grid.MarkLeftKey();
  grid.MoveCurrent(3, 1, true, true);
  EXPECT_EQ(Names(), QStringList({"A0", "C", "L1", "D", "E", "F", "G"}));
  EXPECT_EQ(grid.GridCols()[grid.Col()]->ColName(), "D");
}

TEST_F(GridEngineTest, LockAndFixByName) {
  Build({"A", "B", "C", "D"});
  grid.LockCol("C");
  EXPECT_EQ(Names(), QStringList({"A0", "C", "A", "B", "D"}));
  EXPECT_EQ(grid.LockedCols(), 1);
  // Unlocking leaves C where locking put it, which is why it still stands before A below.
  grid.UnLockCol("C");
  EXPECT_EQ(grid.LockedCols(), 0);
  grid.FixCol("D");
  EXPECT_EQ(Names(), QStringList({"A0", "D", "C", "A", "B"}));
  EXPECT_EQ(grid.FixedCols(), 2);
  grid.PrepareForPaint();
  EXPECT_EQ(grid.FixedCols(), 1) << "the order stays, the fixed state lasts until the next paint";
  EXPECT_EQ(grid.LeftCol(), 1);
}

namespace {

// One case of the test below: Run works on a fresh engine with the columns A0 and A to G, and the
// order, widths and fixed count are compared afterwards.
struct TColumnSequence {
  const char* Name;
  std::function<void(TGridEngine&)> Run;
  QStringList Order;
  std::map<QString, int> Widths;  // the columns whose width is not their own 10 × position
  int FixedCols;
};

}  // namespace

// Sequences that once moved a column before the first or onto the fixed column, or left hidden
// columns fixed: each ends with every column in one piece and one fixed column.
TEST_F(GridEngineTest, ColumnSequencesKeepEveryColumnWhole) {
  const std::vector<TColumnSequence> cases = {
      {"a hidden column moved in front, then locked, bounds no later move",
       [](TGridEngine& g) {
         g.HideCol("C");
         g.MoveColumn(7, 1);
         g.HideCol("D");
         g.LockCol("C");
         // C is locked at 1 and cannot leave. The next call takes A from 2 towards 7, but D is
         // hidden there, so A stops at 6.
         g.MoveColumn(1, 5);
         g.MoveColumn(2, 7);
       },
       {"A0", "C", "B", "E", "F", "G", "A", "D"},
       {{"C", -1}, {"D", -1}},
       1},
      {"a hidden first scrollable column: a move right stops at the last shown column",
       [](TGridEngine& g) {
         g.SetColumnWidth(1, 0);
         // B is sent to the end and back, so the order finishes as it began, with the zero width A
         // still at 1.
         g.MoveColumn(2, 7);
         g.MoveColumn(7, 2);
       },
       {"A0", "A", "B", "C", "D", "E", "F", "G"},
       {{"A", 0}},
       1},
      {"without a fixed column a hidden first column moves nothing before it",
       [](TGridEngine& g) {
         g.SetFixedCols(0);
         g.SetColumnWidth(0, 0);
         g.MoveColumn(1, 3);
         g.HideCol("G");
         // C stands at 2 after the first move and G is hidden at 7, so C stops at 6.
         g.MoveColumn(2, 7);
       },
       {"A0", "B", "A", "D", "E", "F", "C", "G"},
       {{"A0", 0}, {"G", -1}},
       0},
      {"a hidden column is not fixed",
       [](TGridEngine& g) {
         g.HideCol("B");
         g.FixCol("B");
       },
       {"A0", "A", "C", "D", "E", "F", "G", "B"},
       {{"B", -1}},
       1},
      {"hiding every scrollable column keeps the fixed one, which stays before the hidden",
       [](TGridEngine& g) {
         for (const char* name : {"A", "B", "C", "D", "E", "F", "G"}) g.HideCol(name);
         // With nothing visible left to scroll, A0 may not move behind the hidden columns.
         g.MoveColumn(0, 7);
       },
       {"A0", "A", "B", "C", "D", "E", "F", "G"},
       {{"A", -1}, {"B", -1}, {"C", -1}, {"D", -1}, {"E", -1}, {"F", -1}, {"G", -1}},
       1},
  };
  for (const TColumnSequence& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridEngine g;
    g.SetClientSize(1000, 400);
    while (g.GridCols().Count() < 8) g.GridCols().Add();
    const QStringList names = {"A0", "A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < names.size(); ++i) {
      g.GridCols()[i]->SetColName(names[i]);
      g.SetColumnWidth(i, 10 * (i + 1));
    }
    c.Run(g);
    QStringList order;
    for (int i = 0; i < g.GridCols().Count(); ++i) {
      const QString name = g.GridCols()[i]->ColName();
      order << name;
      const auto own = c.Widths.find(name);
      // The expected width comes from the column's first position, not from its current one: E
      // started at index 5 and must be 60 wide wherever it ends.
      EXPECT_EQ(g.GetColumnWidth(i), own != c.Widths.end() ? own->second : 10 * (int(names.indexOf(name)) + 1))
          << name.toStdString();
    }
    EXPECT_EQ(order, c.Order);
    EXPECT_EQ(g.FixedCols(), c.FixedCols);
  }
}
