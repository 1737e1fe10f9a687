/*
 * Checks the cell and column rules by plain calls, with no fixture, window or dataset. Text
 * measuring is passed in as a function and the column collections are built without a grid, so the
 * expected numbers do not depend on fonts or the screen.
 */
#include "zaru/controls/dbgrid/cellrules.h"
#include "zaru/controls/dbgrid/dbgridcolumn.h"

#include <gtest/gtest.h>

// Wrapping needs both a text above 10 bytes and a cell at least 30 high: height 29 leaves the same
// 11 bytes on one line.
TEST(CellRules, LongTextsWrapOnlyInHighCells) {
  const QString text = QStringLiteral("12345678901");  // 11 bytes
  EXPECT_EQ(CellLines(text, 40, 30, 8), (QStringList{"1234", "5678", "901"})) << "(40 / 8) - 1 bytes a line";
  EXPECT_EQ(CellLines(text, 40, 29, 8), QStringList{text});
  EXPECT_EQ(CellLines(QStringLiteral("1234567890"), 40, 60, 8), QStringList{"1234567890"}) << "10 bytes stay whole";
  // A Chinese character counts as 2 bytes here, so a 4-byte line holds two of them.
  EXPECT_EQ(CellLines(QStringLiteral("北京上海广州深"), 40, 30, 8).first(), "北京") << "characters are never split";
}

TEST(CellRules, TabAndDatePopupDecisions) {
  // A grid of titles and 5 buffered records has 6 rows: records 0 to 2 move on, 3 and 4 stay.
  EXPECT_TRUE(TabMovesToNextRecord(2, 6));
  EXPECT_FALSE(TabMovesToNextRecord(3, 6));
  EXPECT_FALSE(TabMovesToNextRecord(4, 6));

  EXPECT_EQ(PopDateOfText("20240105"), QDate(2024, 1, 5));
  EXPECT_EQ(PopDateOfText("2024-01-05"), QDate(2024, 1, 5));
  EXPECT_EQ(PopDateOfText("2024/01/05 10:00"), QDate(2024, 1, 5));
  EXPECT_FALSE(PopDateOfText("昨天").isValid());
  // The last argument is the field's width: 8 gives the compact form, 10 the one with dashes.
  EXPECT_EQ(PopDateText(QDate(2024, 1, 5), 8), "20240105");
  EXPECT_EQ(PopDateText(QDate(2024, 1, 5), 10), "2024-01-05");

  EXPECT_EQ(ToggledCheckValue("1", "1", "0"), "0");
  EXPECT_EQ(ToggledCheckValue("", "1", "0"), "1");
  EXPECT_EQ(ToggledCheckValue("0", "1", "0"), "1");
  EXPECT_TRUE(IsPasswordField("VPASSWORD"));
  EXPECT_FALSE(IsPasswordField("vPassword2"));
  EXPECT_TRUE(IsAppLink("APP://x"));
  EXPECT_FALSE(IsAppLink("Apple"));
}

TEST(CellRules, AutomaticWidthTakesTheWidestPiece) {
  TKVBDBGridColumns columns(nullptr);
  TColumn& column = *columns.Add();
  column.TailCaption = "合计合计合计";
  // Ten pixels a character, and the result adds 5: the 10-character company name gives 105, the
  // 6-character tail caption 65, the 12-character list entry 125.
  const TTextMeasure measure = [](const QString& t) { return int(t.size()) * 10; };
  EXPECT_EQ(AutoColumnWidth(column, "客户.名称", {"北京", "上海某某某某某某公司"}, measure), 105);
  EXPECT_EQ(AutoColumnWidth(column, "客户.名称", {}, measure), 65) << "the tail caption";
  column.PopDateAllowed = true;
  EXPECT_EQ(AutoColumnWidth(column, "日", {"x"}, measure), 105) << "ABCDEFGHIJ, not the records";
  column.PopComboBoxAllowed = true;
  column.PopListStrings = {"一二三四五六七八九十一二"};
  EXPECT_EQ(AutoColumnWidth(column, "日", {"x"}, measure), 125);
  EXPECT_EQ(AutoColumnWidth(column, QString(30, QLatin1Char('w')), {}, measure), 205) << "captions count 20";
}

TEST(DBGridColumn, AcceptanceRulesAndDefaultWidth) {
  TKVBDBGridColumns columns(nullptr);
  TColumn& c = *columns.Add();
  c.SetDataDec(2);
  EXPECT_EQ(c.DataDec(), 0) << "a text column takes no decimals";
  c.DataTypePro = TKVBDataTypePro::dpDecimal;
  c.SetDataDec(2);
  EXPECT_EQ(c.DataDec(), 2);
  c.SetDataDec(0);
  EXPECT_EQ(c.DataDec(), 2) << "only above 0";
  // With two decimals the width must be above 3 and at most 20; a refused value leaves the old one
  // in place.
  c.SetDataWidth(21);
  EXPECT_EQ(c.DataWidth(), 0);
  c.SetDataWidth(3);
  EXPECT_EQ(c.DataWidth(), 0) << "not above DataDec + 1";
  c.SetDataWidth(4);
  EXPECT_EQ(c.DataWidth(), 4);
  c.SetDataWidth(20);
  EXPECT_EQ(c.DataWidth(), 20);
  c.SetMaxColWidth(-5);
  EXPECT_EQ(c.MaxColWidth(), 0);
  EXPECT_EQ(c.Width(), 64) << "outside a grid";

  // The text part is 10 * (7 - 0) + 0 + 4 = 74, and with a second argument of 1 it is 10 * (7 - 1)
  // + 1 + 4 = 65. When the last argument is true, the title's 100 + 4 wins if larger.
  EXPECT_EQ(DefaultColumnWidth(7, 0, 10, 30, true), 74);
  EXPECT_EQ(DefaultColumnWidth(7, 1, 10, 100, true), 104);
  EXPECT_EQ(DefaultColumnWidth(7, 1, 10, 100, false), 65);
}
