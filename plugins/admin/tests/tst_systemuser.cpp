// The user card opened by its links as the rights console opens it: its own checks in place of
// the generic ones, the department as "code|name", roles and managed departments from the trees,
// and the login name the database guards.

#include "plugins/admin/tests/hollerttesting.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/forms/editor/weditorfm.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class SystemUserTest : public AdminPlugInTest {
protected:
    // Runs the card of the link modally; Fill works it and the card is closed after.
    void card(const std::string& link, const std::function<void(TWEditorFm&)>& Fill)
    {
        bool opened = false;
        onModal = [&](QWidget* form) {
            auto* editor = qobject_cast<TWEditorFm*>(form);
            ASSERT_NE(editor, nullptr);
            EXPECT_STREQ(editor->metaObject()->className(), "TSys_SystemUserFm");
            opened = true;
            Fill(*editor);
            editor->close();
        };
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://SystemUser?" + link);
        EXPECT_TRUE(opened) << link;
    }
    static void tick(QWidget& w, const char* tree, const QString& text)
    {
        auto* items = control<QTreeWidget>(w, tree);
        const auto found = items->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found.front()->setCheckState(0, Qt::Checked);
    }
    std::string userNo(const std::string& name)
    {
        return scalar("select iUserNo from Sys_SystemUser where vUserName = '" + name + "'").asText();
    }
};

TEST_F(SystemUserTest, ANewUserPassesTheCardsOwnChecks)
{
    card("Action=INSERT", [&](TWEditorFm& w) {
        EXPECT_EQ(w.EditState, TWEditorFm::esInsert);
        control<QLineEdit>(w, "EditvUserName")->setText("kefu");
        control<QLineEdit>(w, "EditvName")->setText("王客服");
        control<QLineEdit>(w, "EditvPassword")->setText("a1");
        control<QLineEdit>(w, "EditRevPassword")->setText("a2");
        w.BtnSave->click();
        control<QLineEdit>(w, "EditRevPassword")->setText("a1");
        w.BtnSave->click();
        auto* department = control<TTreeComboBox>(w, "TreeComboDepart");
        ASSERT_TRUE(department->SelectNode("0202|销售二部"));
        tick(w, "CheckTreeDepartCode", "0201|销售一部");
        tick(w, "CheckTreeDepartCode", "0202|销售二部");
        w.BtnSave->click();
        EXPECT_EQ(w.EditState, TWEditorFm::esBrowse);
        // Users have no creator or owner: the status names the number alone.
        EXPECT_EQ(w.StatusText(0), "编号：" + QString::fromStdString(userNo("kefu")));
        EXPECT_EQ(w.StatusText(1), "");
        EXPECT_EQ(w.StatusText(2), "");
    });
    EXPECT_EQ(messages_, std::vector<std::string>({"错误提示:密码跟确认密码不符！", "错误提示:请选择部门！"}));
    const auto user
        = rows("select vDepartCode, vDepartment, vGroup, vControlDepart, vPassword from Sys_SystemUser where "
               "vUserName = 'kefu'");
    ASSERT_EQ(user.rows.size(), 1u);
    EXPECT_EQ(user.rows[0][0].asText(), "0202");
    EXPECT_EQ(user.rows[0][1].asText(), "销售二部");
    EXPECT_EQ(user.rows[0][2].asText(), "") << "no role ticked";
    EXPECT_EQ(user.rows[0][3].asText(), "0201;0202");
    EXPECT_EQ(user.rows[0][4].asText(), "a1");
}

// A user who owns records keeps his login name; the card shows the procedure's reason. One who
// owns nothing, even with a quote in his name, is renamed, and his roles are read and saved.
TEST_F(SystemUserTest, TheDatabaseGuardsTheLoginName)
{
    card("Action=Edit&KeyField=" + userNo("sales"), [&](TWEditorFm& w) {
        EXPECT_EQ(control<TTreeComboBox>(w, "TreeComboDepart")->Text(), "0201|销售一部");
        const auto ticked
            = control<QTreeWidget>(w, "CheckTreeGroup")->findItems("B1|", Qt::MatchStartsWith | Qt::MatchRecursive);
        ASSERT_EQ(ticked.size(), 1);
        EXPECT_EQ(ticked.front()->checkState(0), Qt::Checked);
        w.BtnEdit->click();
        control<QLineEdit>(w, "EditvUserName")->setText("sales2");
        w.BtnSave->click();
        EXPECT_TRUE(control<QLineEdit>(w, "EditvUserName")->hasFocus() || !w.isActiveWindow());
        // Nor is he deleted.
        w.BtnCancel->click();
        w.BtnDelete->click();
    });
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_[0].find("用户 sales 名下还有"), std::string::npos) << messages_[0];
    EXPECT_EQ(messages_[1], messages_[0]);
    EXPECT_EQ(scalar("select count(*) from Sys_SystemUser where vUserName = 'sales'").asInteger(), 1);

    exec("insert into Sys_SystemUser (vUserName, vName, vPassword, vDepartCode, vDepartment, vGroup, bIsUse) values "
         "('o''neil', '欧尼尔', 'x', '03', '财务部', '', 0)");
    messages_.clear();
    card("Action=Edit&KeyField=" + userNo("o''neil"), [&](TWEditorFm& w) {
        w.BtnEdit->click();
        control<QLineEdit>(w, "EditvUserName")->setText("oneil");
        tick(w, "CheckTreeGroup", "B0|销售经理");
        tick(w, "CheckTreeGroup", "B1|销售人员");
        w.BtnSave->click();
    });
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(scalar("select vGroup from Sys_SystemUser where vUserName = 'oneil'").asText(), "B0;B1");
    EXPECT_EQ(scalar("select count(*) from Sys_SystemUser where vUserName = 'o''neil'").asInteger(), 0);

    // Owning nothing, he may be deleted.
    card("Action=Edit&KeyField=" + userNo("oneil"), [&](TWEditorFm& w) {
        w.BtnCancel->click();
        w.BtnDelete->click();
    });
    EXPECT_EQ(scalar("select count(*) from Sys_SystemUser where vUserName = 'oneil'").asInteger(), 0);
}

} // namespace
