// The approval editor on the test server: a two-step route signed in the sign dialog, a rejection
// and the resubmission after it, the simple mode, the origin a start step demands, and the
// attachments under the document right. The table is keyed other than iNo.

#include "zaru/forms/dialogs/editorsignfm.h"
#include "zaru/forms/editors/tests/editorstesting.h"
#include "zaru/forms/editors/weditorflowfm.h"

#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

#include <set>

namespace {

// These tests take documents through approval: written by one user, signed or rejected by others,
// locked, and resubmitted. The editor class takes its function name as a parameter, which lets one
// table serve both the routed and the simple mode. The fixture creates the table and the route,
// and its helpers written() and sign() each log in, open a fresh editor and drop it again, so
// state passes between steps through the database alone. Both helpers leave their user logged in,
// so a test that goes on as someone else must log in again.
class TTestFlowEditor : public TFamilyTestEditor<TWEditorFlowFm> {
public:
    TTestFlowEditor(std::string Function, IConnection* Connection)
        : TFamilyTestEditor(std::move(Function), "测试单据", Connection)
    {
        EditName = Edit(TabSheetBase, "EditName", "vName", 10);
    }
    TFieldEdit* EditName;
};

// Sets up the document table, the two functions and the route, and catches links instead of
// opening them. Rights are looked up in rights_, which is empty at the start, so a right not put
// there is refused.
class FlowEditorTest : public EditorTest {
protected:
    FlowEditorTest()
    {
        // Both functions use T_Doc and differ in bIsWorkFlow: 1 follows the route, 0 signs in one
        // step. In the route vScript names the following step, so 01 (manager) leads to 02 (admin)
        // and 02 to 03, the end step without users.
        server_.exec("create table T_Doc (iDocNo integer primary key autoincrement, vName varchar(50) not null, "
                     "vSignState varchar(20), vSigner varchar(50), dSignDate datetime, vSignUsers varchar(1000), "
                     "vOwner varchar(50), vCreator varchar(50), vEditor varchar(50), vReceiptType varchar(50), "
                     "bDeleted bit not null default 0); "
                     "insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField, vReceiptLink, "
                     "bIsWorkFlow) values ('测试.单据', 'T_Doc', 'iDocNo', 'vName', 'TestDoc', 1), "
                     "('测试.简单', 'T_Doc', 'iDocNo', 'vName', 'TestDoc', 0); "
                     "insert into WF_FlowSetup (vReceiptType, vWFCode, vName, bStart, bEnd, vAllowedUsers, vScript) "
                     "values ('测试单据', '01', '初审', 1, 0, 'manager', '02'), "
                     "('测试单据', '02', '复审', 0, 0, 'admin', '03'), ('测试单据', '03', '结束', 0, 1, '', '')");
        // The set is consulted at each call, so a test may change rights_ after the fixture is
        // built. Both handlers hold the fixture's address and must not run once it is gone.
        TCRMFunctions::SetCheckRightsFunc([this](const std::string& name) { return rights_.count(name) > 0; });
        TCRMFunctions::SetExtraAppLinkExecuteProc([this](TObject*, const std::string& name, const std::string& params) {
            links_.push_back(name + "?" + params);
        });
    }

    std::unique_ptr<TTestFlowEditor> flow(const char* function = "测试.单据")
    {
        // The editor works through tracing_, which keeps the statements it sends. The caller owns
        // the editor.
        return std::make_unique<TTestFlowEditor>(function, &tracing_);
    }
    // A new document written and saved by sales; its key.
    std::int32_t written(const char* name)
    {
        // The writer matters later: a rejection is reported to sales, and the resubmission is
        // signed in that name.
        login("sales", "sales");
        auto e = flow();
        e->Open("Action=INSERT");
        e->EditName->setText(name);
        EXPECT_TRUE(e->Save());
        return e->KeyNo;
    }
    // Opens the sign dialog of document Key as User; Sign decides (agree or not) when OK is
    // enabled. Answers whether OK was enabled.
    bool sign(const std::string& user, std::int32_t key, bool agree = true)
    {
        login(user, user);
        auto e = flow();
        e->Open("KeyField=" + std::to_string(key));
        EXPECT_FALSE(HiddenByCode(e->BtnSign));
        bool enabled = false;
        // The dialog runs inside BtnSign->click(), so the hook has to close it on both paths or
        // the click would not return. It writes to the local variable enabled by reference.
        SetModalHook([&](TForm* form) {
            auto* dialog = qobject_cast<TEditorSignFm*>(form);
            ASSERT_NE(dialog, nullptr);
            // Read before anything is chosen, as this is the answer the caller wants: may this
            // user sign now.
            enabled = dialog->SpeedButtonOK->isEnabled();
            if (!enabled) {
                dialog->reject();
                return;
            }
            (agree ? dialog->RadioButton1 : dialog->RadioButton3)->setChecked(true);
            dialog->RichEditNotion->setPlainText(agree ? "同意" : "资料不全");
            dialog->SpeedButtonOK->click();
        });
        e->BtnSign->click();
        // Removed before returning, because the hook refers to local variables of this call.
        SetModalHook({});
        return enabled;
    }
    std::int64_t messagesTo(const std::string& user, const std::string& text)
    {
        // Message texts start with the receipt type, so messagesTo("admin", "复审") counts rows
        // reading "测试单据：复审".
        return count("select count(*) from Msg_Message where vReceiver = '" + user + "' and vMessage = '测试单据："
            + text + "'");
    }

    std::set<std::string> rights_;
    std::vector<std::string> links_;
};

TEST_F(FlowEditorTest, TwoStepRouteSignedInTurn)
{
    const std::int32_t key = written("合同一");
    const std::string no = std::to_string(key);
    // The first save writes the route as one "step=users" line per step, parted by CR LF. The end
    // step has no users and does not appear.
    EXPECT_EQ(text("select vSignUsers from T_Doc where iDocNo = " + no), "初审=manager\r\n复审=admin");
    // Just the first step's user is told at this point; admin hears of it after manager has
    // agreed.
    EXPECT_EQ(count("select count(*) from Msg_Message"), 1);
    EXPECT_EQ(count("select count(*) from Msg_Message where vReceiver = 'manager' and vMessage = '测试单据：初审' and "
                    "vApp = 'app://TestDoc?KeyField="
                  + no + "' and vSender = 'sales'"),
        1);

    // Only step 1's user may sign first.
    EXPECT_FALSE(sign("admin", key));
    EXPECT_FALSE(sign("sales", key));
    // Cleared so that the exact comparison covers this signing alone.
    messages_.clear();
    EXPECT_TRUE(sign("manager", key));
    EXPECT_EQ(messages_, std::vector<std::string>({"审批成功！"}));
    // vSignState holds the name of the step last agreed to, here the first one.
    EXPECT_EQ(text("select vSignState from T_Doc where iDocNo = " + no), "初审");
    EXPECT_EQ(text("select vSigner from T_Doc where iDocNo = " + no), "manager");
    EXPECT_EQ(count("select count(*) from WF_SignRecord where vReceiptType = '测试单据' and iReceiptNo = " + no
                  + " and vName = '初审' and vSigner = 'manager' and bPass = 1 and vNotion = '同意'"),
        1);
    EXPECT_EQ(messagesTo("admin", "复审"), 1);

    // Once agreed the document is locked for change and deletion.
    login("sales", "sales");
    auto locked = flow();
    // Opened after the signing, so this window has read the new state from the database.
    locked->Open("KeyField=" + no);
    messages_.clear();
    locked->BtnEdit->click();
    locked->BtnDelete->click();
    // Two equal messages, one for the edit click and one for the delete click.
    EXPECT_EQ(messages_, std::vector<std::string>(2, "已进入审批程序，不允许修改或删除！"));
    EXPECT_EQ(locked->EditState, TWEditorFm::esBrowse);

    EXPECT_FALSE(sign("manager", key));
    EXPECT_TRUE(sign("admin", key));
    EXPECT_EQ(text("select vSignState from T_Doc where iDocNo = " + no), "复审");
    // One message for each of the two steps with users. Reaching the end step adds none.
    EXPECT_EQ(count("select count(*) from Msg_Message"), 2);
    // With the route finished nobody may sign, not even the users who did so before.
    for (const char* user : {"admin", "manager", "sales"})
        EXPECT_FALSE(sign(user, key)) << user;
}

TEST_F(FlowEditorTest, RejectionLocksTheRouteUntilResubmitted)
{
    const std::int32_t key = written("合同二");
    const std::string no = std::to_string(key);
    EXPECT_TRUE(sign("manager", key, false));
    EXPECT_EQ(messagesTo("sales", "不同意"), 1);
    // A rejection goes back to the writer and must not reach the next step.
    EXPECT_EQ(messagesTo("admin", "复审"), 0);
    // The user who rejected cannot turn the verdict around by signing again; the document has to
    // be resubmitted first.
    EXPECT_FALSE(sign("manager", key));
    EXPECT_FALSE(sign("admin", key));

    // The rejected document may be changed; the change resubmits it to step 1.
    login("sales", "sales");
    auto e = flow();
    e->Open("KeyField=" + no + "&Action=EDIT");
    ASSERT_EQ(e->EditState, TWEditorFm::esEdit);
    e->EditName->setText("合同二（修改）");
    ASSERT_TRUE(e->Save());
    // The resubmission is kept as a sign record of its own, with sales as signer and bPass set.
    EXPECT_EQ(count("select count(*) from WF_SignRecord where iReceiptNo = " + no
                  + " and vName = '重新提交' and vSigner = 'sales' and bPass = 1"),
        1);
    // One message from the first save and one from the resubmission.
    EXPECT_EQ(messagesTo("manager", "初审"), 2);
    EXPECT_TRUE(sign("manager", key));
}

TEST_F(FlowEditorTest, SimpleModeApprovesInOneStep)
{
    login("sales", "sales");
    auto e = flow("测试.简单");
    e->Open("Action=INSERT");
    e->EditName->setText("报销单");
    ASSERT_TRUE(e->Save());
    // With bIsWorkFlow at 0 the save notifies nobody, although route steps exist for this receipt
    // type.
    EXPECT_EQ(count("select count(*) from Msg_Message"), 0);
    EXPECT_TRUE(HiddenByCode(e->BtnSign));
    // Both buttons are shown by hand before the document is opened again, so the reopening sets
    // their states while they count as shown.
    e->BtnSign->show();
    e->BtnUnSign->show();
    e->Open("KeyField=" + std::to_string(e->KeyNo));
    EXPECT_TRUE(e->BtnSign->isEnabled());
    EXPECT_FALSE(e->BtnUnSign->isEnabled());
    // The unavailable button carries no icon and the available one does, so the icons have to
    // follow the enabled states.
    EXPECT_TRUE(e->BtnUnSign->icon().isNull());
    EXPECT_FALSE(e->BtnSign->icon().isNull());
    messages_.clear();
    // No modal hook is set here: the simple mode signs without the sign dialog and writes the
    // fixed state "审核".
    e->BtnSign->click();
    EXPECT_EQ(text("select vSignState from T_Doc where iDocNo = " + std::to_string(e->KeyNo)), "审核");
    EXPECT_EQ(e->StatusText(2), "审核:sales");
    EXPECT_FALSE(e->BtnSign->isEnabled());
    EXPECT_TRUE(e->BtnUnSign->isEnabled());
    e->BtnEdit->click();
    EXPECT_EQ(e->EditState, TWEditorFm::esBrowse);

    std::vector<std::string> asked;
    // From here on confirmations go to asked and other messages still go to messages_. The mrOk
    // answer lets the withdrawal proceed.
    SetMessageDialogHook([&](const TMessageDialogRequest& r) {
        (r.DlgType == TMsgDlgType::mtConfirmation ? asked : messages_).push_back(r.Msg);
        return mrOk;
    });
    e->BtnUnSign->click();
    EXPECT_EQ(asked, std::vector<std::string>({"您确定要消审?"}));
    // The first two were gathered before the hook was replaced, by the signing and by the refused
    // edit click; the last one is from the withdrawal.
    EXPECT_EQ(messages_, std::vector<std::string>({"审批成功！", "当前状态为审核，不允许修改或删除！", "消审成功！"}));
    // Withdrawing leaves a state of its own rather than an empty one, and that state permits
    // editing again.
    EXPECT_EQ(text("select vSignState from T_Doc where iDocNo = " + std::to_string(e->KeyNo)), "消审");
    e->BtnEdit->click();
    EXPECT_EQ(e->EditState, TWEditorFm::esEdit);
}

TEST_F(FlowEditorTest, StartStepDemandsItsOrigin)
{
    server_.exec("update WF_FlowSetup set vOriginReceiptType = '测试报价' where vWFCode = '01'");
    auto e = flow();
    e->Open("Action=INSERT");
    EXPECT_EQ(messages_, std::vector<std::string>({"必须经过测试报价！"}));
    EXPECT_EQ(e->EditState, TWEditorFm::esBrowse);
    auto linked = flow();
    // Naming the demanded type in OriginType is enough; the link gives no origin number.
    linked->Open("Action=INSERT&OriginType=测试报价");
    EXPECT_EQ(linked->EditState, TWEditorFm::esInsert);
    // Still the message of the first editor, so the linked one opened without complaint.
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(FlowEditorTest, AttachmentsUnderTheDocumentRight)
{
    const std::int32_t key = written("合同三");
    const std::string no = std::to_string(key);
    server_.exec("insert into Doc_FTP (vMainKind, iCustomerNo, vKind, vFileName, vTopic) values ('测试单据', " + no
        + ", '合同', 'a.pdf', '扫描件')");
    // Drops the statements sent while the document was written, so the loop below judges the
    // opening alone.
    tracing_.statements.clear();
    auto without = flow();
    without->Open("KeyField=" + no);
    EXPECT_TRUE(HiddenByCode(without->BtnFTP));
    EXPECT_FALSE(without->PageControl1->isTabVisible(without->PageControl1->indexOf(without->TabSheetFTP)));
    // Hiding the page is not enough: without the right the attachment table must not even be
    // queried.
    for (const std::string& sql : tracing_.statements)
        EXPECT_EQ(sql.find("Doc_FTP"), std::string::npos) << sql;

    rights_ = {"文档管理.文档上传"};
    auto e = flow();
    e->Open("KeyField=" + no);
    EXPECT_FALSE(HiddenByCode(e->BtnFTP));
    EXPECT_TRUE(e->BtnFTP->isEnabled());
    // ASSERT, because the next line reads a field of this row.
    ASSERT_EQ(e->AttachmentRows->recordCount(), 1);
    const std::string attachment = std::to_string(e->AttachmentRows->fieldByName("iNo").asInteger());
    e->NAdd->trigger();
    e->NDelete->trigger();
    e->KVBDBGridFTPDblClick();
    const std::string common = "Mainkind=测试单据&TableName=T_Doc&FKeyField=iDocNo&NameField=vName&iCustomerNo=" + no;
    // Links in the order of the three calls. Insert has no attachment to name; the other two put
    // its key first as KeyField.
    EXPECT_EQ(links_,
        std::vector<std::string>({"DocumentFTP?" + common + "&Action=Insert",
            "DocumentFTP?KeyField=" + attachment + "&" + common + "&Action=Delete",
            "DocumentFTP?KeyField=" + attachment + "&" + common + "&Action=OPEN"}));
}

// A route step whose condition the database refuses fails after the record is stored: the window
// is in browse state with the record's key, the error is named, and nothing is stored twice.
TEST_F(FlowEditorTest, RouteFailureAfterTheSaveLeavesTheRecordSaved)
{
    // The condition stands before the colon and names a column T_Doc does not have, so the
    // database refuses it while the route is worked out.
    server_.exec("update WF_FlowSetup set vScript = 'vNoSuchColumn = 1:02&03' where vWFCode = '01'");
    login("sales", "sales");
    auto e = flow();
    e->Open("Action=INSERT");
    e->EditName->setText("合同四");
    messages_.clear();
    // Save reports success because the record is stored by then; the route's error shows up as a
    // message.
    EXPECT_TRUE(e->Save());
    EXPECT_GT(e->KeyNo, 0);
    ASSERT_EQ(messages_.size(), 1u);
    // rfind with position 0 tests whether the message starts with this text.
    EXPECT_EQ(messages_[0].rfind("GetRemoteQuery", 0), 0u) << messages_[0];
    EXPECT_EQ(count("select count(*) from T_Doc where vName = '合同四'"), 1);
    // The second save must update the stored record. Had the window stayed in insert state, it
    // would add another one.
    e->BtnEdit->click();
    EXPECT_TRUE(e->Save());
    EXPECT_EQ(count("select count(*) from T_Doc where vName = '合同四'"), 1);
}

} // namespace
