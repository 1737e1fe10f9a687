/*
 * Checks the rules of single columns and of their collection on a bare TGridEngine, without a
 * widget. A new engine already has two columns, A0 and A1, so col(0) and col(1) need no setup and
 * further ones come from Add. Setter order matters throughout, because choosing a data kind also
 * changes alignment, decimals, mask or the read-only state.
 */
#include "zaru/controls/grid/gridengine.h"

#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

namespace {

class GridColTest : public ::testing::Test {
 protected:
  void SetUp() override { tarvix::test::testApplication(); }
  TGridEngine grid;
  TGridCol& col(int i) { return *grid.GridCols()[i]; }
};

}  // namespace

TEST_F(GridColTest, SetterRules) {
  TGridCol& c = col(1);
  c.SetDataTypePro(TKVBDataTypePro::dpDecimal);
  c.SetDataWidth(6);
  c.SetDataDec(2);
  EXPECT_EQ(c.DataDec(), 2);
  EXPECT_EQ(c.Alignment(), TAlignment::taRightJustify);
  // Six decimals in a width of six leave no integer digit. The value falls to 0 and is not cut to
  // the largest fitting one, 5.
  c.SetDataDec(6);
  EXPECT_EQ(c.DataDec(), 0) << "at least one place stays for the integer part";
  c.SetDataDec(2);
  // A width of 1 is not taken while two decimals are set. The 6 read back is the earlier width and
  // also that of a new column, so this check does not tell the two apart.
  c.SetDataWidth(1);
  EXPECT_EQ(c.DataWidth(), 6);

  TGridCol& text = col(0);
  text.SetDataTypePro(TKVBDataTypePro::dpString);
  text.SetDataWidth(10);
  text.SetDataDec(2);
  EXPECT_EQ(text.DataDec(), 0);
}

TEST_F(GridColTest, OrderNumberColumnHoldsItsRules) {
  TGridCol& c = col(1);
  c.SetEditMask("999");
  c.SetDataTypePro(TKVBDataTypePro::dpDecimal);
  c.SetDataDec(2);
  c.SetDataTypePro(TKVBDataTypePro::dpOrderNo);
  EXPECT_EQ(c.Alignment(), TAlignment::taCenter);
  EXPECT_TRUE(c.ReadOnly());
  EXPECT_EQ(c.DataDec(), 0);
  // As long as the kind is dpOrderNo, neither call takes effect: the column stays read-only and
  // without a mask.
  c.SetReadOnly(false);
  c.SetEditMask("999");
  EXPECT_TRUE(c.ReadOnly());
  EXPECT_TRUE(c.EditMask().isEmpty());

  c.SetDataTypePro(TKVBDataTypePro::dpCode);
  c.SetEditMask("999");
  c.SetDataTypePro(TKVBDataTypePro::dpString);
  c.SetDataTypePro(TKVBDataTypePro::dpCode);
  EXPECT_TRUE(c.EditMask().isEmpty()) << "a code column drops its mask";
}

TEST_F(GridColTest, AssignGoesThroughTheSettersAndAppendsLists) {
  TGridCol& source = *grid.GridCols().Add();
  source.SetAlignment(TAlignment::taLeftJustify);
  source.SetDataTypePro(TKVBDataTypePro::dpCurrency);
  // The alignment is set again because dpCurrency has just moved it to the right. The source is
  // now a left-aligned currency column, which shows that Assign applies the kind last.
  source.SetAlignment(TAlignment::taLeftJustify);
  source.SetCaption("金额");
  source.PopListStrings() << "甲";
  source.SortMark = TSortMark::smUp;
  source.WidthPushed = 33;
  source.SetWidth(90);

  TGridCol& target = col(1);
  target.SetDataTypePro(TKVBDataTypePro::dpString);
  target.SetAlignment(TAlignment::taLeftJustify);
  target.PopListStrings() << "乙";
  target.Assign(source);
  EXPECT_EQ(target.Alignment(), TAlignment::taRightJustify) << "the kind's alignment comes after the alignment";
  EXPECT_EQ(target.Caption(), "金额");
  EXPECT_EQ(target.Width(), 90);
  // The target keeps its own entry and the source's is added behind it.
  EXPECT_EQ(target.PopListStrings(), QStringList({"乙", "甲"}));
  // The sort mark and WidthPushed are state of the source alone: its smUp and 33 do not arrive.
  EXPECT_EQ(target.SortMark, TSortMark::smNone);
  EXPECT_EQ(target.WidthPushed, 0);
}

TEST_F(GridColTest, CollectionDecidesTheColumnCount) {
  EXPECT_EQ(grid.GridCols().Count(), 2);
  EXPECT_EQ(col(1).ColName(), "A1");
  EXPECT_TRUE(col(0).PopListStrings().isEmpty());
  grid.GridCols().Add();
  // The default name comes from the index: the second Add creates column 3, hence A3.
  TGridCol* added = grid.GridCols().Add();
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(added->ColName(), "A3");
  EXPECT_EQ(added->Caption(), "A3");
  EXPECT_EQ(added->Alignment(), TAlignment::taCenter);
  EXPECT_EQ(added->DataWidth(), 6);
  EXPECT_EQ(added->Width(), 64);

  int changes = 0;
  // Adding one column must notify once, not once for each property it sets up.
  grid.GridCols().OnChange = [&](QObject*) { ++changes; };
  grid.GridCols().MyAdd();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(grid.ColCount(), 5);
  grid.GridCols().Delete(4);
  EXPECT_EQ(grid.ColCount(), 4);

  grid.SetColCount(9);
  EXPECT_EQ(grid.ColCount(), 4) << "the published count acts only while loading";
  // Between BeginLoading and EndLoading the count does act: 4 grows to 6, and the new columns get
  // default names up to A5.
  grid.BeginLoading();
  grid.SetColCount(6);
  grid.EndLoading();
  EXPECT_EQ(grid.ColCount(), 6);
  EXPECT_EQ(grid.GridCols().Count(), 6);
  EXPECT_EQ(col(5).ColName(), "A5");
}

TEST_F(GridColTest, LeftIsTheSumOfTheWidthsBefore) {
  grid.GridCols().Add();
  col(0).SetWidth(10);
  // A width of -1 is summed as it stands: 10 + (-1) = 9 for the left edge of column 2, and 9 + 30
  // = 39 for its right edge.
  col(1).SetWidth(-1);
  col(2).SetWidth(30);
  EXPECT_EQ(col(2).GetLeft(), 9);
  EXPECT_EQ(col(2).GetRight(), 39);
  EXPECT_EQ(col(0).GetDisplayName(), "A0");
}
