// The administration plug-in loaded as the client loads it: its client, its functions in the real
// registry, and the field-rules window opened by its link on the demo database.

#include "plugins/base/tests/plugintesting.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/listedit/wlisteditfm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class AdminPlugInTest : public PlugInTest {
protected:
    AdminPlugInTest()
        : PlugInTest(TARVIX_HOLLERT, "admin")
    {
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
    }
    ~AdminPlugInTest() override { client->UnregisterFromHost(TCRMFunctions::GetInstance()); }
    TWListEditFm& rules()
    {
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://SysCheckInput");
        auto* window = qobject_cast<TWListEditFm*>(shown.data());
        EXPECT_NE(window, nullptr);
        return *window;
    }
    template <class C> C* control(TWListEditFm& w, const char* name) { return w.findChild<C*>(name); }
    // Puts the rule of a control of the supplier card into the panel.
    void select(TWListEditFm& w, const char* controlName)
    {
        ASSERT_TRUE(w.ListDataset->locate("vControlName", tarvix::dataset::Variant(std::string(controlName))));
    }

    QObject plugIn;
};

TEST_F(AdminPlugInTest, TheClientAndItsFunctions)
{
    EXPECT_EQ(ClientText(&IClientInterface::GetClientName, *client), "系统管理模块[Tarvix插件] ");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientVersion, *client), "Ver 5.3 最后更新于 2013-10-30");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientAppLink, *client), "app://SysUserManage");
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    ASSERT_TRUE(registry->QueryFunction("系统管理.单据参数设置"));
    client->UnregisterFromHost(registry);
    EXPECT_FALSE(registry->QueryFunction("系统管理.单据参数设置"));
    client->RegisterToHost(registry, &plugIn);
}

// An administrator changes a rule, adds one, and is refused one without its receipt type.
TEST_F(AdminPlugInTest, TheRulesWindowEditsTheFieldRules)
{
    TWListEditFm& w = rules();
    EXPECT_STREQ(w.metaObject()->className(), "TSys_CheckInputFm");
    EXPECT_EQ(w.windowTitle(), "单据参数设置");
    EXPECT_EQ(w.TableName, "Sys_CheckInput");
    const std::int64_t total = scalar("select count(*) from Sys_CheckInput").asInteger();
    EXPECT_EQ(w.Panel6->LabelCount->text().toStdString(), "总数:" + std::to_string(total) + " / 页数:1");

    select(w, "EditTel");
    EXPECT_EQ(control<QLineEdit>(w, "EditCheckField")->text(), "vTel");
    EXPECT_EQ(control<QLineEdit>(w, "EditCaption")->text(), "电话");
    EXPECT_FALSE(control<QCheckBox>(w, "CheckInput")->isChecked());
    control<QCheckBox>(w, "CheckInput")->setChecked(true);
    control<QComboBox>(w, "ComboFieldType")->setCurrentText("枚举");
    w.BtnSave->trigger();
    EXPECT_EQ(scalar("select bCheckInput from Sys_CheckInput where vControlName = 'EditTel'").asInteger(), 1);
    EXPECT_EQ(scalar("select vFieldType from Sys_CheckInput where vControlName = 'EditTel'").asText(), "枚举");

    // The users come from the picker only; typing does nothing.
    select(w, "EditShortName");
    auto* users = control<TButtonEdit>(w, "EditAllowedUsers");
    EXPECT_EQ(users->text(), ",admin,");
    QTest::keyClicks(users, "sales");
    EXPECT_EQ(users->text(), ",admin,");
    bool picked = false;
    onModal = [&](QWidget* dialog) {
        picked = true;
        qobject_cast<QDialog*>(dialog)->reject();
    };
    users->Button()->click();
    EXPECT_TRUE(picked);
    EXPECT_EQ(users->text(), ",admin,");

    w.BtnNew->trigger();
    control<QLineEdit>(w, "EditControlName")->setText("EditMobile");
    w.BtnSave->trigger();
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:单据类型不能为空"}));
    EXPECT_EQ(scalar("select count(*) from Sys_CheckInput").asInteger(), total);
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
