// The bulk-action dialogs offscreen: their counts and widths, the owner check, the short
// message's checks and the password gate.

#include "zaru/controls/inputs/textinputs.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/tests/registrytesting.h"
#include "zaru/core/tests/testapp.h"
#include "zaru/forms/dialogs/bulkdialogs.h"
#include "zaru/forms/dialogs/fmcustsms.h"
#include "zaru/forms/dialogs/fmuserpsd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs the bulk-action dialogs without a user by replacing what they ask of the outside: message
// boxes, option values, host variables and modal forms. Each test sets its options, builds a
// dialog, clicks its confirm button and reads result() together with the recorded messages. The
// hooks capture this, so the destructor clears the registry slots before the fixture's members go
// away. messages_ and asked_ grow through a whole test and are not reset between clicks, so the
// expected values are totals up to that point.
class BulkDialogsTest : public testing::Test {
protected:
    BulkDialogsTest()
    {
        // Comes first because Qt allows no widget before the application object exists.
        TestApp();
        // Every message is recorded and answered with OK at once, so no test waits at a box.
        SetMessageDialogHook([this](const TMessageDialogRequest& r) {
            messages_.push_back(r.Msg);
            return mrOk;
        });
        TCRMFunctions::SetGetOptionValueFunc([this](const std::string& name) {
            auto it = options_.find(name);
            // An option the test did not set reads as empty text, as if it had never been
            // configured.
            return it == options_.end() ? std::string() : it->second;
        });
        TCRMFunctions::HostContext context;
        context.GetVariables = [](const QString& name) {
            // These two answer the password gate: "secret" is the password to match, and "sales"
            // returns in the message about a wrong one.
            return name == "UserName" ? QString("sales") : name == "UserPassword" ? QString("secret") : QString();
        };
        TCRMFunctions::SetHostContext(context);
    }
    ~BulkDialogsTest() override { ClearRegistrySlots(); }

    // The password dialog gets Typed and OK, or is cancelled; each opening is counted.
    void answerPassword(const char* Typed, bool Ok = true)
    {
        // A later call replaces the hook, so one dialog can be answered differently at each click.
        // The text is set before the form closes because the check reads it after closing.
        SetModalHook([this, Typed, Ok](TForm* form) {
            auto* psd = qobject_cast<TFmUserPsd*>(form);
            ASSERT_NE(psd, nullptr);
            ++asked_;
            psd->EditUserPsd->setText(Typed);
            Ok ? psd->accept() : psd->reject();
        });
    }
    TFmCustSMS* sms(const char* text, bool hasMobile = true)
    {
        // The dialog belongs to the caller, who deletes it. 3 is the number of selected records
        // and 12 the number of all records, as the radio button captions show.
        auto* dialog = new TFmCustSMS;
        dialog->InitUI(TCRMFunctions::GetInstance(), "客户", text, hasMobile, 3, 12);
        return dialog;
    }

    std::vector<std::string> messages_;
    std::map<std::string, std::string> options_;
    int asked_ = 0;
};

TEST_F(BulkDialogsTest, CountsAndWidths)
{
    TFmAssignData assign;
    assign.InitUI(nullptr, 3, 12);
    EXPECT_EQ(assign.windowTitle(), "授权");
    EXPECT_EQ(assign.RzRadioGroup1->Buttons[0]->text(), "授权选定客户 (数量: 3)");
    EXPECT_EQ(assign.RzRadioGroup1->Buttons[1]->text(), "授权全部客户 (数量: 12)");
    EXPECT_EQ(assign.RzRadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(assign.RzRadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(assign.RzRadioGroup2->Buttons[1]->text(), "覆盖");
    // The picker's form, and the form business tables store.
    assign.BtnEditvAllowedUsers->setText("manager;sales;");
    // The trailing ";" adds no empty name, and the commas at both ends let a search for ",sales,"
    // match a whole name.
    EXPECT_EQ(assign.StoredUsers(), ",manager,sales,");

    TFmShareState share;
    share.InitUI(nullptr, 1, 5);
    EXPECT_EQ(share.ComboBoxShareState->currentText(), "共享");
    EXPECT_EQ(share.RzRadioButton1->text(), "修改选定客户 (数量: 1)");
    EXPECT_EQ(share.RzRadioButton2->text(), "修改全部客户 (数量: 5)");
    EXPECT_EQ(share.RzRadioButton1->width(), 250);
    EXPECT_EQ(share.RzRadioButton2->width(), 250);

    TFmTransOwner owner;
    owner.InitUI(nullptr, 2, 9);
    EXPECT_EQ(owner.RzRadioButton2->text(), "转移全部客户 (数量: 9)");
    EXPECT_EQ(owner.RzRadioButton1->width(), 250);

    auto* message = sms("你好");
    EXPECT_EQ(message->RadioCustomSelect->text(), "选定客户 (数量：3)");
    EXPECT_EQ(message->RadioAllSelect->text(), "全部客户 (数量：12)");
    EXPECT_EQ(message->RadioAllSelect->width(), 260);
    EXPECT_TRUE(message->RadioCustomSelect->isChecked());
    EXPECT_EQ(message->CheckObjectFirst->text(), "客户");
    EXPECT_TRUE(message->CheckObjectFirst->isChecked());
    delete message;
    // Without a mobile number the customer can be no target, so the box is both disabled and
    // unchecked.
    auto* noMobile = sms("你好", false);
    EXPECT_FALSE(noMobile->CheckObjectFirst->isEnabled());
    EXPECT_FALSE(noMobile->CheckObjectFirst->isChecked());
    delete noMobile;
}

TEST_F(BulkDialogsTest, OwnerDialogStaysOpenWithoutOwner)
{
    TFmTransOwner owner;
    owner.InitUI(nullptr, 1, 1);
    owner.show();
    owner.BitBtn1->click();
    EXPECT_EQ(messages_, std::vector<std::string>({"尚未选定拥有者!"}));
    EXPECT_TRUE(owner.isVisible());
    // Typing does not fill it; the picker does.
    owner.BtnEditvOwner->setFocus();
    // The key goes straight to the edit, and sendEvent returns only after it was handled, so the
    // text can be checked on the next line.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(owner.BtnEditvOwner, &key);
    EXPECT_EQ(owner.BtnEditvOwner->text(), "");
    // From here on a form that opens modally is cancelled at once, so none can block the test.
    SetModalHook([](TForm* form) { static_cast<QDialog*>(form)->reject(); });
    owner.BtnEditvOwner->setText("manager");
    owner.BitBtn1->click();
    EXPECT_EQ(owner.result(), QDialog::Accepted);
}

TEST_F(BulkDialogsTest, MessageCountsAndChecks)
{
    // Set before the dialog is built, since InitUI has already put the limit into CharLimit when
    // sms() returns.
    options_["SMSCharControl"] = "70";
    auto* message = sms("");
    EXPECT_EQ(message->CharLimit, 70);
    message->EditText->setPlainText("ab中文，");
    // setPlainText makes no key event, so the release that refreshes the two labels is sent by
    // hand. The text has five characters, the 5; in GB18030 it has 2 + 4 + 2 = 8 bytes, and (8 +
    // 1) / 2 gives the 4.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(message->EditText, &release);
    EXPECT_EQ(message->LabelCharCount->text(), "实际字数：4");
    EXPECT_EQ(message->LabelWideCount->text(), "计算字数：5");

    // Three refused clicks follow, each breaking one rule: 71 characters against a limit of 70,
    // then 70 characters without a target, then no text. Each adds one message, and the dialog can
    // be clicked again.
    message->EditText->setPlainText(QString(71, 'x'));
    message->BtnConfirm->click();
    message->EditText->setPlainText(QString(70, 'x'));
    message->CheckObjectFirst->setChecked(false);
    message->BtnConfirm->click();
    message->EditText->setPlainText("");
    message->BtnConfirm->click();
    EXPECT_EQ(messages_, std::vector<std::string>({"字数超过上限：70", "未选择发送对象！", "未输入发送内容！"}));
    EXPECT_NE(message->result(), QDialog::Accepted);
    // Exactly 70 characters pass, and the contact alone is enough as a target.
    message->EditText->setPlainText(QString(70, 'x'));
    message->CheckObjectContact->setChecked(true);
    message->BtnConfirm->click();
    EXPECT_EQ(message->result(), QDialog::Accepted);
    delete message;

    // Text that is no number falls back to the default of 500.
    options_["SMSCharControl"] = "abc";
    auto* fallback = sms("");
    EXPECT_EQ(fallback->CharLimit, 500);
    delete fallback;
}

TEST_F(BulkDialogsTest, PasswordGateForAllRecords)
{
    options_["SMSControl"] = "是";
    // The hook stands ready although no question is expected: asked_ staying 0 shows that selected
    // records pass without a password even with the option on.
    answerPassword("secret");
    auto* selected = sms("通知");
    selected->BtnConfirm->click();
    EXPECT_EQ(selected->result(), QDialog::Accepted);
    EXPECT_EQ(asked_, 0);
    delete selected;

    auto* all = sms("通知");
    all->RadioAllSelect->setChecked(true);
    // A wrong password is named with the user, and the dialog stays unaccepted.
    answerPassword("wrong");
    all->BtnConfirm->click();
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(messages_, std::vector<std::string>({"用户sales密码不正确"}));
    EXPECT_NE(all->result(), QDialog::Accepted);
    // The right text with Cancel must not pass either: closing with OK is part of the check.
    answerPassword("secret", false);
    all->BtnConfirm->click();
    EXPECT_NE(all->result(), QDialog::Accepted);
    answerPassword("secret");
    all->BtnConfirm->click();
    // Three openings: wrong, cancelled and right. Each click asks anew, so an earlier answer is
    // not remembered.
    EXPECT_EQ(asked_, 3);
    EXPECT_EQ(all->result(), QDialog::Accepted);
    delete all;

    // Without the option, all records need no password.
    options_["SMSControl"] = "否";
    // asked_ is still 3 afterwards, so this dialog was accepted without opening the password form.
    auto* free = sms("通知");
    free->RadioAllSelect->setChecked(true);
    free->BtnConfirm->click();
    EXPECT_EQ(asked_, 3);
    EXPECT_EQ(free->result(), QDialog::Accepted);
    delete free;
}

} // namespace
