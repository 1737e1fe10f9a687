/*
 * Renders the grid into an image, then looks at the cell texts that painting has stored or at
 * single pixels. Expected pixel positions are computed from cell rectangles and the viewport size,
 * so sizes and bands must be set before Render.
 */
#include "gridtesting.h"

TEST_F(GridWidgetTest, NumbersAreWrittenBackOnceDrawn) {
  Make({"fQty", "fZero", "vUnit", "fCount", "iNo"});
  Col("fQty").SetDataTypePro(TKVBDataTypePro::dpDecimal);
  Col("fQty").SetDataWidth(10);
  Col("fQty").SetDataDec(2);
  Col("fZero").SetDataTypePro(TKVBDataTypePro::dpDecimal);
  Col("fZero").SetShowZero(true);
  Col("fCount").SetDataTypePro(TKVBDataTypePro::dpComboCount);
  Col("iNo").SetDataTypePro(TKVBDataTypePro::dpOrderNo);
  grid->SetCells(1, 1, "12.3");
  // fQty does not show zeros, so painting empties this cell, while the same "0" in fZero stays.
  grid->SetCells(1, 2, "0");
  grid->SetCells(2, 1, "0");
  grid->SetCells(4, 1, "235");
  // With these units 235 reads 2百3十5个; the stored cell must keep the plain number.
  grid->SetCells(3, 1, "个;十/10;百/100");
  grid->SetCells(4, 2, "7");
  grid->FocusCell(1, 1, true);
  Render();
  EXPECT_EQ(grid->Cells(1, 1), "12.30");
  EXPECT_EQ(grid->Cells(1, 2), "");
  EXPECT_EQ(grid->Cells(1, 3), "") << "an empty cell stays empty";
  EXPECT_EQ(grid->Cells(2, 1), "0");
  EXPECT_EQ(Col("fQty").CurValue(), "12.30");
  EXPECT_EQ(grid->Cells(4, 1), "235") << "the unit form is only shown";
  // A second paint starts from the text the first one stored and must not change it again.
  Render();
  EXPECT_EQ(grid->Cells(1, 1), "12.30");
}

TEST_F(GridWidgetTest, BandsLedgerAndLockMarkerArePainted) {
  Make({"vName", "fMoney"}, 3);
  grid->resize(400, 240);
  Col("fMoney").SetDataTypePro(TKVBDataTypePro::dpCurrency);
  grid->SetColumnWidth(2, 150);
  grid->SetHeaderHeight(40);
  grid->SetGridTail(true);
  grid->SetGridTailColor(clRed);
  grid->SetBKColor(clLime);
  grid->SetShowLock(true);
  Col("vName").SetTailCaption("合计");
  grid->SetCells(2, 1, "1234.5");
  const QImage image = Render();
  const int h = grid->viewport()->height();

  const QRect name = grid->CellRect(1, 1);
  EXPECT_EQ(image.pixelColor(name.left() + 5, h - 10), QColor(Qt::red)) << "the tail band";
  // The columns take about 20 + 60 + 150 of the 400 pixels, and y = 60 lies below the 40 high
  // header, so this point shows bare background.
  EXPECT_EQ(image.pixelColor(grid->viewport()->width() - 5, 60), QColor(Qt::green)) << "right of the columns";

  const QRect money = grid->CellRect(2, 1);
  // A ledger cell has ten equal digit places, eight for yuan and two for jiao and fen. In a cell
  // 150 wide the eighth divider is at 8 * 150 / 10 = 120.
  const int divider = money.left() + int(8 * money.width() / 10.0);
  EXPECT_EQ(image.pixelColor(divider, money.center().y()), QColor(Qt::red)) << "between yuan and jiao";
  EXPECT_EQ(image.pixelColor(money.left() + int(2 * money.width() / 10.0), money.center().y()), QColor(Qt::blue));

  const int lockX = grid->GetColumnWidth(0) - 4;
  EXPECT_EQ(image.pixelColor(lockX + 4, 4), QColor(Qt::cyan)) << "the lock marker";
}

TEST_F(GridWidgetTest, RowsStayAboveTheTailBand) {
  Make({"A"}, 30);
  grid->resize(300, 200);
  grid->SetGridTail(true);
  Render();
  // No tail height is set here, so 20 is the height the band has by default.
  const int area = grid->viewport()->height() - 20;
  for (int r = grid->TopRow(); r < grid->RowCount(); ++r) {
    const QRect rect = grid->CellRect(1, r);
    // Rows out of view have an empty rectangle. The last row in view may be cut by the band, so
    // only its top is checked.
    if (!rect.isEmpty()) {
      EXPECT_LT(rect.top(), area);
    }
  }
}
