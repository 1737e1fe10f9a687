/*
 * Checks the header geometry as plain calculation, without a grid. Input builds a description of
 * the columns, LayoutHeaderOrTail turns it into buttons for one pass (header, tail or filler), and
 * Of picks out the buttons of one kind so that their rectangles, lines and colours can be
 * compared.
 */
#include "zaru/controls/grid/headerlayout.h"

#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

namespace {

// Lays the columns side by side with one pixel for the line between them. Column 0 is fixed and 11
// wide, the others are 60, so the left edges are 0, 12, 73 and 134. The expected rectangles below
// are built on these numbers.
THeaderLayoutInput Input(const QStringList& captions) {
  tarvix::test::testApplication();
  THeaderLayoutInput in;
  int left = 0;
  for (int i = 0; i < captions.size(); ++i) {
    THeaderColumn c;
    c.Index = i;
    c.Left = left;
    c.Width = i == 0 ? 11 : 60;
    c.Fixed = i == 0;
    c.Caption = captions[i];
    in.Columns.push_back(c);
    left += c.Width + 1;
  }
  in.HeaderHeight = 40;
  in.ClientHeight = 200;
  in.TailHeight = 20;
  in.RowsBottom = 100;
  return in;
}

// Keeps the layout's order, so an index into the result counts the buttons of that kind from the
// left.
std::vector<THeaderButton> Of(const THeaderLayout& layout, THeaderButtonKind kind) {
  std::vector<THeaderButton> out;
  for (const auto& b : layout.Buttons)
    if (b.Kind == kind) out.push_back(b);
  return out;
}

}  // namespace

TEST(HeaderLayout, GroupCaptionsSpanTheirColumns) {
  THeaderLayoutInput in = Input({"", "G.U", "G.T", "Q.B", "Plain"});
  for (bool dbl : {true, false}) {
    in.DblEqual = dbl;
    const THeaderLayout layout = LayoutHeaderOrTail(in, THeaderPass::Header);
    const auto groups = Of(layout, THeaderButtonKind::Group);
    ASSERT_EQ(groups.size(), 1u);
    // The group band takes half of the 40 pixel header when DblEqual is set, and otherwise a
    // third, rounded down to 13.
    const int band = dbl ? 20 : 13;
    // Two columns of 60 and the line between them make 121, starting at 12. The lower buttons
    // begin one pixel below the band and end at 39.
    EXPECT_EQ(groups[0].Rect, QRect(12, 0, 121, band)) << "over both columns and the line between";
    EXPECT_EQ(groups[0].Lines, QStringList{"G"});
    const auto lower = Of(layout, THeaderButtonKind::Lower);
    ASSERT_EQ(lower.size(), 2u);
    EXPECT_EQ(lower[0].Lines, QStringList{"U"});
    EXPECT_EQ(lower[1].Lines, QStringList{"T"});
    EXPECT_EQ(lower[1].Rect, QRect(QPoint(73, band + 1), QPoint(132, 39)));
  }
  // DblEqual is still false from the loop's last round. The first plain button is the fixed
  // column.
  const auto plain = Of(LayoutHeaderOrTail(in, THeaderPass::Header), THeaderButtonKind::Plain);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[1].Lines, QStringList({"Q", "B"})) << "a one-column group: one button, two lines";
  EXPECT_EQ(plain[1].Rect.height(), 40);
  EXPECT_EQ(plain[2].Lines, QStringList{"Plain"});
}

TEST(HeaderLayout, HiddenColumnsEndAGroupAndSemicolonsSplitLines) {
  THeaderLayoutInput in = Input({"", "G.U", "G.H", "G.T", "上;下"});
  // A negative width hides the column. U and T carry the same group name but are no longer
  // neighbours, so each becomes a single button with two lines.
  in.Columns[2].Width = -1;
  const THeaderLayout layout = LayoutHeaderOrTail(in, THeaderPass::Header);
  EXPECT_TRUE(Of(layout, THeaderButtonKind::Group).empty());
  const auto plain = Of(layout, THeaderButtonKind::Plain);
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[1].Lines, QStringList({"G", "U"}));
  EXPECT_EQ(plain[2].Lines, QStringList({"G", "T"}));
  EXPECT_EQ(plain[3].Lines, QStringList({"上", "下"}));
}

TEST(HeaderLayout, TailAndFillerBands) {
  THeaderLayoutInput in = Input({"", "Sum", "User", "Money"});
  in.Columns[1].TailCaption = "12.00";
  in.Columns[1].CalcMode = TCalcMode::ccSum;
  in.Columns[2].TailCaption = "合计";
  in.Columns[3].Currency = true;
  in.TailColor = Qt::black;
  in.Color = Qt::white;
  in.HeaderColor = Qt::gray;
  const THeaderLayout tail = LayoutHeaderOrTail(in, THeaderPass::Tail);
  const auto plain = Of(tail, THeaderButtonKind::Plain);
  ASSERT_EQ(plain.size(), 3u);
  // The tail starts at 200 - 20 = 180 and stops at 198, which leaves the last pixel row free.
  EXPECT_EQ(plain[1].Rect, QRect(QPoint(12, 180), QPoint(71, 198)));
  // The column with a sum is aligned right, the one with a plain caption is not.
  EXPECT_TRUE(plain[1].RightAligned);
  EXPECT_FALSE(plain[2].RightAligned);
  EXPECT_EQ(plain[1].Fill, QColor(Qt::black));
  EXPECT_EQ(plain[1].Depth, 1);
  EXPECT_EQ(plain[0].Fill, QColor(Qt::gray)) << "the fixed column keeps the header look";
  // The currency column gets a button of its own kind, which is why only three of the four columns
  // were plain.
  EXPECT_EQ(Of(tail, THeaderButtonKind::Currency).size(), 1u);

  const THeaderLayout filler = LayoutHeaderOrTail(in, THeaderPass::Filler);
  const auto band = Of(filler, THeaderButtonKind::Plain);
  ASSERT_EQ(band.size(), 4u);
  // The filler runs from the end of the rows at 100 to 178, leaving one pixel before the tail at
  // 180. Here the currency column is plain too, which makes four.
  EXPECT_EQ(band[1].Rect, QRect(QPoint(12, 100), QPoint(71, 178)));
  EXPECT_EQ(band[1].Fill, QColor(Qt::white));
  // A filler button has one empty line, not an empty list of lines.
  EXPECT_EQ(band[1].Lines, QStringList{QString()});
}

TEST(HeaderLayout, LockMarkerAtTheLastLockedOrFixedColumn) {
  THeaderLayoutInput in = Input({"", "A", "B"});
  EXPECT_FALSE(LayoutHeaderOrTail(in, THeaderPass::Header).LockMarker);
  in.LockMarkerColumn = 0;
  // The marker sits four pixels before the column's right end: 0 + 11 - 4 = 7.
  EXPECT_EQ(LayoutHeaderOrTail(in, THeaderPass::Header).LockMarker, QPoint(7, 0));
  in.LockMarkerColumn = 2;
  EXPECT_EQ(LayoutHeaderOrTail(in, THeaderPass::Header).LockMarker, QPoint(73 + 60 - 4, 0));
}
