// The administration's list windows as an administrator meets them on the demo database: what
// each refuses, what it writes beside the bound columns, and the log list's clearing.

#include "plugins/admin/tests/hollerttesting.h"
#include "zaru/controls/inputs/dateinputs.h"
#include "zaru/forms/list/wlistfm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using AdminListsTest = AdminPlugInTest;

// A prefix is unique over all rules, the rule's own excepted; a new rule starts on today's date
// part, and editing it later leaves that start alone.
TEST_F(AdminListsTest, ReceiptNumberRules)
{
    TWListEditFm& w = *open<TWListEditFm>("ReceiptNoSetup");
    EXPECT_EQ(w.TableName, "Sys_ReceiptNoSetting");
    auto* function = control<QLineEdit>(w, "EditvReceiptName");
    auto* prefix = control<QLineEdit>(w, "EditvMark");
    auto* format = control<QComboBox>(w, "ComboBoxvTime");
    auto* sample = control<QComboBox>(w, "ComboLength");
    // The number of rules before any save; a refused save has to leave it as it is.
    const std::int64_t rules = scalar("select count(*) from Sys_ReceiptNoSetting").asInteger();

    // Two saves and two refusals: the first has no function filled in, the second uses GYS, the
    // prefix the supplier rule already holds.
    w.BtnNew->trigger();
    w.BtnSave->trigger();
    function->setText("联系人");
    control<QLineEdit>(w, "EditvTableName")->setText("Cust_Contacts");
    prefix->setText("GYS");
    format->setCurrentText("YYMM");
    sample->setCurrentText("001");
    w.BtnSave->trigger();
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:功能未填写！", "错误提示:格式前缀与供应商相同！"}));
    // A window that is not active cannot hold the focus, so the focus is checked only where the
    // window system has activated it.
    EXPECT_TRUE(prefix->hasFocus() || !w.isActiveWindow());
    EXPECT_EQ(scalar("select count(*) from Sys_ReceiptNoSetting").asInteger(), rules);

    // A quote in the prefix is the prefix's own.
    prefix->setText("L'X");
    w.BtnSave->trigger();
    // SQL writes a quote inside a text as two, so this looks for the mark L'X.
    const auto added
        = rows("select vGenDate, iCurrentValue, vLink, iLength from Sys_ReceiptNoSetting where vMark = 'L''X'");
    ASSERT_EQ(added.rows.size(), 1u);
    // The session's date is in March 2026, which YYMM turns into 2603. Counting starts at 1, the
    // untouched link is stored as "-", and the sample 001 has three digits.
    EXPECT_EQ(added.rows[0][0].asText(), "2603");
    EXPECT_EQ(added.rows[0][1].asInteger(), 1);
    EXPECT_EQ(added.rows[0][2].asText(), "-");
    EXPECT_EQ(added.rows[0][3].asInteger(), 3);

    // The rule kept with its own prefix and a shorter number; its start unchanged.
    exec("update Sys_ReceiptNoSetting set iCurrentValue = 7 where vMark = 'L''X'");
    // The update above went past the window, whose page still holds the value 1; reading it again
    // brings in the 7 that the save below must keep.
    w.RefreshData();
    ASSERT_TRUE(select(w, "vMark", "L'X"));
    // The stored length 3 comes back as the three-digit sample.
    EXPECT_EQ(sample->currentText(), "001");
    sample->setCurrentText("01");
    format->setCurrentText("YY-MM-DD");
    w.BtnSave->trigger();
    // Still the two messages from before: the rule does not clash with its own prefix.
    EXPECT_EQ(messages_.size(), 2u);
    const auto edited
        = rows("select vGenDate, iCurrentValue, iLength, vTime from Sys_ReceiptNoSetting where vMark = 'L''X'");
    // The new format would give another date part, yet 2603 and the count 7 stay. Only the length,
    // 2 for the sample 01, and the format itself change.
    EXPECT_EQ(edited.rows[0][0].asText(), "2603");
    EXPECT_EQ(edited.rows[0][1].asInteger(), 7);
    EXPECT_EQ(edited.rows[0][2].asInteger(), 2);
    EXPECT_EQ(edited.rows[0][3].asText(), "YY-MM-DD");
}

// The delete button of the log list empties the whole table instead of removing a chosen row, and
// asks first. The second half checks that the list of record changes offers no way to alter them.
TEST_F(AdminListsTest, TheLogIsClearedOnlyAfterOK)
{
    // The count of 2 further down also needs the log to hold no rows but these.
    exec("insert into Sys_Log (vWindowsName, vOperation, vLogUserName) values ('客户', '打开', 'sales'), ('客户', "
         "'修改', 'sales')");
    TWListFm& log = *open<TWListFm>("Sys_LogList");
    EXPECT_EQ(log.TableName, "Sys_Log");
    EXPECT_TRUE(log.ReceiptLink.empty());
    EXPECT_EQ(log.PageControl1, nullptr);
    // One answer for the first question alone: cancelling keeps both rows, and the second click,
    // with no cancel waiting, goes through.
    answers = {mrCancel};
    log.BtnDelete->trigger();
    EXPECT_EQ(messages_, std::vector<std::string>({"确认要清除所有日志吗?"}));
    EXPECT_EQ(scalar("select count(*) from Sys_Log").asInteger(), 2);
    log.BtnDelete->trigger();
    EXPECT_EQ(scalar("select count(*) from Sys_Log").asInteger(), 0);
    // The window does the clearing itself, without following a link.
    EXPECT_TRUE(RecordedLinks().empty());

    TWListFm& edits = *open<TWListFm>("SysRecordEdit");
    EXPECT_EQ(edits.TableName, "Sys_RecordEdit");
    // New, edit, delete and detail are all hidden here; refreshing remains.
    for (QAction* button : {edits.BtnNew, edits.BtnEdit, edits.BtnDelete, edits.BtnDetail})
        EXPECT_FALSE(button->isVisible()) << button->text().toStdString();
    EXPECT_TRUE(edits.BtnRefresh->isVisible());
}

// Publishers join once whatever their letter case; a notice to approve needs its signer, and
// unticking the approval lets go of him.
TEST_F(AdminListsTest, NoticePublishersAndSigner)
{
    TWListEditFm& w = *open<TWListEditFm>("NoticeSetup");
    auto* publishers = control<QLineEdit>(w, "EditvUserName");
    auto* pick = control<QComboBox>(w, "ComboBoxUserName");
    auto* sign = control<QCheckBox>(w, "CheckBoxbSign");
    auto* signer = control<QComboBox>(w, "ComboBoxSigner");
    QStringList offered;
    for (int i = 0; i < pick->count(); ++i)
        offered << pick->itemText(i);
    // Compared as a whole list, so an extra user or another order fails as well.
    EXPECT_EQ(offered, QStringList({"admin", "manager", "sales"}));

    w.BtnNew->trigger();
    // A new notice starts with the approval ticked, which is why the first save below is refused
    // without a signer.
    EXPECT_TRUE(sign->isChecked());
    control<QLineEdit>(w, "EditvKind")->setText("假期安排");
    // Qt sends activated only for a choice made by the user, not for setCurrentText, so the signal
    // is emitted by hand.
    const auto choose = [&](const QString& name) {
        pick->setCurrentText(name);
        emit pick->activated(pick->currentIndex());
    };
    choose("manager");
    choose("sales");
    // The list begins and ends with a comma, so a search for ",name," cannot hit part of a longer
    // name.
    EXPECT_EQ(publishers->text(), ",manager,sales,");
    // With the name typed in capitals, choosing manager finds it already there: nothing is added
    // and the typed spelling stays.
    publishers->setText(",MANAGER,sales,");
    choose("manager");
    EXPECT_EQ(publishers->text(), ",MANAGER,sales,");

    w.BtnSave->trigger();
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:审批人不能为空"}));
    signer->setCurrentText("admin");
    // Letting go of the signer sets the box to no choice, index -1. The next save then passes
    // without one, as the stored row shows.
    sign->setChecked(false);
    EXPECT_EQ(signer->currentIndex(), -1);
    w.BtnSave->trigger();
    EXPECT_EQ(rows("select vUserName, bSign, vSigner from Dic_Notice where vKind = '假期安排'").rows.size(), 1u);
    EXPECT_EQ(scalar("select vUserName from Dic_Notice where vKind = '假期安排'").asText(), ",MANAGER,sales,");
}

// Each window's own refusal, and what its controls do to each other.
TEST_F(AdminListsTest, WindowChecksAndControlRules)
{
    TWListEditFm& flow = *open<TWListEditFm>("WorkFlowSetup");
    flow.BtnNew->trigger();
    auto* start = control<QCheckBox>(flow, "CheckBoxbStart");
    auto* end = control<QCheckBox>(flow, "CheckBoxbEnd");
    // Start and end exclude each other in both directions: ticking either one unticks the other.
    start->setChecked(true);
    end->setChecked(true);
    EXPECT_FALSE(start->isChecked());
    start->setChecked(true);
    EXPECT_FALSE(end->isChecked());
    // Both fields are filled first, so that ticking the department manager has something to clear.
    control<QLineEdit>(flow, "EditvScript")->setText("exec Check");
    control<QLineEdit>(flow, "EditvAllowedUsers")->setText("admin;");
    control<QCheckBox>(flow, "CheckBoxbDepartManager")->setChecked(true);
    EXPECT_TRUE(control<QLineEdit>(flow, "EditvScript")->text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>(flow, "EditvAllowedUsers")->text().isEmpty());
    // Refused for the missing receipt type. The messages of all four windows gather and are
    // compared together near the end.
    flow.BtnSave->trigger();

    TWListEditFm& pages = *open<TWListEditFm>("PagecontrolSetup");
    pages.BtnNew->trigger();
    EXPECT_EQ(control<QComboBox>(pages, "ComboBoxvFunctionName")->currentText(), "查看");
    // With the receipt type given, the refusal is about the tab's own name.
    control<QLineEdit>(pages, "EditvReceiptType")->setText("客户");
    pages.BtnSave->trigger();

    TWListEditFm& menus = *open<TWListEditFm>("PopupmenuSetup");
    auto* module = control<QComboBox>(menus, "ComboFunctionName");
    QStringList modules;
    for (int i = 0; i < module->count(); ++i)
        modules << module->itemText(i);
    EXPECT_EQ(modules, QStringList({"财务.费用报销", "业务.供应商", "业务.跟进记录列表"}));
    menus.BtnNew->trigger();
    menus.BtnSave->trigger();

    TWListEditFm& functions = *open<TWListEditFm>("SysFunctions");
    // The window works on the view, while the stored result is read from the table Sys_Functions
    // below.
    EXPECT_EQ(functions.TableName, "View_Sys_Functions");
    ASSERT_TRUE(select(functions, "vFunctionName", "系统管理.计算机注册"));
    auto* alias = control<QLineEdit>(functions, "EditvAlias");
    EXPECT_TRUE(control<QLineEdit>(functions, "EditvFunctionName")->isReadOnly());
    // An empty alias is refused; the save after it, with the alias filled in, is accepted.
    alias->clear();
    functions.BtnSave->trigger();
    alias->setText("系统管理.电脑登记");
    control<QLineEdit>(functions, "EditvGuide")->setText("只有登记过的电脑可以登录。");
    functions.BtnSave->trigger();

    // Four refused saves, one for each window and in the order they were made; the accepted one
    // adds no message.
    EXPECT_EQ(messages_,
        std::vector<std::string>({"错误提示:单据类型不能为空", "错误提示:页签未填写！", "Prompt:请选择模块！",
            "错误提示:必须设置菜单名称"}));
    const auto row = rows("select vAlias, vGuide, vAllowedGroups from Sys_Functions where vFunctionName = "
                          "'系统管理.计算机注册'");
    EXPECT_EQ(row.rows[0][0].asText(), "系统管理.电脑登记");
    EXPECT_EQ(row.rows[0][1].asText(), "只有登记过的电脑可以登录。");
    EXPECT_EQ(row.rows[0][2].asText(), "A0") << "the rights stay out of the view's reach";
}

// A time or week limit the login cannot read would refuse every login the rule is meant to let
// in: it is refused here, before it is stored.
TEST_F(AdminListsTest, ComputerLimitsTheLoginCannotReadAreNotStored)
{
    TWListEditFm& w = *open<TWListEditFm>("SysMac");
    ASSERT_TRUE(select(w, "vComputerName", "财务电脑"));
    auto* time = control<QLineEdit>(w, "EditvLimitTime");
    auto* week = control<QLineEdit>(w, "EditvLimitWeek");
    w.BtnEdit->trigger();
    // Neither 25:00 nor 99:00 is a time of day.
    time->setText("25:00-99:00");
    w.BtnSave->trigger();
    // A span over midnight is a valid limit, so this save fails on the week alone: days run from 1
    // to 7, and 8-9 lies outside.
    time->setText("22:00-06:00");
    week->setText("8-9");
    w.BtnSave->trigger();
    EXPECT_TRUE(week->hasFocus() || !w.isActiveWindow());
    // Reads both limits from the database, not from the window, and joins them with a blank.
    const auto stored = [&] {
        const auto row = rows("select vLimitTime, vLimitWeek from Sys_Computer where vComputerName = '财务电脑'");
        return row.rows.at(0).at(0).asText() + " " + row.rows.at(0).at(1).asText();
    };
    // After two refusals the row still has both old limits; the valid time was not stored without
    // the week.
    EXPECT_EQ(stored(), "08:00-18:00 1-5");
    week->setText("6-7");
    w.BtnSave->trigger();
    EXPECT_EQ(stored(), "22:00-06:00 6-7");
    // Only one message concerns the time, so 22:00-06:00 was accepted at the second save already.
    EXPECT_EQ(messages_,
        std::vector<std::string>({"错误提示:时间限制格式错误，应如 08:00-18:00，多个时段用逗号分开",
            "错误提示:星期限制格式错误，应如 1-5（1 为星期一，7 为星期日）"}));
}

// The two date buttons set today's date and take it away again; each change reaches the row with
// the save that follows it.
TEST_F(AdminListsTest, ComputerDateIsSetAndCleared)
{
    TWListEditFm& w = *open<TWListEditFm>("SysMac");
    ASSERT_TRUE(select(w, "vComputerName", "财务电脑"));
    EXPECT_EQ(control<QLineEdit>(w, "EditvLimitTime")->text(), "08:00-18:00");
    control<QPushButton>(w, "BtnSetDate")->click();
    control<QCheckBox>(w, "CheckBoxbRegistered")->setChecked(true);
    w.BtnSave->trigger();
    // The first ten characters are the date, without any time of day behind it.
    EXPECT_EQ(
        scalar("select dDate from Sys_Computer where vComputerName = '财务电脑'").asText().substr(0, 10), "2026-03-05");
    EXPECT_EQ(scalar("select bRegistered from Sys_Computer where vComputerName = '财务电脑'").asInteger(), 1);
    w.BtnEdit->trigger();
    control<QPushButton>(w, "BtnClearDate")->click();
    w.BtnSave->trigger();
    // A cleared date is stored as NULL, not as an empty text.
    EXPECT_TRUE(scalar("select dDate from Sys_Computer where vComputerName = '财务电脑'").isNull());
    EXPECT_TRUE(messages_.empty());
}

} // namespace
