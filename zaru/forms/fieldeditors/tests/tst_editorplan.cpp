// What the field editors decide without widgets: dictionary choices texts, the values a date
// editor reads, the keys and texts of the number editor, drop-down dictionary items, lookup
// results and display formats.

#include "zaru/forms/fieldeditors/editorplan.h"
#include "zaru/forms/fieldeditors/interfaceddatetimeedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace text = tarvix::text;

TEST(EditorPlan, DictionaryChoicesOfOneTwoAndThreeParts)
{
    // Only shown when it applies: each row gives the choices text and the three parts expected
    // from it.
    struct Case {
        const char* text;
        const char* dictionary;
        const char* first;
        const char* second;
    };
    // The parts fall back from left to right: a missing first field takes the dictionary's name,
    // and a missing second field takes the first. So "Dic_City;vCity" answers vCity for both
    // fields, and whatever follows the third part is dropped. A select statement may stand where
    // the name does, because its commas do not split the text.
    for (const Case& c :
        std::vector<Case> {{"Dic_City", "Dic_City", "Dic_City", "Dic_City"},
            {"Dic_City;vCity", "Dic_City", "vCity", "vCity"}, {"Dic_City;vCode;vCity", "Dic_City", "vCode", "vCity"},
            {"Dic_City;vCode;vCity;extra", "Dic_City", "vCode", "vCity"},
            // A row without its id field or description: the parts before stand in.
            {"Dic_City;;", "Dic_City", "Dic_City", "Dic_City"}, {"Dic_City;vCity;", "Dic_City", "vCity", "vCity"},
            {"select vCode, vCity from Dic_City;vCode;vCity", "select vCode, vCity from Dic_City", "vCode", "vCity"}}) {
        const TDictionaryChoices parsed = ParseDictionaryChoices(c.text);
        EXPECT_EQ(parsed.Dictionary, c.dictionary) << c.text;
        EXPECT_EQ(parsed.FirstField, c.first) << c.text;
        EXPECT_EQ(parsed.SecondField, c.second) << c.text;
    }
    // A bare name is wrapped in a select of all columns, while text that is already a select
    // passes unchanged, in upper case too.
    EXPECT_EQ(DictionaryQuery("Dic_City"), "select * from Dic_City");
    EXPECT_EQ(DictionaryQuery("SELECT vCode FROM Dic_City"), "SELECT vCode FROM Dic_City");
    // The control word decides which arguments count: a drop-down dictionary joins dictionary, id
    // field and field name, a strict enumeration takes the last argument alone.
    EXPECT_EQ(DictionaryRowChoices("下拉字典", "Dic_City", "vCode", "城市", "a;b"), "Dic_City;vCode;城市");
    EXPECT_EQ(DictionaryRowChoices("严格枚举", "Dic_City", "vCode", "城市", "a;b"), "a;b");
    // A semicolon at the end closes the last item and opens no empty one, but an empty item in the
    // middle is kept.
    EXPECT_EQ(SplitChoices("手机;传真;"), (std::vector<std::string> {"手机", "传真"}));
    EXPECT_EQ(SplitChoices("a;;b"), (std::vector<std::string> {"a", "", "b"}));
    EXPECT_TRUE(SplitChoices("").empty());
}

TEST(EditorPlan, ADateEditorReadsDatesMonthsAndTimesOfToday)
{
    // A fixed day makes the rows that hold only a time predictable: "08:30" has to land on
    // 2026-03-05.
    const text::DateTime today = text::encodeDate(2026, 3, 5);
    struct Case {
        const char* value;
        const char* format;
        // Clear, Show and Unchanged are separate outcomes: empty text empties the editor,
        // unreadable text leaves it as it was.
        TDateValue::TAction action;
        const char* shown; // yyyy-mm-dd hh:nn:ss
    };
    // "2013-10" is read as a month only when the format asks for one, in either letter case;
    // without a format it changes nothing. "24:00" becomes 23:59 of the same day, so the date does
    // not roll over to the next one.
    for (const Case& c : std::vector<Case> {
             {"", "", TDateValue::Clear, ""},
             {"2013-10", "YYYY-MM", TDateValue::Show, "2013-10-01 00:00:00"},
             {"2013-10", "yyyy-mm", TDateValue::Show, "2013-10-01 00:00:00"},
             {"2013-10", "", TDateValue::Unchanged, ""},
             {"2013-10-17", "yyyy-mm-dd", TDateValue::Show, "2013-10-17 00:00:00"},
             {"2013-10-17 08:30", "", TDateValue::Show, "2013-10-17 08:30:00"},
             {"24:00", "hh:nn", TDateValue::Show, "2026-03-05 23:59:00"},
             {"2013-10-17 24:00", "", TDateValue::Show, "2013-10-17 23:59:00"},
             {"08:30", "", TDateValue::Show, "2026-03-05 08:30:00"},
             {"不是日期", "", TDateValue::Unchanged, ""},
             {"2013-13-01", "", TDateValue::Unchanged, ""},
         }) {
        const TDateValue value = ReadDateValue(c.value, c.format, today);
        EXPECT_EQ(value.Action, c.action) << c.value;
        if (value.Action == TDateValue::Show) {
            EXPECT_EQ(text::formatDateTime("yyyy-mm-dd hh:nn:ss", value.Value), c.shown) << c.value;
        }
    }
    // Without a format the text depends on the value: a time of day is written out, midnight
    // leaves the bare date. The last argument asks for the time alone, and a given format still
    // decides its shape.
    const text::DateTime morning = text::parseDateTime("2013-10-17 08:30:00");
    EXPECT_EQ(DateValueText(morning, "YYYY-MM", false), "2013-10");
    EXPECT_EQ(DateValueText(morning, "", false), "2013-10-17 08:30:00");
    EXPECT_EQ(DateValueText(text::dateOf(morning), "", false), "2013-10-17");
    EXPECT_EQ(DateValueText(morning, "", true), "08:30:00");
    EXPECT_EQ(DateValueText(morning, "hh:nn", true), "08:30");
}

TEST(EditorPlan, DisplayFormatsInTheEditsLetters)
{
    // In the program's formats n is the minute and m the month; Qt wants mm for minutes, MM for
    // months and HH for the 24-hour clock. Quoted text is passed through.
    EXPECT_EQ(QtDateTimeFormat("yyyy-mm-dd"), "yyyy-MM-dd");
    EXPECT_EQ(QtDateTimeFormat("YYYY-MM"), "yyyy-MM");
    EXPECT_EQ(QtDateTimeFormat("yyyy-mm-dd hh:nn:ss"), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(QtDateTimeFormat("hh:mm"), "HH:mm"); // m right after the hour is the minute
    EXPECT_EQ(QtDateTimeFormat("yyyy'年'mm'月'"), "yyyy'年'MM'月'");
}

TEST(EditorPlan, NumbersTakeDigitsPointAndBackspace)
{
    // Backspace has to pass as well, or a key filter built on this function would block deleting.
    for (char32_t key : {U'0', U'9', U'.', U'\b'})
        EXPECT_TRUE(NumberKeyAccepted(key)) << static_cast<int>(key);
    // Signs and the exponent letter are refused, so neither "-5" nor "1e5" can be typed.
    for (char32_t key : {U'a', U'-', U'+', U' ', U',', U'数', U'e'})
        EXPECT_FALSE(NumberKeyAccepted(key)) << static_cast<int>(key);
    // Text that is empty or no number shows as "0", never as an empty field.
    EXPECT_EQ(NumberTextShown(""), "0");
    EXPECT_EQ(NumberTextShown("12a"), "0");
    EXPECT_EQ(NumberTextShown("12.5"), "12.5");
}

TEST(EditorPlan, DictionaryItemsAndLookupResults)
{
    // The first bar separates code and value, and later bars belong to the value. Without a bar
    // both parts are empty.
    EXPECT_EQ(DictItemCode("01|北京"), "01");
    EXPECT_EQ(DictItemValue("01|北京"), "北京");
    EXPECT_EQ(DictItemValue("01|北京|东城"), "北京|东城");
    EXPECT_EQ(DictItemCode("北京"), "");
    EXPECT_EQ(DictItemValue("北京"), "");
    // 北京 is there twice, under 01 and 03, to show that a search by value answers the first match;
    // -1 means not found.
    const std::vector<std::string> items {"01|北京", "02|上海", "03|北京"};
    EXPECT_EQ(FindDictItemByCode(items, "02"), 1);
    EXPECT_EQ(FindDictItemByValue(items, "北京"), 0);
    EXPECT_EQ(FindDictItemByValue(items, "广州"), -1);

    // Field names match without regard to case. A lone pair answers even under another name, while
    // among two pairs an unknown name gives nothing.
    EXPECT_EQ(LookedUpValue({"iNo=3", "vPhoneKind=传真"}, "vphonekind"), "传真");
    EXPECT_EQ(LookedUpValue({"vPhoneKind=传真"}, "Dic_PhoneKind"), "传真");
    EXPECT_EQ(LookedUpValue({"iNo=3", "vPhoneKind=传真"}, "vOther"), std::nullopt);
    EXPECT_EQ(LookedUpValue({}, "vPhoneKind"), std::nullopt);
}
