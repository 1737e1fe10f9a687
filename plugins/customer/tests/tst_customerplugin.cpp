// The customer plug-in loaded as the client loads it: its client, its functions in the real
// registry, and the follow-up list opened by its link on the demo database.

#include "platform/text/encoding.h"
#include "plugins/base/tests/plugintesting.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/controls/inputs/controlhints.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/forms/centre/centredialogs.h"
#include "zaru/forms/centre/dockabledbgridframe.h"
#include "zaru/forms/centre/wcentrefm.h"
#include "zaru/forms/common/pagingbar.h"
#include "zaru/forms/dialogs/editorsignfm.h"
#include "zaru/forms/editor/weditorfm.h"
#include "zaru/forms/editors/weditorcustfm.h"
#include "zaru/forms/editors/weditorflowfm.h"
#include "zaru/forms/pickers/getusersfm.h"
#include "zaru/forms/pickers/searchdlgfm.h"
#include "zaru/forms/search/quicksearchbar.h"
#include "tests/support/testpaths.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace {

// The names the follow-up list test looks up twice, expecting each one after RegisterToHost and
// none of them after UnregisterFromHost. A function the plug-in registers under a name that is not
// listed here goes unchecked by that test.
const char* const kFunctions[] = {"业务.客户中心", "业务.客户", "业务.*资料共享", "业务.*资料分配", "业务.*资料转移",
    "业务.供应商中心", "业务.供应商", "跟进记录", "业务.跟进记录列表", "业务.*联系人"};

// Hands the plug-in to load and the user to work as to PlugInTest, and leaves registration to each
// test, because some of them have to prepare the registry, the login or the staged files first.
class CustomerPlugInTest : public PlugInTest {
protected:
    // TEST_F builds the fixture without arguments, which the default allows. A derived fixture can
    // pass another user.
    explicit CustomerPlugInTest(const std::string& user = "sales")
        : PlugInTest(TARVIX_QUENDRA, user)
    { }
};

// Keeps the plug-in registered for the whole life of the fixture, so that its tests can follow
// links at once.
class CustomerCardTest : public CustomerPlugInTest {
protected:
    // These tests save new customers. The manager is used because sales already owns as many
    // customers as he may, and his card would refuse the save.
    CustomerCardTest()
        : CustomerPlugInTest("manager")
    {
        // The base constructor and the member plugIn are both complete before this body runs, so
        // client and the object handed over already exist.
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
    }
    // A destructor's body runs before the members are destroyed, so the registration ends while
    // plugIn is still alive.
    ~CustomerCardTest() override { client->UnregisterFromHost(TCRMFunctions::GetInstance()); }

    // A new customer through the card's link: Step fills the card before it is saved and closed.
    void addCustomer(const std::function<void(TWEditorFm&)>& step)
    {
        // The hook receives the card while WGC_Navigate is still running. It holds step by
        // reference, which is sound because the call returns only after the card is closed.
        onModal = [&](QWidget* form) {
            auto* card = qobject_cast<TWEditorFm*>(form);
            // A failed ASSERT returns from the lambda alone. The test that called addCustomer goes
            // on, and its own checks on the stored row then fail as well.
            ASSERT_NE(card, nullptr);
            // The card's class is compared by its meta-object name, so the test needs nothing but
            // the base class TWEditorFm to work with it.
            EXPECT_STREQ(card->metaObject()->className(), "TFMCustomer");
            ASSERT_EQ(card->EditState, TWEditorFm::esInsert);
            step(*card);
            card->BtnSave->click();
            // A save that succeeds takes the card from esInsert to esBrowse; a refused one leaves
            // it in esInsert.
            EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
            card->close();
        };
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Customer?Action=INSERT");
        // The hook refers to this call's step, so it must not remain set after the call.
        onModal = nullptr;
    }

    // Passed to RegisterToHost by address, so it has to live until UnregisterFromHost has run.
    QObject plugIn;
};

// Adds two customers in a row and looks at two things: how the chosen node is split into province
// and city, and which city the next card proposes.
TEST_F(CustomerCardTest, ANewCustomerStartsInTheCityOfTheCardClosedLast)
{
    // A node's text is its code and its name. Choosing 4401|广州, a city, stores 广东 as the province
    // and 广州 as the city; choosing 33|浙江, a province, stores 浙江 and leaves the city empty.
    const struct {
        const char *name, *city, *province, *cityName;
    } cases[] = {
        {"广州新客户", "4401|广州", "广东", "广州"},
        {"浙江新客户", "33|浙江", "浙江", ""},
    };
    // Overwritten on each pass, so after the loop it holds what the second card proposed.
    QString startedIn;
    for (const auto& c : cases) {
        addCustomer([&](TWEditorFm& card) {
            auto* tree = card.findChild<TTreeComboBox*>("TreeComboCity");
            // Must be read before SelectNode replaces the proposed city.
            startedIn = tree->Text();
            ASSERT_TRUE(tree->SelectNode(c.city));
            card.findChild<QLineEdit*>("EditCustomerName")->setText(c.name);
        });
        // The customer's name is the only handle on the new row, so each case needs a name that no
        // other customer has. The size check below also guards the access to rows[0].
        const auto stored
            = rows(std::string("select vCityCode, vProvince, vCity from Cust_Customer where vCustomerName = '") + c.name
                + "'");
        ASSERT_EQ(stored.rows.size(), 1u) << c.name;
        EXPECT_EQ(stored.rows[0][0].asText(), c.city);
        EXPECT_EQ(stored.rows[0][1].asText(), c.province);
        EXPECT_EQ(stored.rows[0][2].asText(), c.cityName);
    }
    EXPECT_EQ(startedIn, "4401|广州"); // the second card began where the first was closed
}

// Follows an address through the customer card into the table, then repeats the edit on the
// supplier card.
TEST_F(CustomerCardTest, TheWebAddressLosesItsPlainSchemeAndTrailingSlash)
{
    addCustomer([&](TWEditorFm& card) {
        card.findChild<QLineEdit*>("EditCustomerName")->setText("网址客户");
        auto* web = card.findChild<QLineEdit*>("EditWeb");
        web->setText("http://www.example.com/");
        // setText does not emit editingFinished, so the test emits it by hand to set off the
        // card's clean-up of the address.
        emit web->editingFinished();
        EXPECT_EQ(web->text(), "www.example.com");
        web->setText("HTTPS://www.example.com/");
        emit web->editingFinished();
        EXPECT_EQ(web->text(), "HTTPS://www.example.com");
    });
    // The card was saved after the second address, so that one is stored and the first has left no
    // trace.
    EXPECT_EQ(
        scalar("select vWeb from Cust_Customer where vCustomerName = '网址客户'").asText(), "HTTPS://www.example.com");

    // The supplier card shows its stored city and applies the same rule.
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        // The stored city has to come back in the same form as a chosen one, code and name joined
        // by a bar.
        EXPECT_EQ(card->findChild<TTreeComboBox*>("TreeComboCity")->Text(), "3301|杭州");
        auto* web = card->findChild<QLineEdit*>("EditWeb");
        web->setText("http://xh.example.com/");
        emit web->editingFinished();
        EXPECT_EQ(web->text(), "xh.example.com");
        card->close();
    };
    TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://Supplier?KeyField=1");
}

// Sales people may own two customers, as many as sales owns: a third is refused, a change that
// keeps the owner is not.
TEST_F(CustomerPlugInTest, TheCardKeepsANewOwnerWithinTheQuota)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);
    // Counted beforehand so that the test can show the refused save added no row, whatever number
    // of customers the demo database holds.
    const std::int64_t before = scalar("select count(*) from Cust_Customer").asInteger();
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        card->findChild<QLineEdit*>("EditCustomerName")->setText("第三个客户");
        card->BtnSave->click();
        // Still inserting: the quota stopped the save and the card kept its input.
        EXPECT_EQ(card->EditState, TWEditorFm::esInsert);
        // The refused save leaves the card in insert state, so the test puts it in browse state by
        // hand before closing it.
        card->EditState = TWEditorFm::esBrowse;
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Customer?Action=INSERT");
    // Comparing the whole list also proves that the refusal was reported once and that nothing
    // else was said.
    EXPECT_EQ(messages_, std::vector<std::string>({"超过允许拥有客户数！"}));
    EXPECT_EQ(scalar("select count(*) from Cust_Customer").asInteger(), before);

    // The refusal of the first half is still in the list and would make the emptiness check below
    // fail.
    messages_.clear();
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        // Changes the phone number and leaves the owner alone. Sales is at his limit here too, so
        // a quota check that ignored whether the owner had changed would refuse this save.
        card->findChild<QLineEdit*>("EditTel")->setText("010-62009999");
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Customer?Action=EDIT&KeyField=1");
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(scalar("select vTel from Cust_Customer where iCustomerNo = 1").asText(), "010-62009999");
    client->UnregisterFromHost(registry);
}

// Checks the client's texts, the registered functions, the list's first page and the links its
// actions lead to, and at the end that unregistering takes the functions away again.
TEST_F(CustomerPlugInTest, TheFollowUpListOpensByItsLinkAndOpensItsRecords)
{
    // The space at the end belongs to the expected name.
    EXPECT_EQ(ClientText(&IClientInterface::GetClientName, *client), "客户模块[Tarvix插件] ");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientVersion, *client), "Ver 5.0 最后更新于2013-07-01");
    EXPECT_EQ(ClientText(&IClientInterface::GetClientAppLink, *client), "app://CustomerCentre");

    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);
    for (const char* name : kFunctions)
        EXPECT_TRUE(registry->QueryFunction(name)) << name;

    registry->WGC_Navigate(nullptr, "app://CustRecordList");
    // A list is not modal, so it does not pass through onModal; the window just opened is taken
    // from shown.
    auto* list = qobject_cast<TWListFm*>(shown.data());
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->metaObject()->className(), "TCust_RecordListFm");
    EXPECT_EQ(list->windowTitle(), "跟进记录列表");
    const std::int64_t total = scalar("select count(*) from Cust_Record").asInteger();
    // Pages hold 20 records and the division rounds up: 20 records give 39 / 20 = 1 page, 21 give
    // 40 / 20 = 2, and an empty table gives 0.
    EXPECT_EQ(list->Panel6->LabelCount->text().toStdString(),
        "总数:" + std::to_string(total) + " / 页数:" + std::to_string((total + 19) / 20));
    EXPECT_EQ(list->ListDataset->fieldByName("iNo").asInteger(), 1); // oldest first
    EXPECT_EQ(list->PageControl1, nullptr); // no detail table

    // Moves off the first record, so that a link built from the first row instead of the current
    // one would not match.
    list->ListDataset->setRecNo(2);
    const std::string key = list->ListDataset->fieldByName("iNo").asString();
    const std::string party = list->ListDataset->fieldByName("iCustomerNo").asString();
    // A double click, the detail action and the new action, in the order in which the links are
    // expected below.
    list->KVBDBGridListDblClick();
    list->BtnDetail->trigger();
    list->BtnNew->trigger();
    const std::string detail = "app://CustRecord?KeyField=" + key + "&iCustomerNo=" + party;
    // The double click and BtnDetail give the same link, which is why detail appears twice. The
    // link for a new record carries no key; it names the list's dataset instead.
    EXPECT_EQ(RecordedLinks(),
        (std::vector<std::string> {
            detail, detail, "app://CustRecord?Action=INSERT&ListDataset=" + list->ListDatasetName.toStdString()}));

    // Must come before the second loop, which expects each name to be gone.
    client->UnregisterFromHost(registry);
    for (const char* name : kFunctions)
        EXPECT_FALSE(registry->QueryFunction(name)) << name;
}

// The supplier card as sales people meet it: opened by its link, with the field rules, rights and
// tab rights of the demo database.
TEST_F(CustomerPlugInTest, TheSupplierCardFollowsTheDemoRules)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);
    // Stops here if the function is not registered, as the links below could not open a card.
    ASSERT_TRUE(registry->QueryFunction("业务.供应商"));

    // Filled inside the hook and checked after the card is closed, so a failed check cannot leave
    // the rest of the card's steps undone.
    std::string kinds;
    // Each flag starts as the opposite of what is expected. If the hook never ran, or ended early,
    // the checks below would fail instead of passing by chance.
    bool deleteShown = true, memoShown = true, printShown = false;
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        EXPECT_STREQ(card->metaObject()->className(), "TFMSupplier");
        ASSERT_EQ(card->EditState, TWEditorFm::esInsert);
        auto* kind = card->findChild<QComboBox*>("ComboCustomerKind");
        // Every item is followed by a semicolon, so the double semicolon at the end of the
        // expected text stands for a last, empty item.
        for (int i = 0; i < kind->count(); ++i)
            kinds += kind->itemText(i).toStdString() + ";";
        deleteShown = !HiddenByCode(card->BtnDelete);
        printShown = !HiddenByCode(card->BtnPrint);
        memoShown
            = card->PageControl1->isTabVisible(card->PageControl1->indexOf(card->findChild<QWidget*>("TabSheetMemo")));
        auto* name = card->findChild<QLineEdit*>("EditCustomerName");
        // This name is already taken, so the first save is refused with a message naming the owner
        // of the existing supplier. The card stays open and the second save, under a free name,
        // goes through.
        name->setText("杭州西湖包装材料有限公司");
        card->BtnSave->click();
        name->setText("宁波东海物流有限公司");
        kind->setCurrentText("B级");
        card->findChild<QLineEdit*>("EditShortName")->setText("东海物流");
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Supplier?Action=INSERT");
    EXPECT_EQ(kinds, "A级;B级;C级;;");
    EXPECT_FALSE(deleteShown);
    EXPECT_TRUE(printShown);
    EXPECT_FALSE(memoShown);
    EXPECT_EQ(messages_, std::vector<std::string>({"名称重复！拥有者是：manager"}));
    // Found by the short name typed above. The last column is the key that the edit link further
    // down needs.
    const auto added = rows("select vOwner, vCreator, vCustomerKind, vReceiptType, iCustomerNo from Cust_Supplier "
                            "where vShortName = '东海物流'");
    ASSERT_EQ(added.rows.size(), 1u);
    // Owner and creator were not typed in; the card fills them with the user who is logged in.
    EXPECT_EQ(added.rows[0][0].asText(), "sales");
    EXPECT_EQ(added.rows[0][1].asText(), "sales");
    EXPECT_EQ(added.rows[0][2].asText(), "B级");
    EXPECT_EQ(added.rows[0][3].asText(), "供应商");

    // Only administrators change a filled short name; the rest of the change is saved.
    messages_.clear();
    // Taken as text because it goes straight into a link and into SQL.
    const std::string key = added.rows[0][4].asText();
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        // One save with a forbidden and a permitted change: the short name must keep its old value
        // while the phone number is stored.
        card->findChild<QLineEdit*>("EditShortName")->setText("改名");
        card->findChild<QLineEdit*>("EditTel")->setText("0574-8800001");
        card->BtnSave->click();
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Supplier?Action=EDIT&KeyField=" + key);
    EXPECT_EQ(messages_, std::vector<std::string>({"不允许修改以下数据：简称"}));
    EXPECT_EQ(scalar("select vShortName from Cust_Supplier where iCustomerNo = " + key).asText(), "东海物流");
    EXPECT_EQ(scalar("select vTel from Cust_Supplier where iCustomerNo = " + key).asText(), "0574-8800001");
}

// A new customer given to manager on its rights page, which sales does not see.
TEST_F(CustomerPlugInTest, TheCustomerCardGivesItsOwnerAndSharing)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->UnregisterFromHost(registry); // what an earlier test left
    client->RegisterToHost(registry, &plugIn);
    // The rights page has to be visible to set owner and sharing, and for admin it is. The second
    // half shows that sales does not get it.
    login("admin", "admin");
    std::int32_t key = 0;
    // One hook serves two windows. Clicking the owner button opens the user picker while the hook
    // is still busy with the card, so it is entered a second time and must tell the two apart.
    onModal = [&](QWidget* form) {
        if (auto* picker = qobject_cast<TGetUsersFm*>(form)) {
            // The list of users ends each name with a semicolon, even a single one.
            picker->SetUsersList("manager;");
            picker->accept();
            return;
        }
        auto* card = qobject_cast<TWEditorCustFm*>(form);
        ASSERT_NE(card, nullptr);
        EXPECT_STREQ(card->metaObject()->className(), "TFMCustomer");
        EXPECT_EQ(card->PageControl1->tabText(0), "公司信息");
        ASSERT_TRUE(card->PageControl1->isTabVisible(card->PageControl1->indexOf(card->TabSheetFunc)));
        // A new customer first belongs to the user who adds it; the picker then replaces admin
        // with manager.
        EXPECT_EQ(card->BtnEditvOwner->text(), "admin");
        card->findChild<QLineEdit*>("EditCustomerName")->setText("南京长江软件有限公司");
        // Returns once the nested call has accepted the picker, so the new owner is in place
        // before the save.
        card->BtnEditvOwner->Button()->click();
        card->CheckBoxShare->setChecked(true);
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        // Read after the save, when the new record has its number.
        key = card->KeyNo;
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Customer?Action=INSERT");
    // Zero means that the hook never reached the saved card, and then nothing below would have a
    // customer to look at.
    ASSERT_GT(key, 0);
    const std::string no = std::to_string(key);
    EXPECT_EQ(scalar("select vOwner from Cust_Customer where iCustomerNo = " + no).asText(), "manager");
    EXPECT_EQ(scalar("select bShare from Cust_Customer where iCustomerNo = " + no).asInteger(), 1);

    login("sales", "sales");
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorCustFm*>(form);
        ASSERT_NE(card, nullptr);
        // Owner and sharing cannot be seen here, yet the save that follows must write them back
        // unchanged. The last two checks are there for that.
        EXPECT_FALSE(card->PageControl1->isTabVisible(card->PageControl1->indexOf(card->TabSheetFunc)));
        card->findChild<QLineEdit*>("EditTel")->setText("025-8800001");
        card->BtnSave->click();
        card->close();
    };
    registry->WGC_Navigate(nullptr, "app://Customer?Action=EDIT&KeyField=" + no);
    EXPECT_EQ(scalar("select vTel from Cust_Customer where iCustomerNo = " + no).asText(), "025-8800001");
    EXPECT_EQ(scalar("select vOwner from Cust_Customer where iCustomerNo = " + no).asText(), "manager");
    EXPECT_EQ(scalar("select bShare from Cust_Customer where iCustomerNo = " + no).asInteger(), 1);
}

// A follow-up written by sales goes to his department's manager, then to admin; each opens it from
// his message and agrees in the sign dialog.
TEST_F(CustomerPlugInTest, TheFollowUpGoesThroughItsApprovalRoute)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    // All tests in the process share one registry, so a name or a registration still in it from
    // before is removed first. Otherwise the link below might not reach this plug-in's function.
    registry->UnRegisterFunction("测试.跟进记录");
    client->UnregisterFromHost(registry);
    client->RegisterToHost(registry, &plugIn);
    std::int32_t key = 0;
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFlowFm*>(form);
        ASSERT_NE(card, nullptr);
        EXPECT_STREQ(card->metaObject()->className(), "TCust_RecordFm");
        card->findChild<QComboBox*>("ComboTopic")->setCurrentText("电话沟通");
        card->findChild<QPlainTextEdit*>("MemoText")->setPlainText("电话回访。");
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        key = card->KeyNo;
        card->close();
    };
    // The customer's number and name travel in the link, and the hook fills in just the topic and
    // the text.
    registry->WGC_Navigate(nullptr, "app://CustRecord?Action=INSERT&iCustomerNo=1&vCustomerName=北京华天科技有限公司");
    ASSERT_GT(key, 0);
    const std::string no = std::to_string(key);
    // The route is stored as one line for each step, written as step=user and parted by CR LF.
    // Both steps bear the same name, so the user is what tells them apart.
    EXPECT_EQ(
        scalar("select vSignUsers from Cust_Record where iNo = " + no).asText(), "部门审批=manager\r\n部门审批=admin");
    // Gives the link in the newest row found for the user, or an empty text if there is none.
    // Messages he sent to himself are left out.
    const auto alert = [&](const std::string& user) {
        const auto found = rows("select vApp from Msg_Message where vReceiver = '" + user
            + "' and vMessage = '跟进记录：部门审批' and vSender <> '" + user + "'");
        return found.rows.empty() ? std::string() : found.rows.back()[0].asText();
    };
    // The route goes one step at a time: after the save the manager has his message, and admin has
    // none until the manager has agreed.
    EXPECT_EQ(alert("manager"), "app://CustRecord?KeyField=" + no);
    EXPECT_EQ(alert("admin"), "");

    // Each signer opens the record from his alert and agrees.
    const auto signs = [&](const std::string& user) {
        // The login must change before the record is opened, because whether the sign button may
        // be used depends on who is working.
        login(user, user);
        bool enabled = false;
        onModal = [&](QWidget* form) {
            // BtnSign opens the dialog while the hook is still busy with the card, so the hook is
            // entered again for it, and the dialog is checked for first.
            if (auto* dialog = qobject_cast<TEditorSignFm*>(form)) {
                enabled = dialog->SpeedButtonOK->isEnabled();
                // If agreeing is not possible the dialog is rejected. That ends the modal window,
                // and the test fails on the returned value.
                enabled ? dialog->SpeedButtonOK->click() : dialog->reject();
                return;
            }
            auto* card = qobject_cast<TWEditorFlowFm*>(form);
            ASSERT_NE(card, nullptr);
            card->BtnSign->click();
            card->close();
        };
        registry->WGC_Navigate(nullptr, alert(user));
        // Also false when the sign dialog never appeared.
        return enabled;
    };
    EXPECT_TRUE(signs("manager"));
    EXPECT_EQ(alert("admin"), "app://CustRecord?KeyField=" + no);
    EXPECT_TRUE(signs("admin"));
    // Both steps have this name, so the state alone would not show that the route is finished. The
    // last signer and the two passed sign records settle it.
    EXPECT_EQ(scalar("select vSignState from Cust_Record where iNo = " + no).asText(), "部门审批");
    EXPECT_EQ(scalar("select vSigner from Cust_Record where iNo = " + no).asText(), "admin");
    EXPECT_EQ(scalar("select count(*) from WF_SignRecord where vReceiptType = '跟进记录' and iReceiptNo = " + no
                  + " and bPass = 1")
                  .asInteger(),
        2);
    // One message for each signer, the two read above; signing adds no further one.
    EXPECT_EQ(scalar("select count(*) from Msg_Message where vMessage like '跟进记录：%'").asInteger(), 2);
}

} // namespace

namespace {

// Reads a file as it is staged for the server, so the tests run on the real statements and tab
// definitions. The files are in GB18030 and are decoded before they are handed on.
std::string stagedFile(const std::string& relative)
{
    return tarvix::text::readGb18030File(std::filesystem::path(TARVIX_SOURCE_DIR) / "stage/server" / relative).text;
}

// The customer centre the manager opens through its link, over the server's statement and tabs.
class ManagersCentreTest : public CustomerPlugInTest {
protected:
    // Statement, tab definitions, login and registration must all be in place before the link is
    // followed, since the centre is built from them. Returns null if the window shown is not a
    // centre, so callers check it first. The plug-in stays registered, and each test unregisters
    // it at its end.
    TWCentreFm* openCentre()
    {
        server_.addSqlFile("业务.客户中心", stagedFile("SQL/业务.客户中心.sql"));
        server_.addIniFile("ItemCustomer.ini", stagedFile("Ini/ItemCustomer.ini"));
        login("manager", "manager");
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://CustomerCentre");
        return qobject_cast<TWCentreFm*>(shown.data());
    }

    // A member and not a local of openCentre, because the registration lasts beyond that call.
    QObject plugIn;
};

// Binary, so that two readings can be compared byte for byte. A file that cannot be opened gives
// an empty string, which is why the caller first makes sure that the layout is not empty.
std::string readBytes(const QString& File)
{
    std::ifstream in(File.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The items of a centre's rights menu shown, by caption.
std::vector<std::string> RightsShown(TWCentreFm& Centre)
{
    std::vector<std::string> captions;
    // A QAction's own visible flag is read, so the menu does not have to be open. Separators are
    // actions too and have no place in the list.
    for (QAction* item : Centre.PopupMenuRights->actions())
        if (item->isVisible() && !item->isSeparator())
            captions.push_back(item->text().toStdString());
    return captions;
}

// Both centres open by their links over what sales may see, with their staged tabs; their rights
// menus follow the function rights and the export list is for administrators. Each keeps its own
// column layout.
TEST_F(CustomerPlugInTest, TheCentresOpenByTheirLinks)
{
    // Put on the server before either link is followed, because the centres read them as they
    // open.
    server_.addSqlFile("业务.客户中心", stagedFile("SQL/业务.客户中心.sql"));
    server_.addSqlFile("业务.供应商中心", stagedFile("SQL/业务.供应商中心.sql"));
    server_.addIniFile("ItemCustomer.ini", stagedFile("Ini/ItemCustomer.ini"));
    server_.addIniFile("ItemSupplier.ini", stagedFile("Ini/ItemSupplier.ini"));
    // Grants the two centres and the transfer, and refuses everything else. That is why MITransTo
    // is shown below while MIAssignTo and MIShareState are not.
    TCRMFunctions::SetCheckRightsFunc([](const std::string& name) {
        return name == "业务.客户中心" || name == "业务.供应商中心" || name == "业务.*资料转移";
    });
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    QObject plugIn;
    client->RegisterToHost(registry, &plugIn);

    registry->WGC_Navigate(nullptr, "app://CustomerCentre");
    auto* customers = qobject_cast<TWCentreFm*>(shown.data());
    ASSERT_NE(customers, nullptr);
    EXPECT_STREQ(customers->metaObject()->className(), "TCust_CentreFm");
    EXPECT_EQ(customers->windowTitle(), "客户中心");
    EXPECT_EQ(customers->PagingBar->LabelCount->text().toStdString(), "总数:3 / 页数:1");
    EXPECT_TRUE(customers->MITransTo->isVisible());
    EXPECT_FALSE(customers->MIAssignTo->isVisible());
    EXPECT_FALSE(customers->MIShareState->isVisible());
    EXPECT_FALSE(customers->NExportList->isVisible());
    EXPECT_TRUE(customers->BtnRightsAction->isVisible());
    std::vector<std::string> tabs;
    for (int i = 0; i < customers->PageControl->count(); ++i)
        tabs.push_back(customers->PageControl->tabText(i).toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string> {"联系人", "跟进记录"}));
    // The quick search names its fields by their captions, never by their columns.
    const auto columnNames = [](TWCentreFm& centre) {
        std::vector<std::string> names;
        // Finds entries that look like column names: a type prefix followed by a capital, as in
        // vCustomerName or iCustomerNo. A Chinese caption never matches.
        const QComboBox* fields = centre.Panel3->ComboBoxSearchField;
        for (int i = 0; i < fields->count(); ++i)
            if (QRegularExpression("^(v|i|b|d|img)[A-Z]").match(fields->itemText(i)).hasMatch())
                names.push_back(fields->itemText(i).toStdString());
        return names;
    };
    // Without this, an empty box would also pass the next check.
    EXPECT_GT(customers->Panel3->ComboBoxSearchField->count(), 10);
    EXPECT_EQ(columnNames(*customers), std::vector<std::string> {});
    // The layout file users already have stays the customer centre's.
    const QString customerLayout = customers->KVBDBGridMain->GetFileName();
    EXPECT_TRUE(customerLayout.endsWith(".Centre.KVBDBGridMain.FMT")) << customerLayout.toStdString();
    // The window goes before its file is read, so that the bytes kept for comparison are those it
    // leaves behind on closing.
    delete shown.data();
    const std::string customerColumns = readBytes(customerLayout);
    ASSERT_FALSE(customerColumns.empty());

    registry->WGC_Navigate(nullptr, "app://SupplierCentre");
    auto* suppliers = qobject_cast<TWCentreFm*>(shown.data());
    ASSERT_NE(suppliers, nullptr);
    EXPECT_STREQ(suppliers->metaObject()->className(), "TCust_SupplierCentreFm");
    EXPECT_EQ(suppliers->windowTitle(), "供应商中心");
    // Suppliers are keyed by iCustomerNo as well, so the key alone does not tell the two centres
    // apart; the class, the title and the first record do.
    EXPECT_EQ(suppliers->KeyField, "iCustomerNo");
    EXPECT_EQ(suppliers->ListDataset->fieldByName("vCustomerName").asString(), "杭州西湖包装材料有限公司");
    EXPECT_EQ(suppliers->PageControl->count(), 2);
    EXPECT_EQ(columnNames(*suppliers), std::vector<std::string> {});
    EXPECT_EQ(RightsShown(*suppliers), (std::vector<std::string> {"转移", "导出明细"}));
    EXPECT_TRUE(suppliers->BtnRightsAction->isVisible());
    // A column moved in the supplier centre stays there.
    TKVBDBGrid* grid = suppliers->KVBDBGridMain;
    EXPECT_NE(grid->GetFileName(), customerLayout);
    // Puts the last column first, and the field now at the front is remembered. Closing and
    // reopening the centre must bring it back in that place.
    grid->Columns().Move(grid->Columns().Count() - 1, 0);
    const QString movedFirst = grid->Columns().Items(0)->FieldName();
    delete shown.data();
    // The customer centre's file is still what it was, byte for byte, after the supplier centre
    // has saved a changed layout.
    EXPECT_EQ(readBytes(customerLayout), customerColumns);
    registry->WGC_Navigate(nullptr, "app://SupplierCentre");
    suppliers = qobject_cast<TWCentreFm*>(shown.data());
    ASSERT_NE(suppliers, nullptr);
    EXPECT_EQ(suppliers->KVBDBGridMain->Columns().Items(0)->FieldName(), movedFirst);

    // Opened while the supplier centre is open, the customer centre still keeps its layout in its
    // own file.
    const std::unique_ptr<QWidget> supplierWindow(suppliers);
    // A lambda that returns a value cannot use ASSERT, so it reports with EXPECT and the caller
    // stops on a null pointer. The second check makes sure that a new window was opened and the
    // supplier centre was not shown again.
    const auto openCustomers = [&] {
        registry->WGC_Navigate(nullptr, "app://CustomerCentre");
        auto* centre = qobject_cast<TWCentreFm*>(shown.data());
        EXPECT_NE(centre, nullptr);
        EXPECT_NE(centre, suppliers);
        return std::unique_ptr<TWCentreFm>(centre);
    };
    auto customerWindow = openCustomers();
    ASSERT_NE(customerWindow, nullptr);
    EXPECT_EQ(customerWindow->KVBDBGridMain->GetFileName().toStdString(), customerLayout.toStdString());
    grid = customerWindow->KVBDBGridMain;
    grid->Columns().Move(grid->Columns().Count() - 1, 0);
    const QString customersFirst = grid->Columns().Items(0)->FieldName();
    // Closing the window saves the moved column, and only then can the file differ from the bytes
    // kept earlier.
    customerWindow.reset();
    EXPECT_NE(readBytes(customerLayout), customerColumns);
    customerWindow = openCustomers();
    ASSERT_NE(customerWindow, nullptr);
    EXPECT_EQ(customerWindow->KVBDBGridMain->Columns().Items(0)->FieldName(), customersFirst);
    customerWindow.reset();

    client->UnregisterFromHost(registry);
    // The rights check is set on the class and not on a window or fixture, so it is taken away
    // again before other tests run.
    TCRMFunctions::SetCheckRightsFunc({});
}

// The customer centre as the manager works in it: a customer added or deleted from it, or in a
// card it opened for another, is counted at once, and 刷新 counts again.
TEST_F(ManagersCentreTest, TheCentreCountsANewOrDeletedCustomerAtOnce)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    TWCentreFm* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    // The page count is fixed at 1, so the test holds only while the manager's customers fit on
    // one page.
    const auto countText = [](int total) { return "总数:" + std::to_string(total) + " / 页数:1"; };
    // Later totals are given relative to this one, so the test does not depend on how many
    // customers the demo database gives the manager.
    const int before = centre->Paging.RecordTotal();
    ASSERT_GT(before, 0);

    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        card->findChild<QLineEdit*>("EditCustomerName")->setText("上海新客户有限公司");
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        card->close();
    };
    // Runs the hook above before it returns, so the new total can be checked on the next line,
    // with no refresh in between.
    centre->BtnNew->trigger();
    EXPECT_EQ(centre->PagingBar->LabelCount->text().toStdString(), countText(before + 1));
    // The label and the loaded rows are checked separately, as one could be right while the other
    // is out of date.
    EXPECT_EQ(centre->ListDataset->recordCount(), before + 1);

    // Deleted from the centre, it is no longer counted.
    ASSERT_TRUE(centre->ListDataset->locate("vCustomerName", tarvix::dataset::Variant(std::string("上海新客户有限公司"))));
    // Deletes the current record, so the locate just above decides which customer goes.
    centre->BtnDelete->trigger();
    EXPECT_EQ(centre->PagingBar->LabelCount->text().toStdString(), countText(before));
    EXPECT_EQ(centre->ListDataset->recordCount(), before);

    // A card opened to change one customer adds another: counted as soon as the card is closed.
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        // The card was opened to change a customer. That edit is cancelled first, and the new
        // customer then starts from a card at rest.
        card->BtnCancel->click();
        card->BtnNew->click();
        card->findChild<QLineEdit*>("EditCustomerName")->setText("上海第二新客户有限公司");
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        card->close();
    };
    // The centre started an edit, yet a customer was added; it has to notice this from what
    // happened in the card and not from the action that opened it.
    centre->BtnEdit->trigger();
    EXPECT_EQ(centre->PagingBar->LabelCount->text().toStdString(), countText(before + 1));
    EXPECT_EQ(centre->ListDataset->recordCount(), before + 1);

    // The same card deletes it again.
    ASSERT_TRUE(
        centre->ListDataset->locate("vCustomerName", tarvix::dataset::Variant(std::string("上海第二新客户有限公司"))));
    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        // As before, the edit is ended before the card is asked for something else.
        card->BtnCancel->click();
        card->BtnDelete->click();
    };
    centre->BtnEdit->trigger();
    onModal = nullptr;
    // Asks the table itself, so that a row merely dropped from the centre's list would not count
    // as deleted.
    EXPECT_EQ(scalar("select count(*) from Cust_Customer where vCustomerName = '上海第二新客户有限公司'").asInteger(), 0);
    EXPECT_EQ(centre->PagingBar->LabelCount->text().toStdString(), countText(before));
    EXPECT_EQ(centre->ListDataset->recordCount(), before);

    // 刷新 counts what others added meanwhile.
    exec("insert into Cust_Customer (vCustomerName, vOwner) values ('北京他人新增有限公司', 'manager')");
    // The row was written straight into the table, past both card and centre, so the centre learns
    // of it only by counting again.
    centre->BtnRefresh->trigger();
    EXPECT_EQ(centre->PagingBar->LabelCount->text().toStdString(), countText(before + 1));
    EXPECT_EQ(centre->ListDataset->recordCount(), before + 1);
    client->UnregisterFromHost(registry);
}

// The contact card keeps a contact's mobile number as a 手机 line of the phone book; the centre's
// contact list shows it in its 手机 column, for a new contact as for the demo's.
TEST_F(ManagersCentreTest, TheContactListShowsTheMobileLineOfTheCard)
{
    TWCentreFm* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(centre->ListDataset->locate("vCustomerName", tarvix::dataset::Variant(std::string("北京华天科技有限公司"))));
    // The tab is found by its object name, which is the same as its caption.
    QWidget* tab = centre->findChild<QWidget*>("联系人");
    ASSERT_NE(tab, nullptr);
    centre->PageControl->setCurrentWidget(tab);
    auto* frame = tab->findChild<TDockableDBGridFrame*>();
    ASSERT_NE(frame, nullptr);
    // Asks the frame for its dataset on every call, so a lookup after the insert sees the list as
    // it is then. An unknown contact gives a text that no number can equal, which tells a missing
    // contact from one with an empty number.
    const auto mobileOf = [&](const std::string& contact) {
        TClientDataSet& contacts = *frame->MainDataset();
        return contacts.locate("vContact", tarvix::dataset::Variant(contact))
            ? contacts.fieldByName("vMobile").asString()
            : std::string("(没有这个联系人)");
    };
    EXPECT_EQ(mobileOf("王明"), "13700000001");

    onModal = [&](QWidget* form) {
        auto* card = qobject_cast<TWEditorFm*>(form);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->EditState, TWEditorFm::esInsert);
        card->findChild<QLineEdit*>("EditContact")->setText("李新");
        auto* phones = card->findChild<TKVBStringGrid*>("KVBStringGridDetail");
        ASSERT_NE(phones, nullptr);
        // Row 0 holds the headings. The card already offers a line for each kind of phone, so the
        // test looks for the 手机 line and fills in its number instead of adding a line.
        for (int row = 1; row < phones->RowCount(); ++row) {
            QString kind;
            phones->GetCellValS(row, "vPhoneKind", kind);
            if (kind == "手机")
                phones->SetCellValS(row, "vPhoneNumber", "13712345678");
        }
        card->BtnSave->click();
        EXPECT_EQ(card->EditState, TWEditorFm::esBrowse);
        card->close();
    };
    // The tab's own insert button, which adds a contact to the customer located above.
    tab->findChild<QToolButton*>("BUTTON_INSERT")->click();
    onModal = nullptr;
    // Exactly one mobile line was stored; the next check shows that the list picked it up without
    // a refresh from the test.
    EXPECT_EQ(scalar("select count(*) from Cust_PhoneBook where vContact = '李新' and vPhoneKind = '手机'").asInteger(), 1);
    EXPECT_EQ(mobileOf("李新"), "13712345678");
    client->UnregisterFromHost(TCRMFunctions::GetInstance());
}

// The transfer's answer as a test sets it; the other questions are not asked here.
class TTransferDialogs : public TCentreDialogs {
public:
    // Empty until a test sets it. The same answer is given for each question until it is replaced.
    std::optional<TTransOwnerAnswer> trans;
    // Answers in place of the dialog, so MITransToClick runs through without waiting for anyone.
    std::optional<TTransOwnerAnswer> AskTransOwner(IConnection*, int, int) override { return trans; }
    std::optional<TAssignAnswer> AskAssign(IConnection*, int, int) override { return std::nullopt; }
    std::optional<TShareAnswer> AskShare(IConnection*, int, int) override { return std::nullopt; }
    std::optional<TSMSAnswer> AskSMS(
        IServicesInterface*, const std::string&, const std::string&, bool, int, int) override
    {
        return std::nullopt;
    }
};

// Sales people may own two customers and sales owns two: the manager's transfers to him are
// refused and change nothing; to the administrator, who has no limit, they go through.
TEST_F(ManagersCentreTest, TheCentresTransferKeepsTheNewOwnerWithinTheQuota)
{
    TCRMFunctions* registry = TCRMFunctions::GetInstance();
    TWCentreFm* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    // Shared with the centre, so the test keeps its own hold on the object and can change the
    // answer between two clicks.
    auto dialogs = std::make_shared<TTransferDialogs>();
    centre->Dialogs = dialogs;
    // Joins the owners of all customers, taken in the order of their numbers, into one text. A
    // single comparison then shows whether any customer changed hands.
    const auto owners = [&] {
        return scalar("select group_concat(vOwner) from (select vOwner from Cust_Customer order by iCustomerNo)")
            .asText();
    };
    const std::string before = owners();

    ASSERT_TRUE(centre->ListDataset->locate("iCustomerNo", tarvix::dataset::Variant(3)));
    // Clearing first leaves customer 3 as the only selected row, whatever was selected when the
    // centre opened.
    centre->KVBDBGridMain->SelectedRows().Clear();
    centre->KVBDBGridMain->SelectedRows().SetCurrentRowSelected(true);
    // The quota has to hold for both forms of the transfer, so both values of the answer's second
    // field are tried. The owners must stay as they were each time.
    for (bool all : {false, true}) {
        messages_.clear();
        dialogs->trans = TTransOwnerAnswer {"sales", all};
        // Calls the menu item's handler directly, without opening the menu.
        centre->MITransToClick();
        EXPECT_EQ(messages_, std::vector<std::string>({"超过允许拥有客户数！"})) << all;
        EXPECT_EQ(owners(), before) << all;
    }

    messages_.clear();
    dialogs->trans = TTransOwnerAnswer {"admin", false};
    centre->MITransToClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(scalar("select vOwner from Cust_Customer where iCustomerNo = 3").asText(), "admin");

    // Who owns a customer: a text is needed, read from the value box the chosen field shows; the
    // list is only shown.
    auto* bar = centre->findChild<TQuickSearchBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->SpeedButtonWho->isHidden());
    std::string shownOwner;
    onModal = [&](QWidget* form) {
        auto* dialog = qobject_cast<TPLAT_SearchDlgFm*>(form);
        ASSERT_NE(dialog, nullptr);
        // The result list names its fields by their captions, so the owner is read as 拥有者.
        shownOwner = dialog->MasterDataset()->fieldByName("拥有者").asString();
        dialog->SpeedButtonOK->click();
    };
    // Each field is tried with a blank text and with a real one. Two spaces count as no text. The
    // number field's box takes 海峡 as well, because the lookup reads the text of whichever box is
    // shown and does not treat it as a number.
    const struct {
        const char* field;
        QLineEdit* box;
        const char* text;
        const char* owner;
    } lookups[] = {
        {"单位名称", bar->EditValueString, "  ", ""},
        {"单位名称", bar->EditValueString, "海峡", "admin"},
        {"单位编号", bar->EditValueNumber, "  ", ""},
        {"单位编号", bar->EditValueNumber, "海峡", "admin"},
    };
    for (const auto& lookup : lookups) {
        // Selecting the field and running its change handler brings up the matching value box; the
        // check that follows confirms which one before anything is typed.
        bar->SelectField(lookup.field);
        bar->ComboBoxSearchFieldChange();
        ASSERT_EQ(bar->ShownValueControl(), lookup.box) << lookup.field;
        // Empties the boxes, so a text from an earlier pass cannot answer for this one.
        bar->ClearValues();
        lookup.box->setText(lookup.text);
        messages_.clear();
        // Without this, the owner found in an earlier pass would still be there when a blank text
        // opens no list.
        shownOwner.clear();
        bar->SpeedButtonWho->click();
        EXPECT_EQ(shownOwner, lookup.owner) << lookup.field << lookup.text;
        // An empty expected owner also means that the request for a name must appear; a found
        // owner means that there must be no message.
        EXPECT_EQ(messages_, *lookup.owner ? std::vector<std::string>() : std::vector<std::string>({"请输入客户名称或简称！"}))
            << lookup.field << lookup.text;
    }
    client->UnregisterFromHost(registry);
}

} // namespace
