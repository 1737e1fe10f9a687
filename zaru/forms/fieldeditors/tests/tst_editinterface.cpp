// The base of the interfaced field editors: its checks and their messages, the property and field
// map access, the focus hint, and the check-box member.

#include "tests/support/testapplication.h"
#include "zaru/forms/fieldeditors/interfacedcheckbox.h"
#include "zaru/forms/fieldeditors/tests/thrownby.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The least a derived editor has to add: a label and a line edit.
class TLineEditor : public TEditInterface {
public:
    // Passes its own name to the base, which a later test reads back as the control type.
    explicit TLineEditor(QWidget* Parent)
        : TEditInterface("TLineEditor")
        , FLabel(new QLabel(Parent))
        , FEdit(new QLineEdit(Parent))
    {
        AdoptWidgets(FLabel, FEdit);
        CallEditEnterOnFocus(FEdit);
    }
    QLabel* GetLabel() override { return FLabel; }
    QWidget* GetControl() override { return FEdit; }
    void SetValue(const std::string& Text) override { FEdit->setText(QString::fromStdString(Text)); }
    void SetEditorName(const std::string& Name) override { FEdit->setObjectName(QString::fromStdString(Name)); }
    void SetEditorEnabled(bool Enabled) override { FEdit->setEnabled(Enabled); }
    void SetFocus() override { FEdit->setFocus(); }
    std::string GetValue() override { return FEdit->text().toStdString(); }

    QLabel* FLabel;
    QLineEdit* FEdit;
};

// Gives the tests an application and a parent widget. Members are initialised in the order
// declared, and Qt needs the application before the first widget, so app must stay above parent.
class EditInterfaceTest : public testing::Test {
protected:
    QApplication& app = tarvix::test::testApplication();
    QWidget parent;
};

// Runs each row on a fresh editor, so no setting carries over. The rows pin the order of the
// checks, emptiness before length, and how the caption is quoted: a trailing colon and the spaces
// after it are dropped.
TEST_F(EditInterfaceTest, ChecksInOrderWithTheQuotedCaption)
{
    struct Case {
        const char* label;
        bool canBeNull;
        int size;
        const char* type;
        const char* value;
        const char* message; // empty: valid
    };
    // A positive size is a maximum, a negative one an exact length, 0 no check. So -6 takes
    // "100080" but refuses the 5 bytes of "10008". The number check runs only for type "数值", lets
    // empty text pass and names the field by its reference name instead of the caption.
    const std::vector<Case> cases {
        {"名称:", false, 0, "", "", "\"名称\"不可为空"},
        {"名称:  ", false, 0, "", "x", ""},
        {"名称", true, 0, "", "", ""},
        // Lengths count GB18030 bytes: two Chinese characters are four.
        {"简称:", true, 3, "", "华天", "\"简称\"的长度不能超过3"},
        {"简称:", true, 4, "", "华天", ""},
        {"邮编:", true, -6, "", "100080", ""},
        {"邮编:", true, -6, "", "10008", "\"邮编\"的长度必须是6"},
        // Empty and required fails on emptiness first, not on its length.
        {"邮编:", false, -6, "", "", "\"邮编\"不可为空"},
        {"数量:", true, 0, "数值", "12a", "iQty为数值类型,不能填入字母"},
        {"数量:", true, 0, "数值", "1.5", ""},
        {"数量:", true, 0, "数值", "", ""},
        {"数量:", true, 0, "描述", "12a", ""},
    };
    for (const Case& c : cases) {
        TLineEditor editor(&parent);
        editor.GetLabel()->setText(QString::fromUtf8(c.label));
        editor.SetCanBeNull(c.canBeNull);
        editor.SetFieldSize(c.size);
        editor.SetDataType(c.type);
        editor.SetRefName("iQty");
        editor.SetValue(c.value);
        // Compared for valid rows too, which proves that CheckValid writes no message when it
        // succeeds.
        std::string message;
        EXPECT_EQ(editor.CheckValid(message), std::string(c.message).empty()) << c.label << " " << c.value;
        EXPECT_EQ(message, c.message) << c.label << " " << c.value;
    }
}

// Property names match in any case, and an unknown one throws with the name as the caller wrote
// it.
TEST_F(EditInterfaceTest, ValueIsItsOnePropertyAndItsOneFieldMap)
{
    TLineEditor editor(&parent);
    editor.SetRefName("vName");
    editor.SetProperty("value", "甲");
    EXPECT_EQ(editor.GetProperty("VaLuE"), "甲");
    EXPECT_EQ(thrownBy([&] { editor.GetProperty("X"); }), "不存在的属性X");
    EXPECT_EQ(thrownBy([&] { editor.SetProperty("Text", "乙"); }), "不存在的属性Text");
    EXPECT_EQ(editor.GetValue(), "甲");

    EXPECT_EQ(editor.GetFmCount(), 1);
    EXPECT_EQ(editor.GetFieldMapProperty(0), "Value");
    EXPECT_EQ(editor.GetFieldMapField(0), "vName");
    // An index past the single map gives empty text instead of throwing.
    EXPECT_EQ(editor.GetFieldMapProperty(1), "");
    EXPECT_EQ(editor.GetFieldMapField(1), "");
    // Mapping the value property to a field replaces the reference name, so there is still just
    // one map.
    editor.AddFieldMap("VALUE", "vOther");
    EXPECT_EQ(editor.GetRefName(), "vOther");
    EXPECT_EQ(thrownBy([&] { editor.AddFieldMap("Foo", "vFoo"); }), "不支持的PropertyName");

    // Without an explicit type the class name given to the constructor is reported.
    EXPECT_EQ(editor.GetControlType(), "TLineEditor");
    editor.SetControlType("描述");
    EXPECT_EQ(editor.GetControlType(), "描述");
    // The default also becomes the current value at once, replacing "甲".
    editor.SetDefaultValue("默认");
    EXPECT_EQ(editor.GetValue(), "默认");
    // Joined, the four texts are empty only if each of them is.
    EXPECT_EQ(
        editor.GetVMatchDictionary() + editor.GetIDField() + editor.GetDescribeField() + editor.GetValueChoices(), "");
}

TEST_F(EditInterfaceTest, TheFocusTellsTheHostItsHint)
{
    TLineEditor first(&parent);
    TLineEditor second(&parent);
    std::vector<std::string> hints;
    std::vector<QObject*> senders;
    // Only the second editor gets a hint of its own, so the first has to report the base's
    // standing text.
    for (TLineEditor* editor : {&first, &second})
        editor->SetOnFocusControl([&](QObject* sender, const std::string& hint) {
            senders.push_back(sender);
            hints.push_back(hint);
        });
    second.SetHint("请输入电话类别");
    parent.show();
    QApplication::setActiveWindow(&parent);
    // Qt delivers focus events only within the active window, so without this wait the callbacks
    // might not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    first.SetFocus();
    second.SetFocus();
    EXPECT_EQ(hints, (std::vector<std::string> {"带*号为必填项", "请输入电话类别"}));
    // The sender is the inner line edit that took the focus, not the editor object.
    EXPECT_EQ(senders, (std::vector<QObject*> {first.FEdit, second.FEdit}));
}

TEST_F(EditInterfaceTest, TheCheckBoxReadsTrueOrFalse)
{
    TInterfacedCheckBox box("", &parent);
    box.SetEditorName("bShare");
    EXPECT_EQ(box.GetLabel()->objectName(), "LB_bShare");
    EXPECT_EQ(box.GetControl()->objectName(), "CHK_bShare");
    EXPECT_EQ(box.CheckBox()->text(), "");
    for (const auto& [text, value] : std::vector<std::pair<std::string, std::string>> {
             {"tRuE", "True"}, {"TRUE", "True"}, {"yes", "False"}, {"1", "False"}, {"", "False"}}) {
        // Starts from checked, so that a "False" must come from the text under test and not from
        // what was there before.
        box.SetValue("True");
        box.SetValue(text);
        EXPECT_EQ(box.GetValue(), value) << text;
    }
    box.SetEditorEnabled(false);
    EXPECT_FALSE(box.GetControl()->isEnabled());
    EXPECT_EQ(box.GetControlType(), "TInterfacedCheckBox");
}

// Covers both orders of destruction. A QPointer turns null when its object is deleted, so it shows
// whether the widgets went with the editor while the parent lived on.
TEST_F(EditInterfaceTest, AnEditorTakesItsWidgetsWithIt)
{
    QPointer<QWidget> label;
    QPointer<QWidget> control;
    {
        TInterfacedCheckBox box("", &parent);
        label = box.GetLabel();
        control = box.GetControl();
        EXPECT_EQ(label->parentWidget(), &parent);
    }
    EXPECT_TRUE(label.isNull());
    EXPECT_TRUE(control.isNull());
    // Widgets the parent already deleted are not deleted twice.
    auto* other = new QWidget;
    auto box = std::make_unique<TInterfacedCheckBox>("", other);
    // Takes label and check box along, so the editor's destructor then has to notice that they are
    // gone.
    delete other;
    box.reset();
}

} // namespace
