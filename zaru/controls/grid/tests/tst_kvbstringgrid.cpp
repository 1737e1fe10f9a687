/*
 * Covers the grid's data side: typed cell access by column name, adding and deleting rows, row
 * colours, column operations, and saving and loading text files. Most tests call the grid's
 * methods directly and read the cells back, and only the colour test renders an image. File tests
 * work in a scratch folder and compare raw bytes, so separators and encoding count. The last test
 * exercises the fixed-size file buffer alone.
 */
#include "gridtesting.h"

#include "zaru/controls/grid/gridtextfile.h"
#include "zaru/controls/grid/inplaceedit.h"

#include "tests/support/scratchfolder.h"

#include <fstream>
#include <iterator>
#include <map>
#include <random>

namespace {

// Opens the file in binary mode so that line ends and encoded bytes arrive unchanged. A file that
// cannot be opened yields an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST_F(GridWidgetTest, TypedAccessByColumnName) {
  Make({"iNo", "vUnit", "fQty", "iOrder"}, 6, false);
  Col("fQty").SetDataTypePro(TKVBDataTypePro::dpDecimal);
  Col("fQty").SetDataWidth(10);
  Col("fQty").SetDataDec(2);
  Col("iOrder").SetDataTypePro(TKVBDataTypePro::dpOrderNo);

  // Valid data rows run from 1 to RowCount - 1. The title row, the row past the end and an empty
  // name are refused with false, while the name "vunit" still finds vUnit whatever its case.
  EXPECT_FALSE(grid->SetCellValS(grid->RowCount(), "vUnit", "x"));
  EXPECT_FALSE(grid->SetCellValS(0, "vUnit", "x"));
  EXPECT_FALSE(grid->SetCellValS(1, "", "x"));
  EXPECT_TRUE(grid->SetCellValS(1, "vunit", "箱"));
  EXPECT_EQ(grid->Cells(2, 1), "箱");

  EXPECT_TRUE(grid->SetCellValI(1, "iNo", 7));
  // An integer is padded on the left to six characters.
  EXPECT_EQ(grid->Cells(1, 1), "     7");
  int i = 0;
  EXPECT_TRUE(grid->GetCellValI(1, "iNo", i));
  EXPECT_EQ(i, 7);
  grid->SetCells(4, 5, "junk");
  // An order number column answers with the row number and ignores the cell's text, so "junk" in
  // row 5 reads as 5.
  EXPECT_TRUE(grid->GetCellValI(5, "iOrder", i));
  EXPECT_EQ(i, 5);

  EXPECT_TRUE(grid->SetCellValF(2, "fQty", 12.5));
  // The column's width of 10 with 2 decimals gives five spaces and "12.50".
  EXPECT_EQ(grid->Cells(3, 2), "     12.50");
  // Reading that fraction as an integer throws instead of rounding it.
  EXPECT_THROW(grid->GetCellValI(2, "fQty", i), EGridConvertError);
  double f = -1;
  // An empty cell or one that is not a number still counts as read and gives 0, which replaces the
  // -1 set above. False is kept for a column that does not exist.
  EXPECT_TRUE(grid->GetCellValF(3, "fQty", f));
  EXPECT_EQ(f, 0);
  grid->SetCells(1, 3, "abc");
  EXPECT_TRUE(grid->GetCellValF(3, "iNo", f));
  EXPECT_EQ(f, 0);
  // The space between the digits is dropped before the conversion, so this reads as 1234.5.
  grid->SetCells(1, 3, "1 234.50");
  EXPECT_TRUE(grid->GetCellValF(3, "iNo", f));
  EXPECT_EQ(f, 1234.5);
  EXPECT_FALSE(grid->GetCellValF(3, "none", f));
}

TEST_F(GridWidgetTest, DeleteRowMovesTheCursorAndKeepsTheOnlyRow) {
  Make({"A", "B"}, 5, false);
  for (int r = 1; r < 5; ++r) grid->SetCells(1, r, QString::number(r));
  grid->SetRow(2);
  EXPECT_TRUE(grid->DeleteRow(2));
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Cells(1, 2), "3") << "the row that followed takes the deleted row's number";
  grid->SetRow(3);
  EXPECT_TRUE(grid->DeleteRow(3));
  EXPECT_EQ(grid->Row(), 2) << "deleting the last row puts the cursor before it";
  EXPECT_FALSE(grid->DeleteRow(0));
  EXPECT_FALSE(grid->DeleteRow(grid->RowCount()));

  bool allow = false;
  // The handler has the last word: with false the row and its text stay as they were.
  grid->OnRowDeleting = [&](int, bool& can) { can = allow; };
  EXPECT_FALSE(grid->DeleteRow(1));
  EXPECT_EQ(grid->Cells(1, 1), "1");
  allow = true;
  EXPECT_TRUE(grid->DeleteRow(1));
  ASSERT_EQ(grid->RowCount(), 2);
  // The call answers false but still empties the row. Its text was "3", moved up by the deletion
  // before, and the row count stays at 2.
  EXPECT_FALSE(grid->DeleteRow(1)) << "the only data row stays";
  EXPECT_EQ(grid->Cells(1, 1), "");
  EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(GridWidgetTest, AddRowAsksAndClearsOldStorage) {
  Make({"A", "B"}, 4, false);
  grid->SetCells(1, 3, "old");
  grid->SetRowCount(3);
  EXPECT_EQ(grid->Cells(1, 3), "old") << "storage beyond the row count stays";
  int asked = -1;
  grid->OnRowAdding = [&](int row, bool&) { asked = row; };
  // Row 0 means append. The new row 3 takes over storage that still holds "old", so AddRow has to
  // blank it before the row is shown.
  EXPECT_TRUE(grid->AddRow(0));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->Cells(1, 3), "");
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(grid->RowHeights(3), 24);

  grid->SetCells(1, 1, "first");
  // A data row number inserts at that place: "first" moves down to row 2, and the cursor goes to
  // the new empty row 1.
  EXPECT_TRUE(grid->AddRow(1));
  EXPECT_EQ(grid->Cells(1, 2), "first");
  EXPECT_EQ(grid->Cells(1, 1), "");
  EXPECT_EQ(grid->Row(), 1);
  grid->OnRowAdding = [](int, bool& can) { can = false; };
  EXPECT_FALSE(grid->AddRow(grid->RowCount()));
  EXPECT_EQ(grid->RowCount(), 5);
}

TEST_F(GridWidgetTest, RowColoursPaintTheRows) {
  Make({"A", "TColor"}, 5);
  grid->RefreshColor();
  EXPECT_EQ(grid->Cells(2, 1), "$00F0F0F0");
  EXPECT_EQ(grid->Cells(2, 2), "$00DFFFBF");
  EXPECT_EQ(grid->Cells(2, 3), "$00F0F0F0");
  grid->SetCells(2, 4, "notacolour");
  grid->SetColor(clYellow);
  // Moves the cursor to column 2, so the cells probed in column 1 are not the current cell.
  grid->SetCol(2);
  const QImage image = Render();
  auto probe = [&](int row) { return image.pixelColor(grid->CellRect(1, row).topLeft() + QPoint(3, 3)); };
  EXPECT_EQ(probe(1), QColor(240, 240, 240));
  // The colour text is ordered blue, green, red: $00DFFFBF has blue DF, green FF and red BF, which
  // is QColor(191, 255, 223).
  EXPECT_EQ(probe(2), QColor(191, 255, 223));
  // Text that is not a colour falls back to the grid's own colour, yellow.
  EXPECT_EQ(probe(4), QColor(255, 255, 0));
}

TEST_F(GridWidgetTest, HideEnglishColKeepsChineseCaptions) {
  Make({"FunctionName", "FuncShortName", "CanRun", "Empty"}, 3, false);
  Col("FuncShortName").SetCaption("功能模块");
  Col("CanRun").SetCaption("基本授权");
  Col("Empty").SetCaption("");
  // The caption decides, not the name: the two columns with Chinese captions stay although their
  // names are English. An empty caption is hidden too, as a negative width, but column 0 is kept.
  grid->HideEnglishCol();
  EXPECT_GT(grid->GetColumnWidth(grid->ColByName("FuncShortName")), 0);
  EXPECT_GT(grid->GetColumnWidth(grid->ColByName("CanRun")), 0);
  EXPECT_LT(grid->GetColumnWidth(grid->ColByName("FunctionName")), 0);
  EXPECT_LT(grid->GetColumnWidth(grid->ColByName("Empty")), 0);
  EXPECT_GT(grid->GetColumnWidth(0), 0);
}

TEST_F(GridWidgetTest, DeleteColKeepsTextsWithTheirColumns) {
  Make({"A", "B", "C"}, 3, false);
  for (int c = 1; c <= 3; ++c) grid->SetCells(c, 1, QStringLiteral("t%1").arg(c));
  grid->DeleteCol("A");
  // Columns are looked up by name because the deletion shifts their indexes.
  EXPECT_EQ(grid->Cells(grid->ColByName("B"), 1), "t2");
  EXPECT_EQ(grid->Cells(grid->ColByName("C"), 1), "t3");
  grid->AddCol("D", 3);
  EXPECT_EQ(grid->Cells(grid->ColByName("D"), 1), "") << "a new column shows nothing of the deleted one";
}

// A few thousand column operations drawn at random, as a user's clicks, drags and scrolls would
// mix them: after each one every column still has its own cells, width and title.
TEST_F(GridWidgetTest, RandomColumnOperationsKeepEveryColumnWhole) {
  const QStringList names = {"A", "B", "C", "D", "E", "F", "G", "H"};
  Make(names, 4, false);
  TKVBStringGrid& g = *grid;
  // The nine widths add up to 432 while the client is only 260 wide, so the columns do not fit and
  // scrolling really takes place.
  g.Engine().SetClientSize(260, 200);
  // The test's own model of a column: its present width, negative while hidden, and in Pushed the
  // width to restore when it is shown again.
  struct TExpected {
    int Width;
    int Pushed;
  };
  std::map<QString, TExpected> expected;
  QStringList all = QStringList{"A0"} + names;
  for (int c = 0; c < all.size(); ++c) {
    // Title, width and cell texts are made from the same name and number, so anything that ends up
    // with the wrong column shows as a mismatch.
    g.GridCols()[c]->SetCaption(all[c]);
    g.SetColumnWidth(c, 20 + 7 * c);
    expected[all[c]] = {20 + 7 * c, 0};
    for (int r = 1; r < g.RowCount(); ++r) g.SetCells(c, r, QStringLiteral("%1:%2").arg(all[c]).arg(r));
  }

  // The fixed seed repeats the same sequence on each run. Taking the remainder instead of a
  // standard distribution keeps that sequence the same across standard libraries. The argument of
  // pick must be above zero.
  std::mt19937 random(20260305);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  auto anyName = [&] { return all[pick(int(all.size()))]; };
  for (int step = 0; step < 4000; ++step) {
    std::string done;
    const QString name = anyName();
    switch (pick(11)) {
      case 0: {
        done = "HideCol " + name.toStdString();
        TExpected& e = expected[name];
        // Only a visible column saves its width. {34, 0} becomes {-1, 34}, and hiding it a second
        // time must not replace the 34 with -1.
        if (e.Width >= 0) e = {-1, e.Width};
        g.HideCol(name);
        break;
      }
      case 1: {
        done = "ShowCol " + name.toStdString();
        TExpected& e = expected[name];
        // Showing a visible column changes nothing in the model. A hidden one gets its saved width
        // back.
        if (e.Width <= 0) e.Width = e.Pushed;
        g.ShowCol(name);
        break;
      }
      case 2:
      // Two of the eleven cases move a column, so moves come up twice as often. From and to may be
      // equal, and both may be column 0.
      case 3: {
        const int from = pick(g.ColCount());
        const int to = pick(g.ColCount());
        done = "MoveColumn " + std::to_string(from) + " " + std::to_string(to);
        g.MoveColumn(from, to);
        break;
      }
      case 4: done = "LockCol " + name.toStdString(); g.LockCol(name); break;
      case 5: done = "UnLockCol " + name.toStdString(); g.UnLockCol(name); break;
      case 6: done = "FixCol " + name.toStdString(); g.FixCol(name); break;
      case 7: done = "UnFixCol " + name.toStdString(); g.UnFixCol(name); break;
      case 8: {
        const int count = pick(4);
        done = "LockCols " + std::to_string(count);
        g.LockCols(count);
        break;
      }
      case 9: {
        const int left = pick(g.ColCount());
        done = "SetLeftCol " + std::to_string(left);
        g.SetLeftCol(left);
        break;
      }
      default: done = "paint"; g.Engine().PrepareForPaint(); break;
    }
    // Adds the step and operation to a failure message, since one test runs 4000 of them.
    SCOPED_TRACE("step " + std::to_string(step) + ": " + done);
    ASSERT_EQ(g.ColCount(), all.size());
    QStringList seen;
    for (int c = 0; c < g.ColCount(); ++c) {
      const TGridCol& col = *g.GridCols()[c];
      const QString title = col.Caption();
      seen << title;
      ASSERT_EQ(col.ColName(), title);
      ASSERT_EQ(g.ColWidths(c), expected[title].Width) << title.toStdString();
      for (int r = 1; r < g.RowCount(); ++r)
        ASSERT_EQ(g.Cells(c, r), QStringLiteral("%1:%2").arg(title).arg(r)) << title.toStdString();
    }
    // The operations may leave the columns in any order, so both lists are sorted. Equal lists
    // then show that no column was lost or doubled.
    seen.sort();
    QStringList sorted = all;
    sorted.sort();
    ASSERT_EQ(seen, sorted);
  }
}

TEST_F(GridWidgetTest, TextFileBytes) {
  tarvix::test::ScratchFolder dir;
  grid = std::make_unique<TKVBStringGrid>();
  grid->GridCols()[0]->SetColName("A");
  grid->GridCols()[1]->SetColName("B");
  grid->SetRowCount(3);
  grid->SetCells(0, 1, "甲");
  grid->SetCells(1, 2, "x");
  grid->FileNameSaved = QString::fromStdString((dir.path / "g.txt").string());
  grid->SaveToFile();
  // The first line holds the column names, then come the rows from row 0 on. Each field ends with
  // byte 7, each line with CR LF, and the Chinese character is stored as two GBK bytes. The
  // literals are split before B because a hex escape would otherwise take it as another digit.
  EXPECT_EQ(ReadBytes(dir.path / "g.txt"),
            "A\x07" "B\x07\r\n"
            "\x07\x07\r\n"
            "\xBC\xD7\x07\x07\r\n"
            "\x07x\x07\r\n"
            "==END==\r\n");

  TKVBStringGrid other;
  while (other.GridCols().Count() < 3) other.GridCols().Add();
  other.GridCols()[0]->SetColName("B");
  other.GridCols()[1]->SetColName("C");
  other.GridCols()[2]->SetColName("A");
  other.SetRowCount(2);
  other.SetCells(1, 1, "keep");
  other.FileNameSaved = grid->FileNameSaved;
  // Columns are matched by name, not by position, so A lands in column 2 and B in column 0. C is
  // not in the file and keeps its text, and the row count grows from 2 to 3.
  EXPECT_TRUE(other.LoadFromFile());
  EXPECT_EQ(other.RowCount(), 3);
  EXPECT_EQ(other.Cells(2, 1), "甲");
  EXPECT_EQ(other.Cells(0, 2), "x");
  EXPECT_EQ(other.Cells(1, 1), "keep");

  other.FileNameSaved = "  ";
  EXPECT_FALSE(other.LoadFromFile());
  other.FileNameSaved = QString::fromStdString((dir.path / "missing.txt").string());
  EXPECT_FALSE(other.LoadFromFile());
}

TEST_F(GridWidgetTest, TextFileLoadGrowsAndStops) {
  tarvix::test::ScratchFolder dir;
  auto write = [&](const std::string& name, const std::string& bytes) {
    // The stream is a temporary, so it is closed and its bytes are written out at the end of this
    // statement, before the path is returned.
    std::ofstream(dir.path / name, std::ios::binary) << bytes;
    return QString::fromStdString((dir.path / name).string());
  };
  Make({"B"}, 2, false);
  std::string ten = "Z\x07" "B\x07\r\n";
  // Ten lines fill rows 0 to 9, so row 9 gets "9". Column Z is unknown to the grid and is passed
  // over, and the load ends without an end line.
  for (int i = 0; i < 10; ++i) ten += "z\x07" + std::to_string(i) + "\x07\r\n";
  grid->FileNameSaved = write("ten.txt", ten);
  EXPECT_TRUE(grid->LoadFromFile());
  EXPECT_EQ(grid->RowCount(), 10);
  EXPECT_EQ(grid->Cells(1, 9), "9");

  Make({"B"}, 2, false);
  // r0 and r1 fill rows 0 and 1. The empty line then stops the load, so r3 is never reached.
  grid->FileNameSaved = write("gap.txt", "B\x07\r\nr0\x07\r\nr1\x07\r\n\r\nr3\x07\r\n==END==\r\n");
  EXPECT_TRUE(grid->LoadFromFile());
  EXPECT_EQ(grid->RowCount(), 2) << "an empty line ends the load";

  Make({"B"}, 2, false);
  // The line "z" has no separator and fills no cell, yet it uses up row 2, so "last" goes to row
  // 3.
  grid->FileNameSaved = write("skip.txt", "B\x07\r\na\x07\r\nb\x07\r\nz\r\nlast\x07\r\n");
  EXPECT_TRUE(grid->LoadFromFile());
  EXPECT_EQ(grid->RowCount(), 4) << "a line after one that matched nothing still gets its own row";
  EXPECT_EQ(grid->Cells(1, 3), "last");
}

TEST_F(GridWidgetTest, RefusedSaveLeavesTheOldFile) {
  tarvix::test::ScratchFolder dir;
  Make({"vName"}, 3, false);
  grid->FileNameSaved = QString::fromStdString((dir.path / "g.txt").string());
  grid->SetCells(1, 1, "ok");
  grid->SaveToFile();
  const std::string before = ReadBytes(dir.path / "g.txt");
  // Each text holds a character that the file format uses to end a line or a field, so it could
  // not be read back as one cell.
  for (const char* bad : {"a\r\nb", "a\nb", "a\x07" "b"}) {
    grid->SetCells(1, 2, bad);
    try {
      grid->SaveToFile();
      ADD_FAILURE() << "saved a cell that breaks its line";
    } catch (const EGridFileError& e) {
      // The error must name the row and the column so that the user can find the cell.
      EXPECT_NE(std::string(e.what()).find("第2行"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("vName"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(dir.path / "g.txt"), before);
  }
}

TEST(GridFileBuffer, Table) {
  TGridFileBuffer buffer;
  int pos = 1020;
  EXPECT_TRUE(buffer.SetFileBufferS(pos, "ABCD"));
  // A string takes its bytes plus one more: four and one from 1020 fill up to 1024, the last
  // usable index. Nothing fits after that, and a refused call leaves the position alone.
  EXPECT_EQ(pos, 1025);
  EXPECT_FALSE(buffer.SetFileBufferI(pos, 1));
  EXPECT_EQ(pos, 1025);

  pos = 0;
  EXPECT_TRUE(buffer.SetFileBufferI(pos, 70000));
  pos = 0;
  int value = 0;
  EXPECT_TRUE(buffer.GetFileBufferI(pos, value));
  // An integer is stored in two bytes, so 70000 keeps only 70000 - 65536 = 4464.
  EXPECT_EQ(value, 4464);

  pos = 0;
  EXPECT_TRUE(buffer.SetFileBufferS(pos, "AB"));
  EXPECT_TRUE(buffer.SetFileBufferI(pos, 258));
  pos = 0;
  QString text;
  EXPECT_TRUE(buffer.GetFileBufferS(pos, text));
  EXPECT_TRUE(buffer.GetFileBufferI(pos, value));
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(value, 258);
  // Three bytes for "AB" and two for the number. Reading must follow the order of writing.
  EXPECT_EQ(pos, 5);

  for (int start : {-1, -5}) {
    pos = start;
    EXPECT_FALSE(buffer.SetFileBufferS(pos, "X"));
    EXPECT_FALSE(buffer.SetFileBufferI(pos, 1));
    EXPECT_FALSE(buffer.GetFileBufferS(pos, text));
    EXPECT_FALSE(buffer.GetFileBufferI(pos, value));
    EXPECT_EQ(pos, start);
  }
  // The refused calls with a negative position wrote nothing, so the first byte is still from
  // "AB".
  EXPECT_EQ(buffer.Byte(0), 'A');
  pos = 1024;
  EXPECT_FALSE(buffer.GetFileBufferS(pos, text));
  pos = 1022;
  EXPECT_TRUE(buffer.SetFileBufferS(pos, "中"));
  // The Chinese character takes two bytes, plus the closing one, which just fits from 1022.
  EXPECT_EQ(pos, 1025);
}
