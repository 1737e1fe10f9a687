// The customer-style editor on the test server: the rights page under the three rights, owner and
// allowed users as the data-right filter reads them, and conversions recorded once.

#include "zaru/forms/editors/tests/editorstesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include "zaru/core/clientutils.h"
#include "zaru/forms/pickers/getusersfm.h"

namespace {

// These tests drive customer-style editors through their widgets and then read the tables directly
// to see what a save really stored. Each test sets the rights, login or options first and then
// opens an editor with a parameter string, because the editor is expected to reflect the state it
// was opened under. Conversions start as a link caught in links_, whose parameters are fed to a
// second editor acting as the target. Message texts gather in messages_ across a whole test, so
// the exact comparisons depend on the order of the steps.
TEST_F(CustEditorTest, RightsGroupsFollowTheRights)
{
    auto none = party();
    none->Open("KeyField=1");
    // isEnabledTo asks about the group relative to the page, so the result does not depend on
    // whether the page or the window above it is enabled.
    EXPECT_FALSE(none->RzGroupBox1->isEnabledTo(none->TabSheetFunc));
    EXPECT_FALSE(none->RzGroupBox2->isEnabledTo(none->TabSheetFunc));
    EXPECT_FALSE(none->RzGroupBox3->isEnabledTo(none->TabSheetFunc));
    // Shown all the same: the stored values, allowed users in the picker's form.
    EXPECT_EQ(none->BtnEditvOwner->text(), "manager");
    EXPECT_TRUE(none->CheckBoxShare->isChecked());
    EXPECT_EQ(none->BtnEditvAllowedUsers->text(), "manager;");

    rights_ = {"业务.*资料共享"};
    auto share = party();
    share->Open("KeyField=1");
    EXPECT_FALSE(share->RzGroupBox1->isEnabledTo(share->TabSheetFunc));
    EXPECT_TRUE(share->RzGroupBox2->isEnabledTo(share->TabSheetFunc));
    EXPECT_FALSE(share->RzGroupBox3->isEnabledTo(share->TabSheetFunc));

    // Without the owner and users rights a change of the texts is not saved; the share flag is.
    share->BtnEdit->click();
    // setText works on a disabled field too, so the new texts do reach the controls. It is the
    // save that has to leave them out.
    share->BtnEditvOwner->setText("sales");
    share->BtnEditvAllowedUsers->setText("sales;");
    share->CheckBoxShare->setChecked(false);
    EXPECT_TRUE(share->Save());
    EXPECT_EQ(text("select vOwner from T_Party where iPartyNo = 1"), "manager");
    // The column keeps a comma on both sides of a name, while the field shows "manager;". Text in
    // the field's form must not end up here.
    EXPECT_EQ(text("select vAllowedUsers from T_Party where iPartyNo = 1"), ",manager,");
    // count() yields the value the query selects, not a number of rows: row 1 exists and its
    // bShare is now 0.
    EXPECT_EQ(count("select bShare from T_Party where iPartyNo = 1"), 0);
}

TEST_F(CustEditorTest, HiddenRightsPageKeepsTheStoredValues)
{
    grantAll();
    login("sales", "sales");
    auto e = party();
    e->Open("KeyField=1&Action=EDIT");
    // The rest of the test means something only while the page is hidden, hence ASSERT. All rights
    // are granted, but the login is sales and the record belongs to manager.
    ASSERT_FALSE(e->PageControl1->isTabVisible(e->PageControl1->indexOf(e->TabSheetFunc)));
    e->EditCity->setText("天津");
    EXPECT_TRUE(e->Save());
    EXPECT_EQ(text("select vCity from T_Party where iPartyNo = 1"), "天津");
    EXPECT_EQ(text("select vOwner from T_Party where iPartyNo = 1"), "manager");
    EXPECT_EQ(count("select bShare from T_Party where iPartyNo = 1"), 1);
    EXPECT_EQ(text("select vAllowedUsers from T_Party where iPartyNo = 1"), ",manager,");
}

TEST_F(CustEditorTest, NewRecordAndAllowedUsersAsTheFilterReadsThem)
{
    grantAll();
    auto e = party();
    e->Open("KeyField=2");
    // New is pressed with record 2 open, so the checks below also show that its owner, share flag
    // and users are not carried over.
    e->BtnNew->click();
    EXPECT_EQ(e->BtnEditvOwner->text(), "admin");
    EXPECT_FALSE(e->CheckBoxShare->isChecked());
    EXPECT_EQ(e->BtnEditvAllowedUsers->text(), "");

    // Picked, never typed: keys and paste change nothing.
    QApplication::clipboard()->setText("sales");
    // A widget in a hidden window cannot hold the keyboard focus, so the window is shown before
    // setFocus.
    e->show();
    for (TButtonEdit* edit : {e->BtnEditvOwner, e->BtnEditvAllowedUsers}) {
        edit->setFocus();
        QTest::keyClicks(edit, "xy");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keySequence(edit, QKeySequence::Paste);
    }
    EXPECT_EQ(e->BtnEditvOwner->text(), "admin");
    EXPECT_EQ(e->BtnEditvAllowedUsers->text(), "");

    // The picker answers two users.
    SetModalHook([](TForm* form) {
        auto* picker = qobject_cast<TGetUsersFm*>(form);
        // A failing ASSERT leaves just this lambda. The test itself would go on and fail at the
        // text check below.
        ASSERT_NE(picker, nullptr);
        picker->SetUsersList("manager;sales;");
        picker->accept();
    });
    e->BtnEditvAllowedUsers->Button()->click();
    // In the picker's order.
    EXPECT_EQ(e->BtnEditvAllowedUsers->text(), "sales;manager;");
    e->EditName->setText("丙");
    EXPECT_TRUE(e->Save());
    // Read after the save, when KeyNo holds the key of the newly inserted record.
    const std::string key = std::to_string(e->KeyNo);
    // "sales;manager;" is stored as ",sales,manager,". With a comma on both sides, a search for
    // ",sales," cannot hit part of a longer name.
    EXPECT_EQ(text("select vAllowedUsers from T_Party where iPartyNo = " + key), ",sales,manager,");
    EXPECT_EQ(text("select vOwner from T_Party where iPartyNo = " + key), "admin");
    EXPECT_EQ(e->BtnEditvAllowedUsers->text(), "sales;manager;");

    // The data-right filter grants sales the record through the allowed users, and only so.
    login("sales", "sales");
    // Built after the login, since the condition has to be the one for sales. It is appended to a
    // where clause with "and".
    const std::string filter = TClientUtils::GetAuthorityString(connection_);
    const auto visible = [&](const std::string& no) {
        return connection_->OpenQuery("select iPartyNo from T_Party where iPartyNo = " + no + " and " + filter)
            ->recordCount();
    };
    EXPECT_EQ(visible(key), 1);
    // Record 2 goes through the same filter and is held back, so the 1 above does not come from a
    // condition that lets everything pass.
    EXPECT_EQ(visible("2"), 0);
}

TEST_F(CustEditorTest, ConversionRecordedOnceAndRefusedBothWays)
{
    auto a = party();
    a->Open("KeyField=1");
    ASSERT_FALSE(HiddenByCode(a->BtnTrans));
    EXPECT_TRUE(a->BtnTrans->isEnabled());
    ASSERT_EQ(a->PopupMenuTrans->actions().size(), 1);
    QAction* toLead = a->PopupMenuTrans->actions()[0];
    EXPECT_EQ(toLead->text(), "测试线索");
    // This copy serves the lookup after a->close() at the end of the test.
    const std::string name = a->MasterDatasetName.toStdString();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(HintOf(toLead), "app://TestLead?Action=INSERT&OriginType=测试单位&OriginNo=1&OriginDataset=" + name);
    toLead->trigger();
    ASSERT_EQ(links_.size(), 1u);
    EXPECT_EQ(links_[0], "TestLead?Action=INSERT&OriginType=测试单位&OriginNo=1&OriginDataset=" + name);

    // The target shows the origin's values; a failing save records nothing, the next one once.
    auto b = lead();
    // Drops "TestLead?" and keeps "Action=INSERT&...": the question mark is at index 8, so the
    // rest starts at 9. Window a is still open, so the dataset named in the link can be found.
    b->Open(links_[0].substr(links_[0].find('?') + 1));
    ASSERT_EQ(b->EditState, TWEditorFm::esInsert);
    EXPECT_EQ(b->EditName->text(), "甲");
    EXPECT_EQ(b->EditCity->text(), "北京");
    EXPECT_EQ(b->StatusText(2), "来源:测试单位");
    // An empty name makes the save fail. The window stays usable, and the retry below must give
    // one lead and one conversion.
    b->EditName->setText("");
    EXPECT_FALSE(b->Save());
    EXPECT_EQ(count("select count(*) from Sys_CustomerTrans"), 0);
    b->EditName->setText("甲线索");
    ASSERT_TRUE(b->Save());
    EXPECT_EQ(count("select count(*) from T_Lead"), 1);
    const std::string key = std::to_string(b->KeyNo);
    EXPECT_EQ(text("select vCity from T_Lead where iLeadNo = " + key), "北京");
    EXPECT_EQ(count("select count(*) from Sys_CustomerTrans where vCustomerType1 = '测试单位' and iCustomerNo1 = 1 "
                    "and vCustomerType2 = '测试线索' and iCustomerNo2 = "
                  + key),
        1);
    // A later save of the same lead is an ordinary change and must not record its conversion
    // again.
    b->BtnEdit->click();
    b->EditCity->setText("广州");
    ASSERT_TRUE(b->Save());
    EXPECT_EQ(count("select count(*) from Sys_CustomerTrans"), 1);

    // A to B again, and B back to A, are refused.
    toLead->trigger();
    ASSERT_EQ(b->PopupMenuTrans->actions().size(), 1);
    b->PopupMenuTrans->actions()[0]->trigger();
    // Still the one link from the first trigger: both refusals come before a link is run.
    EXPECT_EQ(links_.size(), 1u);
    // messages_ was not cleared, so the failed save with the empty name comes first, followed by
    // the two refusals.
    EXPECT_EQ(messages_, std::vector<std::string>({"保存时出现异常！", "不允许重复转换!", "不允许重复转换!"}));

    // The origin's dataset is published while its window lives.
    TDataSet* published = nullptr;
    EXPECT_EQ(TCRMFunctions::GetInstance()->GetDataset(a->MasterDatasetName, published), S_OK);
    EXPECT_NE(published, nullptr);
    a->close();
    // Reset so that the pointer from the first lookup cannot be mistaken for an answer to the
    // second.
    published = nullptr;
    TCRMFunctions::GetInstance()->GetDataset(QString::fromStdString(name), published);
    EXPECT_EQ(published, nullptr);
}

TEST_F(CustEditorTest, ConversionThroughTheProcedureAndBadOriginKeys)
{
    server_.exec("update Sys_Options set vKeyValue = '是' where vKeyName = 'DeleteAfterTrans'");
    // The option was changed by SQL directly, so it is reread before an editor makes use of it.
    TSystemOptions::Refresh();
    auto b = lead();
    // No OriginDataset here: type and number alone are enough to record a conversion.
    b->Open("Action=INSERT&OriginType=测试单位&OriginNo=2");
    b->EditName->setText("乙线索");
    ASSERT_TRUE(b->Save());
    // The search below compares whole statements, so the leading and trailing blanks are part of
    // the expected text.
    const std::string call = " EXEC SP_TransDataObjects '测试单位',2,'测试线索'," + std::to_string(b->KeyNo) + " ";
    EXPECT_NE(std::find(tracing_.statements.begin(), tracing_.statements.end(), call), tracing_.statements.end());
    EXPECT_EQ(count("select count(*) from Sys_CustomerTrans where iCustomerNo1 = 2"), 1);

    // A key that is no whole number is named and recorded nowhere; the record itself is saved.
    auto bad = lead();
    bad->Open("Action=INSERT&OriginType=测试单位&OriginNo=1 or 1=1");
    EXPECT_EQ(messages_, std::vector<std::string>({"来源编号无效：1 or 1=1，不记录转换！"}));
    bad->EditName->setText("丙线索");
    EXPECT_TRUE(bad->Save());
    // The one row belongs to the first lead. Both leads are stored, so a bad origin costs the
    // conversion and not the record.
    EXPECT_EQ(count("select count(*) from Sys_CustomerTrans"), 1);
    EXPECT_EQ(count("select count(*) from T_Lead"), 2);
}

} // namespace
