// The administration plug-in loaded as the client loads it: its client, its functions in the real
// registry, and the field-rules window opened by its link on the demo database.

#include "plugins/admin/tests/hollerttesting.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/editor/weditorfm.h"
#include "zaru/forms/listedit/wlisteditfm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

TEST_F(AdminPlugInTest, TheClientAndItsFunctions)
{
    // The texts are compared character for character, including the blank at the end of the name.
    EXPECT_EQ(ClientText(&IClientInterface::GetClientName, *client), "系统管理模块[Tarvix插件] ");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientVersion, *client), "Ver 5.3 最后更新于 2013-10-30");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientAppLink, *client), "app://SysUserManage");
}

// Every link opens its window, the user card modally; unregistering keeps the user card, the
// menu authorization and the function settings.
TEST_F(AdminPlugInTest, EachLinkOpensItsWindow)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    // Each link is paired with the class name of its window. Comparing names as text lets the test
    // do without the headers of the plug-in's forms.
    const std::pair<const char*, const char*> windows[] = {
        {"SysUserManage", "TFmSys_UserManage"},
        {"SysMenuManage", "TSysMenuFm"},
        {"Sys_LogList", "TFmSys_LogManage"},
        {"ReceiptNoSetup", "TSys_ReceiptNoFM"},
        {"NoticeSetup", "TSys_DicNoticeFM"},
        {"WorkFlowSetup", "TSys_DicWorkFlowFM"},
        {"SysFunctions", "TSys_FunctionsFm"},
        {"SysCheckInput", "TSys_CheckInputFm"},
        {"PagecontrolSetup", "TSys_DicPageFM"},
        {"SysMac", "TSys_MacFM"},
        {"SysRecordEdit", "TSys_RecordEditFm"},
        {"PopupmenuSetup", "TSys_PopupmenuFm"},
    };
    for (const auto& [link, window] : windows) {
        // The previous window goes first, so whatever shown holds afterwards can only come from
        // this link. In the first round there may be none, and deleting a null pointer does
        // nothing.
        delete shown.data();
        registry->WGC_Navigate(nullptr, std::string("app://") + link);
        ASSERT_NE(shown.data(), nullptr) << link;
        EXPECT_STREQ(shown->metaObject()->className(), window) << link;
    }
    // The streamed text is evaluated only when the check fails, and then there is a message to
    // take.
    EXPECT_TRUE(messages_.empty()) << messages_.front();

    std::string card;
    int state = -1;
    // The hook must be set before the link is followed: the card is modal, so it is looked at and
    // closed from inside the hook. The class name and state are copied out because they are
    // checked after the card has closed.
    onModal = [&](QWidget* form) {
        card = form->metaObject()->className();
        state = qobject_cast<TWEditorFm*>(form)->EditState;
        form->close();
    };
    // The Action parameter puts the card into its insert state.
    registry->WGC_Navigate(nullptr, "app://SystemUser?Action=INSERT");
    EXPECT_EQ(card, "TSys_SystemUserFm");
    EXPECT_EQ(state, TWEditorFm::esInsert);

    // All thirteen function names are asked for after unregistering. The ones found are collected
    // in list order, so one comparison shows both what stayed and what went.
    client->UnregisterFromHost(registry);
    std::vector<std::string> left;
    for (const char* name :
        {"系统管理.系统用户", "系统管理.用户管理", "系统管理.菜单管理", "系统管理.日志管理", "系统管理.单号规则设置",
            "系统管理.公告设置", "系统管理.工作流设置", "系统管理.功能参数设置", "系统管理.单据参数设置",
            "系统管理.页签权限设置", "系统管理.计算机注册", "系统管理.修改记录", "系统管理.打印菜单"})
        if (registry->QueryFunction(name))
            left.push_back(name);
    EXPECT_EQ(left, std::vector<std::string>({"系统管理.系统用户", "系统管理.菜单管理", "系统管理.功能参数设置"}));
    // Registering again meets the names still there.
    EXPECT_THROW(client->RegisterToHost(registry, &plugIn), std::exception);
    // The client counts as unregistered now, so the fixture skips that step and removes just the
    // three names that were kept.
    registered = false;
}

// An administrator changes a rule, adds one, and is refused one without its receipt type.
TEST_F(AdminPlugInTest, TheRulesWindowEditsTheFieldRules)
{
    TWListEditFm& w = *open<TWListEditFm>("SysCheckInput");
    EXPECT_STREQ(w.metaObject()->className(), "TSys_CheckInputFm");
    EXPECT_EQ(w.windowTitle(), "单据参数设置");
    EXPECT_EQ(w.TableName, "Sys_CheckInput");
    const std::int64_t total = scalar("select count(*) from Sys_CheckInput").asInteger();
    // A page has 20 rows and the division rounds up: 40 rules give 59 / 20 = 2 pages, 41 give 60 /
    // 20 = 3.
    EXPECT_EQ(w.Panel6->LabelCount->text().toStdString(),
        "总数:" + std::to_string(total) + " / 页数:" + std::to_string((total + 19) / 20));

    // Locating the row also fills the panel, which the next checks read.
    ASSERT_TRUE(select(w, "vControlName", "EditTel"));
    EXPECT_EQ(control<QLineEdit>(w, "EditCheckField")->text(), "vTel");
    EXPECT_EQ(control<QLineEdit>(w, "EditCaption")->text(), "电话");
    EXPECT_FALSE(control<QCheckBox>(w, "CheckInput")->isChecked());
    control<QCheckBox>(w, "CheckInput")->setChecked(true);
    control<QComboBox>(w, "ComboFieldType")->setCurrentText("枚举");
    w.BtnSave->trigger();
    // Both changes are read back from the database, so showing them in the panel alone would not
    // be enough.
    EXPECT_EQ(scalar("select bCheckInput from Sys_CheckInput where vControlName = 'EditTel'").asInteger(), 1);
    EXPECT_EQ(scalar("select vFieldType from Sys_CheckInput where vControlName = 'EditTel'").asText(), "枚举");

    // The users come from the picker only; typing does nothing.
    ASSERT_TRUE(select(w, "vControlName", "EditShortName"));
    auto* users = control<TButtonEdit>(w, "EditAllowedUsers");
    EXPECT_EQ(users->text(), ",admin,");
    QTest::keyClicks(users, "sales");
    EXPECT_EQ(users->text(), ",admin,");
    // Proves that the picker really opened; without it, unchanged text would say nothing about
    // cancelling.
    bool picked = false;
    onModal = [&](QWidget* dialog) {
        picked = true;
        qobject_cast<QDialog*>(dialog)->reject();
    };
    // The picker opens modally on this click and the hook rejects it, which has to leave the users
    // as they were.
    users->Button()->click();
    EXPECT_TRUE(picked);
    EXPECT_EQ(users->text(), ",admin,");

    w.BtnNew->trigger();
    control<QLineEdit>(w, "EditControlName")->setText("EditMobile");
    w.BtnSave->trigger();
    // Only the control name is filled in, so the save is refused and the number of rules stays the
    // same.
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:单据类型不能为空"}));
    EXPECT_EQ(scalar("select count(*) from Sys_CheckInput").asInteger(), total);
    // The refused entry stays in the panel: the control name is not typed again, yet the row found
    // at the end has it.
    control<QLineEdit>(w, "EditReceiptType")->setText("供应商");
    control<QLineEdit>(w, "EditTableName")->setText("Cust_Supplier");
    control<QLineEdit>(w, "EditCheckField")->setText("vMobile");
    control<QLineEdit>(w, "EditCaption")->setText("手机");
    w.BtnSave->trigger();
    EXPECT_EQ(scalar("select count(*) from Sys_CheckInput where vControlName = 'EditMobile' and vCheckField = "
                     "'vMobile' and vReceiptType = '供应商'")
                  .asInteger(),
        1);
}

} // namespace
