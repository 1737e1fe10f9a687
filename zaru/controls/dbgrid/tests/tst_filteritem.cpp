/*
 * Checks how a filter item decides on the current record of a dataset, for numbers, texts,
 * booleans and dates. The fixture keeps a single record and a fixed today: a helper writes a value
 * into that record, builds an item from an operator and a comparison value, and returns the item's
 * verdict. Operators are the Chinese words themselves, passed as text. The last test goes one step
 * up, to lists of items and to the value rows and filter kinds offered for a field.
 */
#include "zaru/controls/dbgrid/filteritem.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"
#include "platform/text/datetime.h"
#include "zaru/controls/controlhooks.h"

#include <gtest/gtest.h>

using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Variant;
using tarvix::FieldType;

namespace {

// Has one record that the helpers overwrite field by field, so a value set earlier stays in its
// field until the next Set on it.
class FilterItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.fieldDefs() = {{"dDate", FieldType::DateTime},
                      {"nAmount", FieldType::Float},
                      {"vName", FieldType::String, 20},
                      {"bFlag", FieldType::Boolean}};
    ds.createDataSet();
    // The record is empty at first, but it must exist, because Set edits the current record and
    // never adds one.
    ds.appendRecord({});
    Today(2026, 3, 5);  // a Thursday
  }
  // The hook is set through a free function and outlives the fixture, so it has to be taken out
  // again for the tests that follow.
  void TearDown() override { SetTodayHook({}); }

  void Today(int y, int m, int d) {
    // The date parts are captured by value, since the hook is called after this method has
    // returned.
    SetTodayHook([=] { return QDate(y, m, d); });
  }
  void Set(const char* field, const Variant& value) {
    ds.edit();
    ds.fieldByName(field).setAsVariant(value);
    ds.post();
  }
  bool Date(const char* op, const QDate& day, const char* value = "") {
    // Adding 0.4 of a day puts the field at 09:36, so a comparison by day must ignore the time to
    // pass.
    Set("dDate", Variant::dateTime(tarvix::text::encodeDate(day.year(), day.month(), day.day()) + 0.4));
    TFilterItem item{"dDate", TFilterType::ftFilterDate, op, value};
    return item.CanAccept(ds);
  }
  bool Number(const char* op, double field, const char* value) {
    Set("nAmount", field);
    TFilterItem item{"nAmount", TFilterType::ftFilterNumber, op, value};
    return item.CanAccept(ds);
  }
  bool Text(const char* op, const char* field, const char* value) {
    Set("vName", field);
    TFilterItem item{"vName", TFilterType::ftFilterText, op, value};
    return item.CanAccept(ds);
  }

  ClientDataSet ds;
};

}  // namespace

TEST_F(FilterItemTest, NumbersCompareWithinATolerance) {
  // The limit lies around 0.001: 10.0005 counts as equal to 10 and so is not greater, while 10.002
  // is. Downwards, 9.9995 still passes as at least 10 and 9.998 does not.
  EXPECT_FALSE(Number("大于", 10.0005, "10"));
  EXPECT_TRUE(Number("大于", 10.002, "10"));
  EXPECT_TRUE(Number("大于等于", 9.9995, "10"));
  EXPECT_FALSE(Number("大于等于", 9.998, "10"));
  EXPECT_TRUE(Number("等于", 10.0005, "10"));
  EXPECT_FALSE(Number("不等于", 10.0005, "10"));
  EXPECT_TRUE(Number("小于", 9.99, "10"));
  EXPECT_TRUE(Number("小于等于", 10.0009, "10"));
  EXPECT_TRUE(Number("未知", 1, "10")) << "an operator the kind does not know accepts";

  TFilterItem empty{"nAmount", TFilterType::ftFilterNumber, "等于", ""};
  Set("nAmount", 0.0);
  EXPECT_TRUE(empty.CanAccept(ds));
  // CanAccept writes back into the item, so the comparison value differs after the call. This is
  // why the item is kept in a variable.
  EXPECT_EQ(empty.EqualValue, "0") << "an empty number value stays 0";
  TFilterItem bad{"nAmount", TFilterType::ftFilterNumber, "等于", "十"};
  // A value that is no number raises an error and is not treated as a refused record.
  EXPECT_THROW(bad.CanAccept(ds), EFilterConvertError);
  TFilterItem missing{"vNone", TFilterType::ftFilterText, "(全部)", ""};
  // The field is looked up even for (全部): the operator that accepts everything still throws when
  // the dataset has no such field.
  EXPECT_THROW(missing.CanAccept(ds), tarvix::dataset::DataSetError);
}

TEST_F(FilterItemTest, TextsAreCaseSensitiveAndAllAcceptsEverything) {
  EXPECT_TRUE(Text("包含", "北京ABC公司", "ABC"));
  EXPECT_FALSE(Text("包含", "北京ABC公司", "abc"));
  EXPECT_TRUE(Text("不包含", "北京ABC公司", "abc"));
  EXPECT_TRUE(Text("等于", "北京", "北京"));
  // The trailing blank counts, as texts are compared untrimmed.
  EXPECT_FALSE(Text("等于", "北京 ", "北京"));
  EXPECT_TRUE(Text("不等于", "Beijing", "beijing"));
  // (全部) wins over the kind: date, number and boolean items accept the text field vName without
  // trying to convert x.
  for (TFilterType type : {TFilterType::ftFilterDate, TFilterType::ftFilterNumber, TFilterType::ftFilterText,
                           TFilterType::ftFilterBoolean}) {
    TFilterItem all{"vName", type, "(全部)", "x"};
    EXPECT_TRUE(all.CanAccept(ds));
    // Accepting and being valid are separate answers: an item that filters nothing accepts the
    // record but is not valid.
    EXPECT_FALSE(all.IsValid());
  }
  Set("bFlag", true);
  // For booleans the operator itself is the wanted value, and the comparison value is left empty.
  TFilterItem yes{"bFlag", TFilterType::ftFilterBoolean, "是", ""};
  TFilterItem no{"bFlag", TFilterType::ftFilterBoolean, "否", ""};
  EXPECT_TRUE(yes.CanAccept(ds));
  EXPECT_FALSE(no.CanAccept(ds));
  EXPECT_EQ(yes.ToString(), "FieldName=bFlag,EqualValue=");
  yes.SetFieldTypeName("数值");
  EXPECT_EQ(yes.FilterType, TFilterType::ftFilterNumber);
  // An unknown kind name is ignored, so the number kind set before stays.
  yes.SetFieldTypeName("别的");
  EXPECT_EQ(yes.FieldTypeName(), "数值");
}

TEST_F(FilterItemTest, RelativeDates) {
  const QDate t(2026, 3, 5);
  EXPECT_TRUE(Date("今天", t));
  EXPECT_TRUE(Date("昨天", t.addDays(-1)));
  EXPECT_TRUE(Date("明天", t.addDays(1)));
  EXPECT_FALSE(Date("明天", t));
  // Today is March 5, so N = 3 means March 2 and neither a day between nor today itself.
  EXPECT_TRUE(Date("最近N天", t.addDays(-3), "3"));
  EXPECT_FALSE(Date("最近N天", t.addDays(-2), "3")) << "exactly N days back, not within";
  EXPECT_FALSE(Date("最近N天", t, "3"));
  EXPECT_TRUE(Date("随后N天", t.addDays(4), "4"));
  EXPECT_TRUE(Date("等于", t, "2026-03-05"));
  EXPECT_TRUE(Date("大于", t, "2026-03-04 23:59"));
  // The field stands at 09:36 of that day, later than its midnight, and still is not greater: only
  // the days are compared.
  EXPECT_FALSE(Date("大于", t, "2026-03-05"));
  EXPECT_TRUE(Date("小于等于", t, "2026-03-05"));
  EXPECT_TRUE(Date("大于", t, "")) << "no date compares with day 0";

  // The week of Thursday March 5 runs from Monday March 2 to Sunday March 8; March 9 already
  // belongs to the next one.
  EXPECT_TRUE(Date("这个星期", QDate(2026, 3, 2)));
  EXPECT_TRUE(Date("这个星期", QDate(2026, 3, 8)));
  EXPECT_FALSE(Date("这个星期", QDate(2026, 3, 9)));
  // Sundays close the weeks on either side as well: March 1 ends the last week and March 15 the
  // next.
  EXPECT_TRUE(Date("上个星期", QDate(2026, 3, 1)));
  EXPECT_TRUE(Date("下个星期", QDate(2026, 3, 15)));

  // On a Sunday the week is the one that began on the Monday before.
  Today(2026, 3, 8);
  EXPECT_TRUE(Date("这个星期", QDate(2026, 3, 2)));
  EXPECT_FALSE(Date("这个星期", QDate(2026, 3, 9)));
  EXPECT_TRUE(Date("下个星期", QDate(2026, 3, 9)));

  Today(2026, 1, 15);
  // From January the month before lies in the old year. December 2026 has the right month but the
  // wrong year and must be refused.
  EXPECT_TRUE(Date("上月", QDate(2025, 12, 31)));
  EXPECT_FALSE(Date("上月", QDate(2026, 12, 1)));
  EXPECT_TRUE(Date("本月", QDate(2026, 1, 1)));
  Today(2025, 12, 20);
  // The same step forwards: after December 2025 comes January 2026.
  EXPECT_TRUE(Date("下月", QDate(2026, 1, 31)));

  Today(2026, 3, 5);
  // Both ends of 2025 count, so last year is the calendar year and not the 365 days before today.
  EXPECT_TRUE(Date("去年", QDate(2025, 1, 1)));
  EXPECT_TRUE(Date("去年", QDate(2025, 12, 31)));
  EXPECT_FALSE(Date("去年", QDate(2024, 12, 31)));
  EXPECT_TRUE(Date("今年", QDate(2026, 12, 31)));
  EXPECT_TRUE(Date("明年", QDate(2027, 6, 1)));
  EXPECT_FALSE(Date("明年", QDate(2026, 6, 1)));
}

TEST_F(FilterItemTest, ConditionsAndValueRows) {
  std::vector<std::unique_ptr<TFilterItem>> items;
  items.push_back(std::make_unique<TFilterItem>(TFilterItem{"vName", TFilterType::ftFilterText, "包含", "北"}));
  items.push_back(std::make_unique<TFilterItem>(TFilterItem{"nAmount", TFilterType::ftFilterNumber, "大于", "5"}));
  Set("vName", "北京");
  Set("nAmount", 6.0);
  EXPECT_TRUE(AcceptsAll(items, ds));
  // Only the amount changes, from 6 to 4; one refusing item is enough to turn the record down.
  Set("nAmount", 4.0);
  EXPECT_FALSE(AcceptsAll(items, ds));

  ClientDataSet many;
  many.fieldDefs() = {{"vCity", FieldType::String, 10}, {"iNo", FieldType::Integer}};
  many.createDataSet();
  // Forty different cities, more than the 30 that DistinctFieldTexts returns when no limit is
  // given.
  for (int i = 0; i < 40; ++i) many.appendRecord({QString("城市%1").arg(i).toStdString(), i});
  many.appendRecord({" Shanghai ", 0});
  many.first();
  EXPECT_EQ(DistinctFieldTexts(many, "vCity").size(), 30);
  many.last();
  many.appendRecord({"shanghai", 0});
  many.appendRecord({"SHANGHAI", 0});
  many.appendRecord({"北京", 0});
  // The first call started on the first record and this one starts on the last, so the result must
  // not depend on where the dataset stands.
  many.last();
  // The first 40 entries are the numbered cities. Of the rest, Shanghai loses its outer blanks,
  // and shanghai and SHANGHAI count as repeats of it, so the first spelling stays.
  EXPECT_EQ(DistinctFieldTexts(many, "vCity", 100).mid(40), (QStringList{"Shanghai", "北京"}));
  EXPECT_TRUE(DistinctFieldTexts(many, "iNo").isEmpty()) << "numbers offer no value rows";
  EXPECT_EQ(FilterTypeOfField(FieldType::Currency), TFilterType::ftFilterNumber);
  EXPECT_EQ(FilterTypeOfField(FieldType::Date), TFilterType::ftFilterDate);
  EXPECT_EQ(FilterTypeOfField(FieldType::Memo), TFilterType::ftFilterText);
  // A blob cannot be filtered, which is reported as no kind at all and not as a text filter.
  EXPECT_EQ(FilterTypeOfField(FieldType::Blob), std::nullopt);
}
