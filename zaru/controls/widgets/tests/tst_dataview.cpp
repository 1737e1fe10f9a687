#include "zaru/controls/widgets/dataview.h"

#include "platform/dataset/clientdataset.h"
#include "tests/support/testapplication.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(DataViewLayout, PairsFlowThroughTheCellsOfEachRow) {
  // 300 wide, three cells of 100.
  const std::vector<QRect> rects = LayoutDataView({50, 150, 120, 30, 350, 10}, 300, 3);
  ASSERT_EQ(rects.size(), 6u);
  EXPECT_EQ(rects[0], QRect(0, 0, 100, 20));
  EXPECT_EQ(rects[1], QRect(100, 0, 200, 20));
  // Two cells needed, none left: the next row.
  EXPECT_EQ(rects[2], QRect(0, 20, 200, 20));
  // Two cells needed, one left: the next row again.
  EXPECT_EQ(rects[3], QRect(200, 20, 100, 20));
  // Four cells: the full width, 4 div 3 + 1 rows.
  EXPECT_EQ(rects[4], QRect(0, 40, 300, 40));
  EXPECT_EQ(rects[5], QRect(0, 80, 100, 20));

  // A column count below 1 counts as 1, where every pair fills a row and so is a wide one.
  EXPECT_EQ(LayoutDataView({50, 50}, 300, 0), (std::vector<QRect>{QRect(0, 0, 300, 40), QRect(0, 40, 300, 40)}));
  EXPECT_EQ(LayoutDataView({100}, 300, 3), (std::vector<QRect>{QRect(0, 0, 200, 20)}))
      << "a text as wide as a cell needs two";
}

TEST(DataView, ARecordIsPaintedAsCaptionAndValueCells) {
  tarvix::test::testApplication();
  TDataView view;
  view.resize(320, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.SetColumnCount(2);
  view.AddItem("名称", "张三");
  view.AddItem("空", " ");
  view.AddItem("备注", std::string(200, 'x') + "\n第二行");
  ASSERT_EQ(view.PairRects().size(), 2u);
  const QRect wide = view.PairRects()[1];
  EXPECT_EQ(wide.width(), view.viewport()->width());
  EXPECT_GT(wide.height(), TDataView::CellHeight);
  EXPECT_EQ(view.PaintBox()->height(), wide.bottom() + 1 + 50);

  QImage image(view.PaintBox()->size(), QImage::Format_RGB32);
  view.PaintBox()->render(&image);
  bool blue = false, black = false;
  for (int x = 0; x < view.PairRects()[0].width(); ++x)
    for (int y = 0; y < TDataView::CellHeight; ++y) {
      const QColor c = image.pixelColor(x, y);
      blue |= c.blue() > 200 && c.red() < 80 && c.green() < 80;
      black |= c.red() < 60 && c.green() < 60 && c.blue() < 60;
    }
  EXPECT_TRUE(black) << "the caption";
  EXPECT_TRUE(blue) << "the value";

  view.Clear();
  EXPECT_TRUE(view.PairRects().empty());
}
