// The search editor on the demo database: conditions and the SQL text they make, its three
// modes, the stream it writes and reads, the rights page with the user picker.

#include "platform/text/streamstrings.h"
#include "zaru/forms/pickers/getusersfm.h"
#include "zaru/forms/search/bookmarkstream.h"
#include "zaru/forms/search/searcheditor.h"
#include "zaru/forms/tests/formsfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

// Works the search editor both directly, through dialog(), and through its Show operations, where
// a step in onModal acts as the user while the call runs. A condition goes from the field list and
// value boxes into a row and into the SQL text, and from there into the caller's string or a
// bookmark stream. Bookmarks made of conditions are written and read back as lists, while raw ones
// exist only as text. The editor takes its fields from a dataset registered before it is created.
class SearchEditorTest : public FormsTest {
protected:
    SearchEditorTest()
    {
        // The condition 1=0 fetches no rows, since only the columns are needed to offer fields.
        records = connection_->OpenQuery("select * from Cust_Record where 1=0");
        global_.RegisterDataset(records.get(), datasetName);
    }

    std::unique_ptr<TSearchEditorFM> dialog()
    {
        // The editor is never executed here, so tests can call its handlers directly and look at
        // it between steps.
        auto editor = std::make_unique<TSearchEditorFM>(connection_);
        editor->SetDataset("Cust_Record", datasetName);
        return editor;
    }
    // One condition: a field, an operator by its caption and a value typed into the visible box
    // (a choice list takes a typed value too).
    static void add(TSearchEditorFM& editor, const char* field, const char* op, const char* value, bool joinAnd)
    {
        (joinAnd ? editor.RadioButtonAnd : editor.RadioButtonOr)->setChecked(true);
        // The field comes first because choosing it decides which operators and which value box
        // are offered.
        editor.ListBoxFieldsClick(QString::fromUtf8(field));
        editor.ComboboxOpType->setCurrentText(QString::fromUtf8(op));
        // Called directly, so the step does not rely on which signal a change made in code sends.
        editor.ComboboxOpTypeChange();
        // isHidden is used because the dialog may not be on the screen, where isVisible would be
        // false for every box.
        if (!editor.ComboValueString->isHidden())
            editor.ComboValueString->setEditText(QString::fromUtf8(value));
        else
            (editor.EditValueString->isHidden() ? editor.EditValueNumber : editor.EditValueString)
                ->setText(QString::fromUtf8(value));
        editor.ButtonAdd->click();
    }
    static std::vector<std::string> rowsOf(const TSearchEditorFM& editor)
    {
        std::vector<std::string> rows;
        // The second column holds the full readable condition, which the deletion message quotes
        // as well.
        for (int i = 0; i < editor.ListView->topLevelItemCount(); ++i)
            rows.push_back(editor.ListView->topLevelItem(i)->text(0).toStdString() + "|"
                + editor.ListView->topLevelItem(i)->text(1).toStdString());
        return rows;
    }

    // Destroyed before the members of FormsTest, so the connection outlives the dataset opened on
    // it.
    std::unique_ptr<TClientDataSet> records;
    QString datasetName;
};

TEST_F(SearchEditorTest, ConditionsJoinedWithAndOrOrMakeRowsAndText)
{
    for (bool joinAnd : {true, false}) {
        auto editor = dialog();
        ASSERT_GT(editor->ListBoxFields->count(), 5);
        EXPECT_TRUE(editor->ListBoxFields->findItems("共享", Qt::MatchExactly).isEmpty()); // hidden by the dictionary
        add(*editor, "主题", "模糊查询", "拜访", true);
        // The join chosen when a condition is added goes in front of that condition, so the second
        // add decides the word and the first one's choice leaves no trace in the text.
        add(*editor, "编号", "大于", "5", joinAnd);
        EXPECT_EQ(rowsOf(*editor), (std::vector<std::string> {"主题|主题 模糊查询 拜访", "编号|编号 大于 5"}));
        // Each further condition starts on a new line with its join word; the hand-edited text in
        // the next test keeps this shape.
        EXPECT_EQ(editor->SQLText(), std::string("vTopic like '%拜访%'\n") + (joinAnd ? " And " : " OR ") + "iNo> 5");

        // Deleting a row takes its condition out of the text.
        editor->ListView->topLevelItem(0)->setSelected(true);
        editor->ButtonDelete->click();
        EXPECT_EQ(rowsOf(*editor), std::vector<std::string> {"编号|编号 大于 5"});
        EXPECT_EQ(editor->Model().Conditions().size(), 1u);
        // The join word goes together with the first condition, otherwise the text would begin
        // with And or OR.
        EXPECT_EQ(editor->SQLText(), "iNo> 5");
    }
}

TEST_F(SearchEditorTest, AConditionChangedByHandIsLeftToTheUserWhenItsRowGoes)
{
    auto editor = dialog();
    add(*editor, "主题", "模糊查询", "拜访", true);
    add(*editor, "编号", "大于", "5", true);
    // Changes 5 to 6, so the text of the second condition can no longer be found when its row is
    // deleted.
    editor->MemoSQL->setPlainText("vTopic like '%拜访%'\n And iNo> 6");
    editor->ListView->topLevelItem(1)->setSelected(true);
    editor->ListView->topLevelItem(0)->setSelected(true);
    editor->ButtonDelete->click();
    EXPECT_TRUE(rowsOf(*editor).empty());
    // The first condition is removed with the join word after it, and the edited one stays as the
    // user left it. Its row is gone all the same, and the message names it by its readable form.
    EXPECT_EQ(editor->SQLText(), "iNo> 6");
    EXPECT_EQ(messages_, std::vector<std::string> {"提示:SQL脚本中找不到条件“编号 大于 5”，请在SQL脚本中修改。"});
}

TEST_F(SearchEditorTest, ValueBoxesByKindAndItsRefusals)
{
    auto editor = dialog();
    EXPECT_TRUE(editor->LabelValue->isHidden());
    editor->ListBoxFieldsClick("类型"); // a choice list from its field check
    EXPECT_FALSE(editor->LabelValue->isHidden());
    EXPECT_FALSE(editor->ComboValueString->isHidden());
    EXPECT_EQ(editor->ComboValueString->count(), 2);
    editor->ListBoxFieldsClick("日期");
    EXPECT_FALSE(editor->DatePickerEnd->isHidden());
    // A date field brings its own shorter set of operators and a second picker for the end of a
    // range.
    EXPECT_EQ(editor->ComboboxOpType->count(), 4);

    // Only digits and "." reach the number box; a number that is none adds nothing.
    editor->ListBoxFieldsClick("编号");
    editor->EditValueNumber->clear();
    QTest::keyClicks(editor->EditValueNumber, "1a.2.3");
    // The key filter drops the letter but lets a second point through, so ButtonAdd has to check
    // the whole number again.
    EXPECT_EQ(editor->EditValueNumber->text(), "1.2.3");
    editor->ButtonAdd->click();
    EXPECT_EQ(editor->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(messages_.back(), "错误提示:'1.2.3'不是有效的数值");

    // The system parameters of the text box.
    editor->ListBoxFieldsClick("单位名称");
    editor->PopupMenuSystemParas->findChild<QAction*>("CustomItem1")->trigger();
    EXPECT_EQ(editor->EditValueString->text(), "[%用户代码%]");
    editor->PopupMenuSystemParas->findChild<QAction*>("CustomItem2")->trigger();
    // The second parameter replaces the first instead of being added behind it.
    EXPECT_EQ(editor->EditValueString->text(), "[%用户名称%]");

    editor->SpeedButtonOKClick();
    // The message is the real proof here, since a dialog that was never accepted has the result
    // Rejected anyway.
    EXPECT_EQ(messages_.back(), "条件不能为空，请添加！");
    EXPECT_EQ(editor->result(), QDialog::Rejected);
}

TEST_F(SearchEditorTest, AdvancedSearchHandsBackTheTextOnOneLine)
{
    onModal = [](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), "查找");
        // A search is not stored, so it needs neither a name nor the second page.
        EXPECT_TRUE(editor->EditName->isHidden());
        EXPECT_FALSE(editor->TabSheet2->isEnabled());
        add(*editor, "主题", "完全等于", "上门拜访", true);
        // An empty value is accepted and compares with an empty string.
        add(*editor, "记录人", "完全等于", "", false);
        // The field, the operator and the OR join are still set from the call before, so only the
        // value changes for the third condition.
        editor->ComboValueString->setCurrentText("manager");
        editor->ButtonAdd->click();
        editor->SpeedButtonOK->click();
    };
    std::string sql = "old";
    ASSERT_TRUE(TSearchEditorFM::ShowSearchDialog(connection_, "Cust_Record", datasetName, sql));
    // The line break becomes a blank, and the join word brings its own, which is why two blanks
    // stand before each OR.
    EXPECT_EQ(sql, "vTopic= '上门拜访'  OR vSeller= ''  OR vSeller= 'manager'");
    onModal = nullptr;
    EXPECT_FALSE(TSearchEditorFM::ShowSearchDialog(connection_, "Cust_Record", datasetName, sql));
    // Cancelling empties the text here; the old condition does not survive.
    EXPECT_EQ(sql, "");
}

TEST_F(SearchEditorTest, NewBookmarkRefusesEmptyAndTakenNamesAndWritesItsStream)
{
    std::vector<std::string> tried;
    onModal = [&](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        EXPECT_EQ(editor->windowTitle(), "新建书签");
        add(*editor, "主题", "模糊查询", "拜访", true);
        add(*editor, "编号", "小于", "9", false);
        editor->CheckBoxShare->setChecked(false);
        // The names are tried in one and the same dialog: a blank one and a taken one must leave
        // it open, and the third, with a blank and a dot in it, is accepted.
        for (const char* name : {"  ", "常用查询\\上门拜访", "拜访 2024.Q1"}) {
            editor->EditName->setText(QString::fromUtf8(name));
            editor->SpeedButtonOK->click();
            tried.push_back(std::string(name) + (editor->result() == QDialog::Accepted ? ":ok" : ":refused"));
        }
    };
    TStream stream;
    // The suggested name is replaced by the accepted one, and share starts as true so that the
    // change to false can be seen.
    std::string name = "建议", users, sql;
    bool share = true;
    ASSERT_TRUE(TSearchEditorFM::ShowNewViewDialog(
        connection_, "Cust_Record", datasetName, ".st_CustRecord", stream, name, share, users, sql));
    EXPECT_EQ(tried, (std::vector<std::string> {"  :refused", "常用查询\\上门拜访:refused", "拜访 2024.Q1:ok"}));
    EXPECT_EQ(messages_, (std::vector<std::string> {"错误提示:书签名称不能为空！", "错误提示:重复的书签名称"}));
    EXPECT_EQ(name, "拜访 2024.Q1");
    EXPECT_FALSE(share);
    EXPECT_EQ(sql, "vTopic like '%拜访%'  OR iNo< 9");

    // What was written reads back into another dialog.
    const TBookmark written = TBookmarkStream::Load(stream);
    EXPECT_FALSE(written.JoinAnd);
    auto again = dialog();
    bool raw = true;
    again->LoadFromStream(stream, raw);
    EXPECT_FALSE(raw);
    // The OR of the second condition was stored as the flag of the whole stream and now sets the
    // radio button.
    EXPECT_TRUE(again->RadioButtonOr->isChecked());
    EXPECT_EQ(rowsOf(*again), (std::vector<std::string> {"主题|主题 模糊查询 拜访", "编号|编号 小于 9"}));
}

TEST_F(SearchEditorTest, ARawBookmarkEditedKeepsItsStream)
{
    // Taken as hex before the dialog opens, to compare the stored bytes exactly at the end.
    const std::string stored
        = scalar("select hex(imgFileData) from Sys_FileBase where vFileName = '常用查询\\上门拜访'").asText();
    onModal = [](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        EXPECT_EQ(editor->windowTitle(), "编辑书签");
        EXPECT_FALSE(editor->EditName->isEnabled());
        // A raw bookmark holds no conditions to list, so only its text, which the caller passes
        // in, can be edited.
        EXPECT_EQ(editor->ListView->topLevelItemCount(), 0);
        EXPECT_EQ(editor->SQLText(), "vTopic like '%拜访%'");
        EXPECT_FALSE(editor->BtnEditvAllowedUsers->isEnabled()); // fully shared
        // Taking away the full share is what makes the list of allowed users matter.
        editor->CheckBoxShare->setChecked(false);
        editor->BtnEditvAllowedUsers->setText("manager;");
        editor->MemoSQL->setPlainText("vTopic like '%拜访%'\nand vSeller='sales'");
        editor->SpeedButtonOK->click();
    };
    TStream stream;
    std::string name = "常用查询\\上门拜访", users, sql = "vTopic like '%拜访%'";
    // Starts as true so that the check below proves the call sets it to false.
    bool share = true, written = true;
    ASSERT_TRUE(TSearchEditorFM::ShowEditViewDialog(
        connection_, "Cust_Record", datasetName, ".st_CustRecord", stream, name, share, users, sql, written));
    EXPECT_FALSE(written);
    // Nothing is written for a raw bookmark; its new text travels back in sql alone, with the line
    // break turned into a blank.
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(name, "常用查询\\上门拜访");
    EXPECT_FALSE(share);
    EXPECT_EQ(users, "manager;");
    EXPECT_EQ(sql, "vTopic like '%拜访%' and vSeller='sales'");
    EXPECT_EQ(
        scalar("select hex(imgFileData) from Sys_FileBase where vFileName = '常用查询\\上门拜访'").asText(), stored);
}

TEST_F(SearchEditorTest, AStoredConditionListIsEditedAndADamagedOneRefused)
{
    TStream conditions;
    TBookmarkStream::Save(conditions, false, {{"iNo> 5", "编号", "编号 大于 5"}});
    // The good stream goes in as a hex literal. The damaged one is a version 3 header, not raw and
    // joined by And, then a count of 0x7fffffff with no condition behind it.
    exec("insert into Sys_FileBase (vFileName, vExt, vOwner, imgFileData) values ('条件', '.st_CustRecord', 'sales', x'"
        + QByteArray::fromStdString(conditions.bytes()).toHex().toStdString()
        + "'), "
          "('坏的', '.st_CustRecord', 'sales', x'030001FFFFFF7F')");
    onModal = [](QWidget* form) {
        auto* editor = qobject_cast<TSearchEditorFM*>(form);
        EXPECT_TRUE(editor->RadioButtonOr->isChecked());
        EXPECT_EQ(editor->ListView->topLevelItemCount(), 1);
        // The editor opened with OR, and adding with And switches the radio button.
        add(*editor, "主题", "不等于", "x", true);
        editor->SpeedButtonOK->click();
    };
    TStream stream;
    std::string name = "条件", users, sql = "iNo> 5";
    bool share = false, written = false;
    ASSERT_TRUE(TSearchEditorFM::ShowEditViewDialog(
        connection_, "Cust_Record", datasetName, ".st_CustRecord", stream, name, share, users, sql, written));
    EXPECT_TRUE(written);
    EXPECT_EQ(TBookmarkStream::Load(stream).Conditions.size(), 2u);
    // A stream has a single join flag, so the last choice applies to both conditions although the
    // first was stored with OR.
    EXPECT_TRUE(TBookmarkStream::Load(stream).JoinAnd);

    name = "坏的";
    // The error must reach the caller instead of the editor opening with an empty list.
    EXPECT_THROW(TSearchEditorFM::ShowEditViewDialog(connection_, "Cust_Record", datasetName, ".st_CustRecord", stream,
                     name, share, users, sql, written),
        tarvix::text::StreamError);
}

TEST_F(SearchEditorTest, AllowedUsersComeFromTheUserPickerOnly)
{
    auto editor = dialog();
    editor->CheckBoxShare->setChecked(false);
    EXPECT_TRUE(editor->BtnEditvAllowedUsers->isEnabled());
    // Typed keys are ignored, so the box can hold only what the picker or the code puts there, and
    // a misspelt name cannot get in.
    QTest::keyClicks(editor->BtnEditvAllowedUsers, "typed");
    EXPECT_EQ(editor->BtnEditvAllowedUsers->text(), "");
    onModal = [](QWidget* form) {
        auto* picker = qobject_cast<TGetUsersFm*>(form);
        ASSERT_NE(picker, nullptr);
        // Ticks users by their exact text; department nodes in the same tree have other texts and
        // stay unticked.
        for (QTreeWidgetItemIterator it(picker->CheckTreeUser); *it; ++it)
            if ((*it)->text(0) == "manager" || (*it)->text(0) == "sales")
                (*it)->setCheckState(0, Qt::Checked);
        picker->BitBtn1->click();
    };
    // Called directly; it opens the picker, hands it to the step above and then takes over the
    // names it returns.
    editor->BtnEditvAllowedUsersButtonClick();
    // In tree order: sales sits in a sub-department of manager's, listed before its own users.
    EXPECT_EQ(editor->BtnEditvAllowedUsers->text(), "sales;manager;");
}

} // namespace
