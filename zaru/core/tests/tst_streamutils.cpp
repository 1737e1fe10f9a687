/*
 * Checks text conversions and the storing of strings in streams against literal results. The
 * table-driven tests keep an input and its expected text in one row and print the input when a row
 * fails. The stream test is one chain: what it saves first is read back in the same order, and the
 * shortened stream at the end is cut from the same bytes.
 */
#include "zaru/core/streamutils.h"

#include "platform/text/streamstrings.h"
#include "platform/text/stringlist.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A run of zeros reads as one 零: 10005.5 has three between its 1 and 5 and gives 壹万零伍元伍角. 整 closes
// only amounts without 角 and 分.
TEST(CurrencyToCapitalization2, AmountsInCapitalNumerals) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {100, "壹佰元整"},
      {10005.5, "壹万零伍元伍角"},
      {1.05, "壹元零伍分"},
      {0.3, "叁角"},
      {-20, "负贰拾元整"},
      {0, "零元整"},
      {10000, "壹万元整"},
      {100000000, "壹亿元整"},
      {100010000, "壹亿零壹万元整"},
      {1001, "壹仟零壹元整"},
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {10000000000000 - 1, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},
      {1000000000000, "壹万亿元整"},
      // cents rounded half to even and carried, never "100 cents"
      {0.995, "壹元整"},
      {0.999, "壹元整"},
      {19.999, "贰拾元整"},
      {0.125, "壹角贰分"},
      {0.135, "壹角肆分"},
      // nothing left after rounding reads as zero
      {0.001, "零元整"},
      {-0.004, "零元整"},
  };
  for (const auto& c : cases) EXPECT_EQ(TUtils_Convert::CurrencyToCapitalization2(c.value), c.expected) << c.value;
}

// The limit applies after rounding to cents: 9999999999999.999 carries to 1e13, which has fourteen
// integer places, while 9999999999999 still passes in the table above.
TEST(CurrencyToCapitalization2, MoreThanThirteenIntegerPlacesAreRefused) {
  for (double v : {1e13, -1e13, 9999999999999.999, 1e15, 1e300})
    EXPECT_THROW(TUtils_Convert::CurrencyToCapitalization2(v), std::invalid_argument) << v;
}

TEST(TextConversions, CodesValuesPinyinAndNumbers) {
  // Without a bracketed prefix the whole text serves as both code and value, but empty brackets
  // give an empty code.
  EXPECT_EQ(TUtils_Convert::GetCode("[01]北京"), "01");
  EXPECT_EQ(TUtils_Convert::GetValue("[01]北京"), "北京");
  EXPECT_EQ(TUtils_Convert::GetCode("北京"), "北京");
  EXPECT_EQ(TUtils_Convert::GetValue("北京"), "北京");
  EXPECT_EQ(TUtils_Convert::GetCode("[]空"), "");
  // The value is cut at 1000 characters, not bytes: no character is split.
  std::string many;
  for (int i = 0; i < 1100; ++i) many += "字";
  EXPECT_EQ(TUtils_Convert::GetValue("[1]" + many).size(), 1000u * 3);

  std::string py;
  TUtils_Convert::PStrToPy("北京市", py);
  EXPECT_EQ(py, "BJS");
  EXPECT_EQ(TUtils_Convert::StrToPY("a-b 中文 1"), "ABZW1");

  const struct {
    double value;
    TFloatFormat format;
    int digits;
    const char* expected;
  } numbers[] = {
      {1234.5, TFloatFormat::ffNumber, 2, "1,234.50"},
      {-1234.5, TFloatFormat::ffNumber, 2, "-1,234.50"},
      {1234.5, TFloatFormat::ffCurrency, 2, "￥1,234.50"},
      {-1234.5, TFloatFormat::ffCurrency, 2, "￥-1,234.50"},
      {1234.5, TFloatFormat::ffFixed, 3, "1234.500"},
      {1234.5, TFloatFormat::ffGeneral, 0, "1235"},
      {0.125, TFloatFormat::ffNumber, 2, "0.13"},
  };
  // An exact tie goes up here, 0.125 to 0.13, whereas CurrencyToCapitalization2 takes the same
  // value to twelve cents.
  for (const auto& n : numbers)
    EXPECT_EQ(TUtils_Convert::FloatToStrF(n.value, n.format, 15, n.digits), n.expected) << n.value;
}

TEST(StreamStrings, StringsAndListsRoundTrip) {
  TStream stream;
  TUtils_Streams::SaveStringToStream(stream, "");
  EXPECT_EQ(stream.bytes(), std::string(4, '\0'));
  TUtils_Streams::SaveStringToStream(stream, "客户");
  TStringList list{"a", "", "中文"};
  TUtils_Streams::SaveStringsToStream(stream, list);

  stream.seek(0);
  std::string s = "x";
  TUtils_Streams::LoadStringFromStream(stream, s);
  EXPECT_EQ(s, "");
  // Peeking twice must give the same text, since it leaves the position alone; the load that
  // follows moves on to the list.
  TUtils_Streams::PeekStringFromStream(stream, s);
  EXPECT_EQ(s, "客户");
  TUtils_Streams::PeekStringFromStream(stream, s);
  EXPECT_EQ(s, "客户");
  TUtils_Streams::LoadStringFromStream(stream, s);
  TStringList back{"old"};
  TUtils_Streams::LoadStringsFromStream(stream, back);
  EXPECT_EQ(back, list);
  EXPECT_EQ(stream.remaining(), 0u);
  // A stream that ends early raises and leaves the position where it was.
  TStream cut(stream.bytes().substr(0, 10));
  // The empty string took four bytes, so six of the ten are left, too few for the length and text
  // of 客户.
  cut.seek(4);
  EXPECT_THROW(TUtils_Streams::LoadStringFromStream(cut, s), tarvix::text::StreamError);
  EXPECT_EQ(cut.position(), 4u);
}

}  // namespace
