/*
 * Checks the free functions that clean, read, format and filter cell text, apart from any grid
 * drawing. Those that depend on a column take the decimal column 1, set to width 10 with two
 * decimals, or the plain column 0 as its counterpart. The others work on strings and numbers
 * alone.
 */
#include "zaru/controls/grid/gridengine.h"
#include "zaru/controls/grid/gridrules.h"

#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

namespace {

class GridRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tarvix::test::testApplication();
    decimal().SetDataTypePro(TKVBDataTypePro::dpDecimal);
    decimal().SetDataWidth(10);
    decimal().SetDataDec(2);
  }
  TGridEngine grid;
  TGridCol& decimal() { return *grid.GridCols()[1]; }
  TGridCol& text() { return *grid.GridCols()[0]; }
};

}  // namespace

TEST_F(GridRulesTest, NumAdjustNormalisesAndIsIdempotent) {
  // Text without digits counts as zero, a lone minus or blanks stay as typed, and an unfinished
  // exponent such as "1E" gives an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"1,234.5", "1234.50"}, {" -12", "-12.00"}, {"abc", "0.00"}, {"  ", "  "},
      {"-", "-"},             {"1.5E3", "1500.00"}, {"2E-2", "0.02"}, {"1E", ""},
  };
  for (const auto& [in, out] : cases) {
    const QString once = NumAdjust(decimal(), QString::fromUtf8(in));
    EXPECT_EQ(once, QString::fromUtf8(out)) << in;
    // Painting stores its result in the cell, so a second pass over it must change nothing.
    EXPECT_EQ(NumAdjust(decimal(), once), once) << in;
  }
  EXPECT_EQ(NumAdjust(text(), "1,234.5"), "1,234.5");
}

TEST_F(GridRulesTest, NumberReading) {
  EXPECT_DOUBLE_EQ(*ReadGridNumber("1 234.50"), 1234.5);
  EXPECT_DOUBLE_EQ(*ReadGridNumber("-12.5"), -12.5);
  EXPECT_DOUBLE_EQ(*ReadGridNumber("1.5E3"), 1500);
  EXPECT_DOUBLE_EQ(*ReadGridNumber("abc"), 0);
  EXPECT_FALSE(ReadGridNumber("1E-x"));
  // This exceeds the range of a double and gives no value, whereas plain letters read as 0.
  EXPECT_FALSE(ReadGridNumber("9E999"));
}

TEST_F(GridRulesTest, DrawnNumberTexts) {
  EXPECT_EQ(NumberCellText(decimal(), "12.3"), "12.30");
  EXPECT_EQ(NumberCellText(decimal(), "0"), "");
  EXPECT_EQ(NumberCellText(decimal(), ""), "");
  EXPECT_EQ(NumberCellText(decimal(), "-"), "-");
  decimal().SetShowZero(true);
  EXPECT_EQ(NumberCellText(decimal(), "0"), "0");
  EXPECT_EQ(NumberCellText(decimal(), NumberCellText(decimal(), "0")), "0");
}

TEST_F(GridRulesTest, KeyFilter) {
  // Plays the keys one at a time. TypeCheckKey sees the text so far and returns the character to
  // insert, perhaps a changed one, or null to drop the key.
  auto typed = [&](TGridCol& c, const QString& keys) {
    QString text;
    for (QChar k : keys) {
      const QChar r = TypeCheckKey(c, k, text);
      if (!r.isNull()) text += r;
    }
    return text;
  };
  TGridCol& whole = *grid.GridCols().Add();
  whole.SetDataTypePro(TKVBDataTypePro::dpDecimal);
  EXPECT_EQ(typed(whole, "1.5"), "15") << "no point without decimals";
  // The second point and the late minus are dropped, the digits are kept.
  EXPECT_EQ(typed(decimal(), "-1.2.3-"), "-1.23");
  // Full-width digits and the Chinese full stop become their ASCII forms.
  EXPECT_EQ(typed(decimal(), QString::fromUtf8("１２。５")), "12.5");
  EXPECT_EQ(typed(decimal(), QString::fromUtf8("－３．０x")), "-3.0");

  TGridCol& code = *grid.GridCols().Add();
  code.SetDataTypePro(TKVBDataTypePro::dpCode);
  EXPECT_EQ(typed(code, "ab-1"), "AB-1");
  EXPECT_TRUE(TypeCheckKey(code, '#', "").isNull());
  EXPECT_EQ(TypeCheckKey(text(), '#', ""), QChar('#'));

  TGridCol& floating = *grid.GridCols().Add();
  // The field type alone turns the number filter on, without a DataTypePro.
  floating.SetDataType(tarvix::FieldType::Float);
  EXPECT_TRUE(TypeCheckKey(floating, 'x', "").isNull());
}

TEST(GridRules, UnitQuantities) {
  // The largest unit is taken first: 235 is 2 * 100 + 3 * 10 + 5, and the rest gets the base unit.
  EXPECT_EQ(FormatUnitQuantity(QString::fromUtf8("个;十/10;百/100"), 235), QString::fromUtf8("2百3十5个"));
  EXPECT_EQ(FormatUnitQuantity(QString::fromUtf8("个;打/12"), 24), QString::fromUtf8("2打"));
  // Units with the factor 0 or x are skipped, which also avoids a division by zero.
  EXPECT_EQ(FormatUnitQuantity(QString::fromUtf8("个;箱/0;盒/x;十/10"), 35), QString::fromUtf8("3十5个"));
  EXPECT_EQ(FormatUnitQuantity(QString::fromUtf8("个;件"), 3), QString::fromUtf8("3件"));
}

TEST(GridRules, LedgerDigits) {
  EXPECT_EQ(LedgerDigits(0), QString(10, ' '));
  // The amount is written in fen, 123450, and filled with blanks on the left to ten places.
  EXPECT_EQ(LedgerDigits(1234.5), "    123450");
  EXPECT_EQ(LedgerDigits(99999999.99), "9999999999");
  EXPECT_FALSE(LedgerDigits(100000000));
  // The ten digits fill every place, so none is left for the minus.
  EXPECT_FALSE(LedgerDigits(-99999999.99));
}

TEST(GridRules, WrapsByBytesWithoutSplittingCharacters) {
  tarvix::test::testApplication();
  EXPECT_EQ(WrapByBytes("abcdefgh", 3), QStringList({"abc", "def", "gh"}));
  // A Chinese character takes two bytes in GBK: a中 is 3 bytes, and one more character would make
  // 5, over the limit of 4.
  EXPECT_EQ(WrapByBytes(QString::fromUtf8("a中文字"), 4), QStringList({QString::fromUtf8("a中"), QString::fromUtf8("文字")}));
  EXPECT_EQ(WrapByBytes("ab\r\ncd\nef", 10), QStringList({"ab", "cd", "ef"}));
  // A character wider than the limit still gets a line of its own, so wrapping always advances.
  EXPECT_EQ(WrapByBytes(QString::fromUtf8("中文"), 1), QStringList({QString::fromUtf8("中"), QString::fromUtf8("文")}));
  EXPECT_EQ(GbkByteLength(QString::fromUtf8("a中")), 3);
}

TEST(GridRules, EditMasks) {
  // The optional digit 9 becomes Qt's 0 and the required 0 becomes 9. The leading ! and the middle
  // field are dropped, and the last field gives the blank character.
  EXPECT_EQ(QtInputMaskOf("!99/99/0000;1;_"), "00/00/9999;_");
  EXPECT_EQ(QtInputMaskOf(">LL-000;0; "), ">AA-999; ");
  EXPECT_EQ(QtInputMaskOf("\\A99"), "\\A00;_");
  // N and d are plain text in the source mask but have a meaning in Qt's, so they are escaped. The
  // blank defaults to an underscore.
  EXPECT_EQ(QtInputMaskOf("Nd"), "\\N\\d;_");
  EXPECT_EQ(QtInputMaskOf(""), "");
}
