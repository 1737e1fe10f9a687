/*
 * Checks which rows a grid's context menu gets and how a dataset is sorted from a title click or a
 * menu row. The menu is tested as a plan, a plain list, so no menu has to be opened. A sorting
 * step changes two things together, the dataset's index and the arrows in the column captions, and
 * the tests look at both as well as at the resulting record order. The dataset is a real one with
 * three records.
 */
#include "zaru/controls/dbgrid/gridmenu.h"
#include "zaru/controls/dbgrid/gridsort.h"

#include "platform/dataset/clientdataset.h"

#include <gtest/gtest.h>

using tarvix::dataset::ClientDataSet;
using tarvix::FieldType;

namespace {

// A row taken from the form is written as form and its index, so the order of both kinds can be
// read from one list.
QStringList Captions(const std::vector<TMenuItemPlan>& plan) {
  QStringList out;
  for (const TMenuItemPlan& item : plan)
    out << (item.FormItem >= 0 ? QStringLiteral("form%1").arg(item.FormItem) : item.Row.Caption);
  return out;
}

// The amounts 10, 30, 20 are out of step with the numbers: ascending they give 1, 3, 2 and
// descending 2, 3, 1, so neither can be mistaken for the unsorted 1, 2, 3.
void MakeOrders(ClientDataSet& ds, bool rows = true) {
  ds.fieldDefs() = {{"iNo", FieldType::Integer}, {"nAmount", FieldType::Float}, {"vName", FieldType::String, 20}};
  ds.createDataSet();
  if (rows) {
    ds.appendRecord({1, 10.0, "丙"});
    ds.appendRecord({2, 30.0, "乙"});
    ds.appendRecord({3, 20.0, "甲"});
  }
  ds.first();
}

std::vector<int> Keys(ClientDataSet& ds) {
  std::vector<int> out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.fieldByName("iNo").asInteger());
  return out;
}

}  // namespace

TEST(GridMenu, RowsFollowTheControlOptions) {
  // The form's rows come first, with a separator behind them. Without form rows that separator
  // goes as well, as the next check shows.
  EXPECT_EQ(Captions(PlanRuntimeMenu(2, RuntimeMenuRows(), coMenuCopy)),
            (QStringList{"form0", "form1", "-", "复制", "-"}));
  EXPECT_EQ(Captions(PlanRuntimeMenu(0, RuntimeMenuRows(), coMenuCopy)), (QStringList{"复制", "-"}));
  // The print options alone give an empty menu, even when the full list of rows is offered.
  EXPECT_TRUE(PlanRuntimeMenu(0, RuntimeMenuRowsAll(),
                              coMenuPrintPreview | coMenuPrintSetup | coMenuPrintOut | coMenuPrintDesign)
                  .empty());
  // Separators are not merged: the two between 导出到EXCEL and 表格列设置 both stay.
  EXPECT_EQ(Captions(PlanRuntimeMenu(0, RuntimeMenuRowsAll(), coMenuSort | coMenuExportToExcel | coMenuSetup)),
            (QStringList{"升序", "降序", "取消排序", "-", "导出到EXCEL", "-", "-", "表格列设置"}));
  EXPECT_EQ(RuntimeMenuRowsAll().size(), 9u);
  EXPECT_EQ(RuntimeMenuRows().size(), 7u);
  // Qt takes a single ampersand in a menu text as the mark of a shortcut letter, so it is doubled
  // to be shown.
  EXPECT_EQ(MenuCaptionOf("A&B"), "A&&B");
}

TEST(GridSort, CaptionMarks) {
  QString prefix, rest;
  // Only the first point splits a caption; later ones stay in the rest.
  ExtractColumnCaption("组.金额.小计", prefix, rest);
  EXPECT_EQ(prefix, "组.");
  EXPECT_EQ(rest, "金额.小计");
  ExtractColumnCaption("金额", prefix, rest);
  EXPECT_EQ(prefix, "");
  EXPECT_EQ(rest, "金额");
  // The mark goes behind the group part, directly before the column's own caption.
  EXPECT_EQ(MarkedCaption("组.金额", kSortDown), "组.↓金额");
  EXPECT_EQ(MarkedCaption("金额", kSortUp), "↑金额");
  EXPECT_EQ(RemoveSortMarks("组.↓金↑额"), "组.金额");
}

TEST(GridSort, TitleClicksToggleOnARealDataset) {
  ClientDataSet ds;
  MakeOrders(ds);
  int scrolled = 0;
  ds.afterScroll = [&](ClientDataSet&) { ++scrolled; };
  // The first caption has a mark from an earlier sort, which must vanish when another column is
  // sorted.
  QStringList captions{"↑编号", "组.金额", "名称"};

  // A click on an unmarked column sorts descending, with amounts 30, 20, 10; the next click on the
  // same column turns it to ascending.
  ASSERT_TRUE(TitleSortStep(ds, captions, 1, "nAmount"));
  EXPECT_EQ(captions, (QStringList{"编号", "组.↓金额", "名称"}));
  EXPECT_EQ(ds.indexName(), "IXDnAmount");
  ASSERT_EQ(ds.indexDefs().size(), 1u);
  EXPECT_TRUE(ds.indexDefs()[0].options.descending);
  EXPECT_EQ(Keys(ds), (std::vector<int>{2, 3, 1}));
  EXPECT_GE(scrolled, 1);

  // Keys has walked through the records and raised scroll events on the way, so the count starts
  // again.
  scrolled = 0;
  ds.afterScroll = [&](ClientDataSet&) { ++scrolled; };
  ASSERT_TRUE(TitleSortStep(ds, captions, 1, "nAmount"));
  EXPECT_EQ(captions, (QStringList{"编号", "组.↑金额", "名称"}));
  EXPECT_EQ(ds.indexName(), "IXAnAmount");
  EXPECT_EQ(scrolled, 1);
  EXPECT_EQ(Keys(ds), (std::vector<int>{1, 3, 2}));

  ClientDataSet empty;
  MakeOrders(empty, false);
  QStringList untouched{"组.↓金额"};
  // With no records the step reports false and leaves everything as it was, even the old mark.
  EXPECT_FALSE(TitleSortStep(empty, untouched, 0, "nAmount"));
  EXPECT_EQ(untouched, QStringList{"组.↓金额"});
  EXPECT_TRUE(empty.indexName().empty());
}

TEST(GridSort, MenuRowsSortTheWayTheySay) {
  ClientDataSet ds;
  MakeOrders(ds);
  QStringList captions{"编号", "金额", "名称"};
  // An unmarked column sorts ascending here, where a title click would have begun with descending.
  MenuSortStep(ds, captions, 1, "nAmount", TSortDirection::Ascending);
  EXPECT_EQ(ds.indexName(), "IXAnAmount");
  EXPECT_EQ(captions[1], "↑金额");
  EXPECT_EQ(Keys(ds), (std::vector<int>{1, 3, 2}));
  MenuSortStep(ds, captions, 2, "vName", TSortDirection::Descending);
  EXPECT_EQ(ds.indexName(), "IXDvName");
  EXPECT_EQ(captions, (QStringList{"编号", "金额", "↓名称"}));
  EXPECT_EQ(Keys(ds), (std::vector<int>{2, 3, 1})) << "乙 (yi), 甲 (jia), 丙 (bing): pinyin descending";
  // Takes away the marks and the index definitions, which brings back the order of entry.
  CancelSortStep(ds, captions);
  EXPECT_EQ(captions, (QStringList{"编号", "金额", "名称"}));
  EXPECT_TRUE(ds.indexDefs().empty());
  EXPECT_EQ(Keys(ds), (std::vector<int>{1, 2, 3}));

  // Sort fields can also be set directly, without an index definition, and must be cleared too.
  ds.setIndexFieldNames("vName");
  ClearAllIndexes(ds);
  EXPECT_TRUE(ds.indexFieldNames().empty());
  ClientDataSet closed;
  // A dataset that was never opened has to be accepted; the test passes if this call does not
  // throw.
  ClearAllIndexes(closed);
}
