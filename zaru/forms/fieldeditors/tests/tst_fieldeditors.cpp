// The interfaced field editors as widgets: what the factory makes of every control-type word, how
// each editor shows and reads a value, the date editor's calendar, the number editor's keys and
// the drop-down dictionary's properties and field maps.

#include "tests/support/testapplication.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/forms/fieldeditors/editorfactory.h"
#include "zaru/forms/fieldeditors/interfacedcheckbox.h"
#include "zaru/forms/fieldeditors/interfacedcombodict.h"
#include "zaru/forms/fieldeditors/interfaceddatetimeedit.h"
#include "zaru/forms/fieldeditors/interfacededitors.h"
#include "zaru/forms/fieldeditors/tests/thrownby.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Pins today to 2026-03-05 while a test runs and empties the hook afterwards, so that the fixed
// day does not reach tests outside this fixture.
class FieldEditorsTest : public testing::Test {
protected:
    FieldEditorsTest()
    {
        SetTodayHook([] { return QDate(2026, 3, 5); });
    }
    ~FieldEditorsTest() override { SetTodayHook({}); }

    // Members are built in the order declared and Qt needs its application before the first
    // widget, so app has to stay above parent.
    QApplication& app = tarvix::test::testApplication();
    QWidget parent;
};

TEST_F(FieldEditorsTest, TheFactoryMakesOneEditorPerWord)
{
    struct Case {
        const char* word;
        // A reference, because type_info cannot be copied; the objects typeid names live as long
        // as the program.
        const std::type_info& type;
        const char* controlType;
        const char* controlName; // the control's name for the editor name "x"
        bool dropDownList;
        bool readOnly;
    };
    // The strict words share a class with their plain forms and differ in one switch: a strict
    // enumeration is a drop-down list, a strict dictionary a read-only edit. An empty word gives
    // the plain text editor, and 颜色 gets a memo.
    const std::vector<Case> cases {
        {"", typeid(TInterfacedEditor), "描述", "EDT_x", false, false},
        {"描述", typeid(TInterfacedEditor), "描述", "EDT_x", false, false},
        {"数值", typeid(TInterfacedNumbericEdit), "数值", "NumEdit_x", false, false},
        {"枚举", typeid(TInterfacedCombobox), "枚举", "COMBO_x", false, false},
        {"严格枚举", typeid(TInterfacedCombobox), "严格枚举", "COMBO_x", true, false},
        {"字典", typeid(TInterfacedButtonEdit), "字典", "ButtonEdit_x", false, false},
        {"严格字典", typeid(TInterfacedButtonEdit), "严格字典", "ButtonEdit_x", false, true},
        {"下拉字典", typeid(TInterfacedComboDict), "下拉字典", "COMBO_x", true, false},
        {"日期", typeid(TInterfacedDateTimeEdit), "日期", "DTP_x", false, false},
        {"时间", typeid(TInterfacedDateTimeEdit), "时间", "DTP_x", false, false},
        {"真假", typeid(TInterfacedCheckBox), "真假", "CHK_x", false, false},
        {"备注", typeid(TInterfacedMemo), "备注", "EDT_x", false, false},
        {"颜色", typeid(TInterfacedMemo), "颜色", "EDT_x", false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TEditInterface> editor
            = TEditorFactory::CreateEditorByType("名称", c.word, false, &parent, "", "甲;乙;");
        // typeid of a reference to a polymorphic object gives the class that was really made,
        // which is what the table compares.
        const TEditInterface& made = *editor;
        EXPECT_EQ(typeid(made), c.type) << c.word;
        // The control type is what the editor is, the data type the word it was asked for. They
        // part for the empty word: 描述 against "".
        EXPECT_EQ(editor->GetControlType(), c.controlType) << c.word;
        EXPECT_EQ(editor->GetDataType(), c.word) << c.word;
        EXPECT_FALSE(editor->GetCanBeNull()) << c.word;
        editor->SetEditorName("x");
        EXPECT_EQ(editor->GetLabel()->objectName(), "LB_x") << c.word;
        EXPECT_EQ(editor->GetControl()->objectName(), c.controlName) << c.word;
        if (auto* combo = dynamic_cast<TInterfacedCombobox*>(editor.get())) {
            EXPECT_EQ(combo->IsDropDownList(), c.dropDownList) << c.word;
            // The exact type is tested because the cast also lets derived classes through, and
            // only the plain combination box is expected to split the choices into items.
            if (typeid(made) == typeid(TInterfacedCombobox)) {
                EXPECT_EQ(combo->Items(), (std::vector<std::string> {"甲", "乙"})) << c.word;
            }
        }
        if (auto* lookup = dynamic_cast<TInterfacedButtonEdit*>(editor.get())) {
            EXPECT_EQ(lookup->Edit()->isReadOnly(), c.readOnly) << c.word;
            // A lookup keeps the choices text whole, with its last semicolon, where the
            // combination box turns the same text into two items.
            EXPECT_EQ(lookup->GetValueChoices(), "甲;乙;");
        }
        if (auto* memo = dynamic_cast<TInterfacedMemo*>(editor.get())) {
            EXPECT_EQ(
                memo->Memo()->placeholderText().toStdString(), std::string(c.word) == "颜色" ? "控件类型：'颜色'" : "")
                << c.word;
            EXPECT_EQ(editor->GetValue(), ""); // the grey text is never a value
        }
    }
    // For a date the last argument is the display format and no list of choices; the value before
    // it is both shown and kept as the default.
    auto dated = TEditorFactory::CreateEditorByType("日期", "日期", true, &parent, "2026-01-02", "yyyy-mm-dd");
    EXPECT_EQ(dated->GetValue(), "2026-01-02");
    EXPECT_EQ(dated->GetDefaultValue(), "2026-01-02");
    // The field's name appears as the tool tip of a date editor but as the grey text of a text
    // editor.
    EXPECT_TRUE(static_cast<TInterfacedDateTimeEdit&>(*dated).DateTimeEdit()->toolTip() == "日期");
    auto hinted = TEditorFactory::CreateEditorByType("电话类别", "描述", true, &parent, "手机", "");
    EXPECT_EQ(static_cast<TInterfacedEditor&>(*hinted).Edit()->placeholderText(), "电话类别");
    EXPECT_EQ(hinted->GetValue(), "手机");
}

TEST_F(FieldEditorsTest, TextEditorsLimitTheirLength)
{
    TInterfacedEditor edit("", &parent);
    edit.SetControlType("枚举");
    EXPECT_EQ(edit.GetControlType(), "描述"); // whatever was set
    // The limit ignores the sign while the getter answers the size as it was set: -4 cuts "123456"
    // to "1234". Zero lifts the limit.
    edit.SetFieldSize(-4);
    EXPECT_EQ(edit.GetFieldSize(), -4);
    edit.SetValue("123456");
    EXPECT_EQ(edit.GetValue(), "1234");
    edit.SetFieldSize(0);
    edit.SetValue("123456");
    EXPECT_EQ(edit.GetValue(), "123456");

    TInterfacedMemo memo("", &parent);
    memo.SetFieldSize(3);
    // The size counts characters, not bytes: the four characters take twelve bytes in UTF-8, and a
    // size of 3 keeps three of them whole.
    memo.SetValue("一二三四");
    EXPECT_EQ(memo.GetValue(), "一二三");
}

TEST_F(FieldEditorsTest, ACombinationShowsOnlyItsItemsInDropDownListStyle)
{
    TInterfacedCombobox combo("", &parent);
    combo.SetItems({"手机", "传真"});
    combo.SetValue("座机");
    EXPECT_EQ(combo.GetValue(), "座机"); // typed freely
    combo.SetDropDownList(true);
    combo.SetValue("传真");
    EXPECT_EQ(combo.GetValue(), "传真");
    // A value outside the items deselects, so the editor reads as empty and does not keep 传真 from
    // before.
    combo.SetValue("座机");
    EXPECT_EQ(combo.ComboBox()->currentIndex(), -1);
    EXPECT_EQ(combo.GetValue(), "");
}

TEST_F(FieldEditorsTest, TheDateEditorShowsReadsAndClears)
{
    TInterfacedDateTimeEdit date("", &parent);
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_EQ(date.GetValue(), "");
    date.SetValue("2013-10-17 08:30:00");
    EXPECT_EQ(date.GetValue(), "2013-10-17 08:30:00"); // no format: the time of day is kept
    // Unreadable text must not destroy a value already there; only empty text clears it.
    date.SetValue("不是日期");
    EXPECT_EQ(date.GetValue(), "2013-10-17 08:30:00");
    date.SetValue("2013-10-18");
    EXPECT_EQ(date.GetValue(), "2013-10-18");
    date.SetValue("");
    EXPECT_TRUE(date.IsEmpty());

    // The format has to be set before the value, since "2013-10" is readable only under a month
    // format. The editor then holds the first of that month.
    date.SetEditorFormat("YYYY-MM");
    EXPECT_EQ(date.GetFormat(), "YYYY-MM");
    date.SetValue("2013-10");
    EXPECT_EQ(date.DateTimeEdit()->date(), QDate(2013, 10, 1));
    EXPECT_EQ(date.GetValue(), "2013-10");

    TInterfacedDateTimeEdit time("", &parent);
    time.SetTimeKind(true);
    time.SetEditorFormat("hh:nn");
    // The date part comes from the hook, so 24:00 is held as 23:59 on 2026-03-05.
    time.SetValue("24:00");
    EXPECT_EQ(time.DateTimeEdit()->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(23, 59)));
    EXPECT_EQ(time.GetValue(), "23:59");

    // The month format set above would show today as "2026-03", so the full format is set before
    // the button is pressed.
    date.SetEditorFormat("yyyy-mm-dd");
    date.Calendar()->TodayButton->click();
    EXPECT_EQ(date.GetValue(), "2026-03-05");
    date.Calendar()->ClearButton->click();
    EXPECT_EQ(date.GetValue(), "");
}

TEST_F(FieldEditorsTest, TheNumberEditorTakesDigitsOnly)
{
    TInterfacedNumbericEdit number("", &parent);
    number.SetValue("");
    EXPECT_EQ(number.GetValue(), "0");
    number.SetValue("abc");
    EXPECT_EQ(number.GetValue(), "0");
    number.SetValue("12.5");
    EXPECT_EQ(number.GetValue(), "12.5");
    number.SetValue("");
    // An empty value leaves "0" in the field, and typing would go on behind it; clearing the line
    // edit itself starts the keys from nothing.
    number.Edit()->clear();
    // The keys a, -, blank and x are dropped, and 1, 2, the point and 5 remain.
    QTest::keyClicks(number.Edit(), "1a2.-5 x");
    EXPECT_EQ(number.GetValue(), "12.5");
    // Deleting the 5 leaves "12.", and the half-typed number is answered as it stands.
    QTest::keyClick(number.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(number.GetValue(), "12.");
    number.SetFieldSize(2);
    number.SetValue("12345");
    EXPECT_EQ(number.GetValue(), "12345"); // the size is for the checks
}

TEST_F(FieldEditorsTest, TheDropDownDictionaryReadsAndChoosesByCodeOrValue)
{
    TInterfacedComboDict dict("", &parent);
    dict.SetChoices("Dic_City;vCode;vCity");
    EXPECT_EQ(dict.GetVMatchDictionary(), "Dic_City");
    EXPECT_EQ(dict.GetIDField(), "vCode");
    EXPECT_EQ(dict.GetDescribeField(), "vCity");
    // Each item holds code and value in one text; the properties read and choose by one half,
    // GetValue answers the whole.
    dict.SetItems({"01|北京", "02|上海"});
    // With no item chosen a known property reads as empty; only an unknown name throws.
    EXPECT_EQ(dict.GetProperty("code"), "");
    // Property names ignore case, and setting one selects the item whose half matches, so the
    // other half follows: 上海 brings the code 02.
    dict.SetProperty("VALUE", "上海");
    EXPECT_EQ(dict.GetValue(), "02|上海");
    EXPECT_EQ(dict.GetProperty("code"), "02");
    EXPECT_EQ(dict.GetProperty("Value"), "上海");
    dict.SetProperty("Code", "01");
    EXPECT_EQ(dict.GetProperty("VALUE"), "北京");
    // No item has the code 09, so the selection is dropped and 01 does not stay behind.
    dict.SetProperty("CODE", "09");
    EXPECT_EQ(dict.GetValue(), "");
    dict.SetValue("02|上海");
    EXPECT_EQ(dict.GetProperty("CODE"), "02");
    EXPECT_EQ(thrownBy([&] { dict.GetProperty("X"); }), "不存在的属性X");
    EXPECT_EQ(thrownBy([&] { dict.SetProperty("Text", "1"); }), "不存在的属性Text");

    EXPECT_EQ(dict.GetFmCount(), 0);
    // Maps keep the order in which they were added and are numbered from 0, so with two of them 2
    // and -1 are both out of range and throw with the number in the message.
    dict.AddFieldMap("CODE", "vCityCode");
    dict.AddFieldMap("VALUE", "vCity");
    EXPECT_EQ(dict.GetFmCount(), 2);
    EXPECT_EQ(dict.GetFieldMapProperty(1), "VALUE");
    EXPECT_EQ(dict.GetFieldMapField(0), "vCityCode");
    EXPECT_EQ(thrownBy([&] { dict.GetFieldMapField(2); }), "不存在的FieldMapID2");
    EXPECT_EQ(thrownBy([&] { dict.GetFieldMapProperty(-1); }), "不存在的FieldMapID-1");
}

} // namespace
