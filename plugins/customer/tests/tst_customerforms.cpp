// The contact card and the follow-up record as the plug-in registers them, on the demo database:
// opened by their links, refused without a party, saving their phone lines and reminders.

#include "plugins/base/tests/plugintesting.h"
#include "zaru/controls/grid/kvbstringgrid.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/forms/editor/weditorfm.h"
#include "zaru/forms/pickers/searchdlgfm.h"
#include "tests/support/testpaths.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// Drives the real forms through their links: the constructor registers the plug-in, open navigates
// and hands the window to the test's step, and the base fixture's database and messages_ show what
// came of it.
class CustomerFormsTest : public PlugInTest {
protected:
    CustomerFormsTest()
        : PlugInTest(TARVIX_QUENDRA, "sales")
    {
        // The follow-up links go to the plug-in's record, not to the fixture's recorder.
        TCRMFunctions::GetInstance()->UnRegisterFunction("测试.跟进记录");
        client->RegisterToHost(TCRMFunctions::GetInstance(), &plugIn);
    }
    // The registrations sit in the instance that GetInstance answers, outside this fixture. They
    // are withdrawn here while plugIn, passed along when they were made, still exists; members are
    // destroyed after this body.
    ~CustomerFormsTest() override { client->UnregisterFromHost(TCRMFunctions::GetInstance()); }

    // Opens the link; Step meets the editor (or a picker it opens) when a window shows. Answers
    // whether the editor showed.
    bool open(const std::string& link, std::function<void(TWEditorFm&)> step,
        std::function<void(TPLAT_SearchDlgFm&)> picker = {})
    {
        bool opened = false;
        // One handler serves both kinds of window, since a picker opened from the editor arrives
        // here while the editor's own call is still running.
        onModal = [&](QWidget* form) {
            if (auto* dialog = qobject_cast<TPLAT_SearchDlgFm*>(form)) {
                // A picker in a test that passed no step for it is a failure. The assertion leaves
                // this lambda alone, not the test.
                ASSERT_TRUE(picker);
                picker(*dialog);
                return;
            }
            auto* editor = qobject_cast<TWEditorFm*>(form);
            ASSERT_NE(editor, nullptr);
            opened = true;
            // An ASSERT that fails inside the step returns from the step only, so the editor is
            // still closed below and navigation can end.
            step(*editor);
            editor->EditState = TWEditorFm::esBrowse; // closes without asking
            editor->close();
        };
        // The step runs inside this call; when it returns, the window has been dealt with and
        // opened is final.
        TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, link);
        // The handler holds references to this function's locals and parameters, so it must not
        // outlive the call.
        onModal = nullptr;
        return opened;
    }
    // Finds a child by object name and widget class. The lookup answers null for a wrong name and
    // for a wrong class alike, so the name goes into the failure text.
    template <class C> static C* control(TWEditorFm& editor, const char* name)
    {
        C* found = editor.findChild<C*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The entries from top to bottom, so that a comparison checks the order as well as the
    // content.
    static std::vector<std::string> items(QComboBox* combo)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }
    std::int64_t count(const std::string& sql) { return scalar(sql).asInteger(); }

    QObject plugIn;
};

// ---- the contact card

TEST_F(CustomerFormsTest, AContactKeepsOnePhoneLinePerKind)
{
    // One field holds the positions for a type, parted by semicolons; the card must offer them as
    // three entries.
    exec("update Dic_PositionRole set vPositionRole = '采购;技术;财务' where vType = '客户'");
    // Filled in by the step and needed after the card has closed, hence outside the lambda.
    std::int64_t key = 0;
    EXPECT_TRUE(open("app://CustContacts?Action=INSERT&Type=客户&iCustomerNo=1", [&](TWEditorFm& card) {
        // The class name shows that the plug-in's own card answered the link.
        EXPECT_STREQ(card.metaObject()->className(), "TCust_ContactsFm");
        ASSERT_EQ(card.EditState, TWEditorFm::esInsert);
        auto* grid = control<TKVBStringGrid>(card, "KVBStringGridDetail");
        ASSERT_EQ(grid->RowCount(), 4); // the title row and three kinds
        QString kind;
        // Row 0 is the title and row 1 the landline, so row 2 is the mobile line.
        grid->GetCellValS(2, "vPhoneKind", kind);
        EXPECT_EQ(kind, "手机");
        EXPECT_EQ(
            items(control<QComboBox>(card, "ComboPositionRole")), (std::vector<std::string> {"采购", "技术", "财务"}));
        // The quote in the name goes through each statement the card saves with, and later through
        // the follow-up's phone query.
        control<QLineEdit>(card, "EditContact")->setText("O'Neil");
        control<QRadioButton>(card, "RadioFemale")->setChecked(true);
        grid->SetCellValS(2, "vPhoneNumber", "13711112222");
        card.BtnSave->click();
        // A save that succeeds leaves the editor browsing; a refused one would stay in insert.
        EXPECT_EQ(card.EditState, TWEditorFm::esBrowse);
        key = card.KeyNo;
    }));
    // Stops the test here if the step ended early, because its own assertions cannot do that, and
    // the queries below need the key.
    ASSERT_NE(key, 0);
    const auto phones = rows("select vPhoneKind, vContact, iCustomerNo, vPhoneNumber from Cust_PhoneBook where "
                             "iContactNo = "
        + std::to_string(key));
    // Three lines were shown and one was filled: the two empty ones must not be stored.
    ASSERT_EQ(phones.rows.size(), 1u);
    EXPECT_EQ(phones.rows[0][0].asText(), "手机");
    EXPECT_EQ(phones.rows[0][1].asText(), "O'Neil");
    EXPECT_EQ(phones.rows[0][2].asInteger(), 1);
    EXPECT_EQ(
        scalar("select vType || '/' || vSex from Cust_Contacts where iContactNo = " + std::to_string(key)).asText(),
        "客户/女");

    // A second number of a kind, and one whose kind was deleted from the dictionary since, get
    // lines of their own: the card shows every stored number and keeps those it does not change.
    // Emptying a shown number deletes its row alone.
    exec("insert into Cust_PhoneBook (iContactNo, vContact, iCustomerNo, iRowNo, vPhoneKind, vPhoneNumber) values ("
        + std::to_string(key) + ", 'O''Neil', 1, 9, '手机', '13799999999'), (" + std::to_string(key)
        + ", 'O''Neil', 1, 10, '传真', '010-8888')");
    // Deleted after the fax number is stored, so the dictionary no longer has a kind for that row.
    exec("delete from Dic_PhoneKind where vPhoneKind = '传真'");
    EXPECT_TRUE(open("app://CustContacts?Action=EDIT&KeyField=" + std::to_string(key), [&](TWEditorFm& card) {
        auto* grid = control<TKVBStringGrid>(card, "KVBStringGridDetail");
        std::vector<std::string> shown;
        // Begins at 1 to leave out the title row.
        for (int row = 1; row < grid->RowCount(); ++row) {
            QString kind, number;
            grid->GetCellValS(row, "vPhoneKind", kind);
            grid->GetCellValS(row, "vPhoneNumber", number);
            shown.push_back((kind + ":" + number).toStdString());
        }
        // The two kinds left in the dictionary come first, the landline empty and the mobile with
        // the number stored first. The second mobile and the fax, having no line of their kind
        // free, follow.
        EXPECT_EQ(shown,
            (std::vector<std::string> {"座机:", "手机:13711112222", "手机:13799999999", "传真:010-8888"}));
        EXPECT_TRUE(control<QRadioButton>(card, "RadioFemale")->isChecked());
        // One save does both: row 2 loses its stored number and row 1, empty until now, gains one.
        grid->SetCellValS(2, "vPhoneNumber", "");
        grid->SetCellValS(1, "vPhoneNumber", "010-5555");
        card.BtnSave->click();
        EXPECT_EQ(card.EditState, TWEditorFm::esBrowse);
    }));
    // Ordered by iNo, rows left untouched come before the row inserted by the save, so the order
    // below also shows that they were not deleted and written anew.
    const auto after = rows("select vPhoneKind, vPhoneNumber from Cust_PhoneBook where iContactNo = "
        + std::to_string(key) + " order by iNo");
    // Three rows were stored; one is deleted and one added, which makes three again.
    ASSERT_EQ(after.rows.size(), 3u);
    EXPECT_EQ(after.rows[0][1].asText(), "13799999999");
    EXPECT_EQ(after.rows[1][0].asText(), "传真");
    EXPECT_EQ(after.rows[1][1].asText(), "010-8888");
    EXPECT_EQ(after.rows[2][0].asText(), "座机");
    EXPECT_EQ(after.rows[2][1].asText(), "010-5555");

    // The follow-up record lists the contact's landline and mobile numbers, quote and all.
    EXPECT_TRUE(open("app://CustRecord?Action=INSERT&iCustomerNo=1", [&](TWEditorFm& record) {
        auto* contacts = control<QComboBox>(record, "ComboContact");
        contacts->setCurrentText("O'Neil");
        ASSERT_EQ(contacts->currentText(), "O'Neil");
        // In Qt, setting the text from code does not emit activated; that signal stands for the
        // user's choice, so it is invoked by hand.
        QMetaObject::invokeMethod(contacts, "activated", Q_ARG(int, contacts->currentIndex()));
        // The company's landline and mobile come first, then the contact's numbers. The fax
        // 010-8888 is missing because the phone query asks for landlines and mobiles alone.
        EXPECT_EQ(items(control<QComboBox>(record, "ComboCustTel")),
            (std::vector<std::string> {"010-62000001", "13900000001", "13799999999", "010-5555"}));
    }));
}

// A zero and a text that is no number end the same way: one message with the link's own type in
// it, and no window.
TEST_F(CustomerFormsTest, AContactLinkWithoutAPartyDoesNotOpen)
{
    for (const char* link : {"app://CustContacts?Action=INSERT&Type=供应商&iCustomerNo=0",
             "app://CustContacts?Action=INSERT&Type=供应商&iCustomerNo=abc"}) {
        // Messages gather over the whole test, so they are emptied before each link; otherwise the
        // second comparison would find two.
        messages_.clear();
        EXPECT_FALSE(open(link, [](TWEditorFm&) {})) << link;
        EXPECT_EQ(messages_, std::vector<std::string>({"未指定供应商！"})) << link;
    }
}

// ---- the follow-up record

TEST_F(CustomerFormsTest, AFollowUpForASupplierListsThatPartysContacts)
{
    // Both contacts carry party number 1 and differ in type only. Supplier 1 and customer 1 are
    // different parties, so the second contact must stay out of the list.
    exec("insert into Cust_Contacts (vType, iCustomerNo, vContact) values ('供应商', 1, '周供'), ('客户', 1, "
         "'不应出现')");
    EXPECT_TRUE(open("app://CustRecord?Type=供应商&CustomerTable=Cust_Supplier&iCustomerNo=1&Action=INSERT",
        [&](TWEditorFm& record) {
            EXPECT_STREQ(record.metaObject()->className(), "TCust_RecordFm");
            // The label takes the link's type, not the default 客户.
            EXPECT_EQ(control<QLabel>(record, "LabelCustomer")->text(), "供应商");
            EXPECT_EQ(items(control<QComboBox>(record, "ComboContact")), (std::vector<std::string> {"周供"}));
            // The link brings no vCustomerName, so the party's box begins empty.
            EXPECT_TRUE(control<QLineEdit>(record, "BtnEditCustomer")->text().isEmpty());
        }));
}

TEST_F(CustomerFormsTest, FollowUpLinksWithoutAValidPartyAreRefused)
{
    // The first three fail on the number: zero, absent, and no integer. The fourth fails on a
    // table that is no plain name. The last has a plain name and a valid number, which Parse
    // accepts, so the database has to be asked whether the table exists.
    const std::pair<const char*, const char*> cases[] = {
        {"app://CustRecord?iCustomerNo=0&Action=INSERT", "未指定客户！"},
        {"app://CustRecord?Action=INSERT", "未指定客户！"},
        {"app://CustRecord?Type=供应商&iCustomerNo=abc", "未指定供应商！"},
        {"app://CustRecord?CustomerTable=Cust_Customer where 1=1&iCustomerNo=3", "未指定客户！"},
        {"app://CustRecord?CustomerTable=No_Such_Table&iCustomerNo=3", "未指定客户！"},
    };
    // The message must name the type given by the link, or 客户 where it gives none.
    for (const auto& [link, message] : cases) {
        messages_.clear();
        EXPECT_FALSE(open(link, [](TWEditorFm&) {})) << link;
        EXPECT_EQ(messages_, std::vector<std::string>({message})) << link;
    }
}

TEST_F(CustomerFormsTest, OnlyTheAuthorChangesARecordAndOnlyOnItsDay)
{
    // Three records that differ in what decides: one by sales from yesterday, one by manager from
    // today, and one from today whose creator is written "SALES". The dates are reckoned from the
    // database's clock, not written out.
    exec("insert into Cust_Record (vType, iCustomerNo, vCustomerName, vTopic, vText, vSeller, vCreator, dCreateDate) "
         "values ('客户', 1, '北京华天科技有限公司', '昨日', '内容', 'sales', 'sales', "
         "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', '-1 days')), "
         "('客户', 1, '北京华天科技有限公司', '他人', '内容', 'manager', 'manager', "
         "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')), "
         "('客户', 1, '北京华天科技有限公司', '今日', '内容', 'sales', 'SALES', "
         "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))");
    const struct {
        const char* topic;
        const char* refusal;
    } cases[] = {
        {"昨日", "不是当日的记录，不可以修改或删除！"},
        {"他人", "不是本人的记录，不可以修改或删除！"},
        {"今日", nullptr},
    };
    // A null refusal marks the record that may be changed.
    for (const auto& c : cases) {
        messages_.clear();
        const std::string key
            = scalar(std::string("select iNo from Cust_Record where vTopic = '") + c.topic + "'").asText();
        // Opening is allowed in all three cases; the rule bears on changing the record, not on
        // reading it.
        EXPECT_TRUE(open("app://CustRecord?KeyField=" + key + "&iCustomerNo=1", [&](TWEditorFm& record) {
            // The last record expects "sales" although its creator is stored as "SALES".
            EXPECT_EQ(record.StatusText(1).toStdString(),
                "记录：" + std::string(c.topic == std::string("他人") ? "manager" : "sales"));
            record.BtnEdit->click();
            // The state after the click is the verdict: still browsing when refused, editing when
            // allowed.
            EXPECT_EQ(record.EditState, c.refusal ? TWEditorFm::esBrowse : TWEditorFm::esEdit) << c.topic;
            // Another author's record also has its edit and delete buttons disabled. Yesterday's
            // own record is not checked for that.
            if (c.refusal && std::string(c.topic) == "他人") {
                EXPECT_FALSE(record.BtnEdit->isEnabled());
                EXPECT_FALSE(record.BtnDelete->isEnabled());
            }
        }));
        // Compared after the window has closed, so a message on the way out would count too; the
        // permitted record must bring none.
        EXPECT_EQ(messages_, c.refusal ? std::vector<std::string> {c.refusal} : std::vector<std::string> {}) << c.topic;
    }
}

TEST_F(CustomerFormsTest, EverySaveWithARemindDateSendsOneReminder)
{
    // The reminders, apart from the approval route's messages.
    const std::string reminders = "select count(*) from Msg_Message where vApp like '%iCustomerNo=%'";
    // The demo data may hold such messages already, so the test compares the count before and
    // after.
    const std::int64_t before = count(reminders);
    std::string key;
    EXPECT_TRUE(open(
        "app://CustRecord?Action=INSERT&iCustomerNo=1&vCustomerName=北京华天科技有限公司", [&](TWEditorFm& record) {
            EXPECT_EQ(control<QLineEdit>(record, "BtnEditCustomer")->text(), "北京华天科技有限公司");
            // The one to be reminded is the user logged in until another is entered.
            EXPECT_EQ(control<QLineEdit>(record, "BtnEditvUserName")->text(), "sales");
            EXPECT_EQ(control<QLineEdit>(record, "DateTimePicker")->text(), "2026-03-05");
            // The demo's topics to pick from; a topic of one's own is typed.
            auto* topic = control<QComboBox>(record, "ComboTopic");
            const std::vector<std::string> topics = items(topic);
            // Checked before the iterators below step three entries forward; the demo may list
            // more topics than these.
            ASSERT_GE(topics.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(topics.begin(), topics.begin() + 3),
                (std::vector<std::string> {"电话沟通", "上门拜访", "邮件联系"}));
            topic->setCurrentText("回访");
            auto* memo = control<QPlainTextEdit>(record, "MemoText");
            // 2001 characters of two GB18030 bytes each make 4002, the smallest excess Chinese
            // text alone can reach over 4000.
            memo->setPlainText(QString(2001, QChar(0x4E2D)));
            record.BtnSave->click();
            EXPECT_EQ(messages_, std::vector<std::string>({"内容共4002字符，已超过最大长度限制！"}));
            // The refused save leaves the record unsaved and still open for input, so the same
            // window can go on to a valid one.
            EXPECT_EQ(record.EditState, TWEditorFm::esInsert);
            memo->setPlainText("电话回访，约定下周演示。");
            control<QLineEdit>(record, "EditRemindDate")->setText("2026-03-06");
            control<QTimeEdit>(record, "EditRemindTime")->setTime(QTime(9, 30));
            // A receiver other than the author lets the sender and receiver of the message be told
            // apart below.
            control<QLineEdit>(record, "BtnEditvUserName")->setText("manager");
            record.BtnSave->click();
            ASSERT_EQ(record.EditState, TWEditorFm::esBrowse);
            key = std::to_string(record.KeyNo);
            EXPECT_EQ(record.StatusText(0).toStdString(), "编号：" + key);
            EXPECT_EQ(record.StatusText(1).toStdString(), "记录：sales");
            // Saved again: one more reminder.
            record.BtnEdit->click();
            // Asserted, because a save outside the edit state would not test the second reminder.
            ASSERT_EQ(record.EditState, TWEditorFm::esEdit);
            // Nothing was altered in between: saving is enough to send the reminder again, whether
            // or not its date changed.
            record.BtnSave->click();
        }));
    const auto stored
        = rows("select vType, iCustomerNo, vSeller, vUserName, dRemindDate, dDate from Cust_Record where iNo = " + key);
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0].asText(), "客户");
    EXPECT_EQ(stored.rows[0][1].asInteger(), 1);
    // The seller remains the user who wrote the record, while vUserName holds the manager entered
    // above.
    EXPECT_EQ(stored.rows[0][2].asText(), "sales");
    EXPECT_EQ(stored.rows[0][3].asText(), "manager");
    // The first 16 characters are the date with hours and minutes, the precision of the two boxes;
    // what follows is left out of the comparison.
    EXPECT_EQ(stored.rows[0][4].asText().substr(0, 16), "2026-03-06 09:30");
    EXPECT_EQ(stored.rows[0][5].asText().substr(0, 10), "2026-03-05");
    // Newest first, so row 0 is the reminder of the second save.
    const auto sent = rows("select vSender, vReceiver, vMessage, vApp, dTime from Msg_Message where vApp like "
                           "'%iCustomerNo=%' order by iNo desc");
    // Two saves succeeded and one was refused for its length, and the refused one must not have
    // sent a reminder.
    ASSERT_EQ(count(reminders) - before, 2);
    EXPECT_EQ(sent.rows[0][0].asText(), "sales");
    EXPECT_EQ(sent.rows[0][1].asText(), "manager");
    // Title and text of the reminder joined by a full-width colon, the text being party/topic.
    EXPECT_EQ(sent.rows[0][2].asText(), "跟进记录：北京华天科技有限公司/回访");
    EXPECT_EQ(sent.rows[0][3].asText(),
        "app://CustRecord?Type=客户&CustomerTable=Cust_Customer&KeyField=" + key + "&iCustomerNo=1");
    // The message carries the remind time, not the moment of saving.
    EXPECT_EQ(sent.rows[0][4].asText().substr(0, 16), "2026-03-06 09:30");
}

// Dates typed into the follow-up are stored as typed or refused with a message; none is turned
// into another day or dropped.
TEST_F(CustomerFormsTest, TypedFollowUpDatesAreStoredAsTypedOrRefused)
{
    // Taken before the refused saves, to show later that none of them left a row.
    const std::int64_t before = count("select count(*) from Cust_Record");
    std::string key;
    EXPECT_TRUE(open(
        "app://CustRecord?Action=INSERT&iCustomerNo=1&vCustomerName=北京华天科技有限公司", [&](TWEditorFm& record) {
            control<QPlainTextEdit>(record, "MemoText")->setPlainText("上门拜访。");
            control<QComboBox>(record, "ComboTopic")->setCurrentText("上门拜访");
            auto* date = control<QLineEdit>(record, "DateTimePicker");
            auto* remind = control<QLineEdit>(record, "EditRemindDate");
            // Sends real key presses where setText would go past the box's handling of keys. The
            // old text is selected and deleted first; an empty text therefore leaves the box
            // empty.
            const auto type = [](QLineEdit* box, const char* text) {
                box->setFocus();
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Delete);
                QTest::keyClicks(box, text);
            };
            // A day February does not have, an empty date, a remind date without dashes, and a day
            // 32. The last two pair the bad remind date with a valid date, so the refusal must
            // come from the remind box.
            const struct {
                const char* date;
                const char* remind;
                const char* refusal;
            } refused[] = {
                {"2026-02-30", "", "日期“2026-02-30”无法识别，请按YYYY-MM-DD格式输入！"},
                {"", "", "日期未填写！"},
                {"2026-02-28", "20261214", "提醒日期“20261214”无法识别，请按YYYY-MM-DD格式输入！"},
                {"2026-02-28", "2026-12-32", "提醒日期“2026-12-32”无法识别，请按YYYY-MM-DD格式输入！"},
            };
            for (const auto& c : refused) {
                // Names the pair in a failure message, since the checks below are the same in each
                // round.
                SCOPED_TRACE(std::string(c.date) + " / " + c.remind);
                messages_.clear();
                type(date, c.date);
                type(remind, c.remind);
                record.BtnSave->click();
                // Exactly one message, even where the remind date was left empty as well.
                EXPECT_EQ(messages_, std::vector<std::string> {c.refusal});
                EXPECT_EQ(record.EditState, TWEditorFm::esInsert);
                // The boxes keep what was typed, so the user can correct it; a date such as
                // 2026-02-30 must not turn into one in March.
                EXPECT_EQ(date->text(), c.date);
                EXPECT_EQ(remind->text(), c.remind);
            }
            EXPECT_EQ(count("select count(*) from Cust_Record"), before);
            messages_.clear();
            // The date box still holds 2026-02-28 from the last refused round, and that is the day
            // expected in the stored row.
            type(remind, "2026-12-14");
            EXPECT_EQ(remind->text(), "2026-12-14");
            control<QTimeEdit>(record, "EditRemindTime")->setTime(QTime(9, 30));
            record.BtnSave->click();
            // The valid save is silent, which also covers warnings that would not have stopped it.
            EXPECT_TRUE(messages_.empty());
            ASSERT_EQ(record.EditState, TWEditorFm::esBrowse);
            key = std::to_string(record.KeyNo);
        }));
    const auto stored = rows("select dDate, dRemindDate from Cust_Record where iNo = " + key);
    ASSERT_EQ(stored.rows.size(), 1u);
    // Cut to the day, because the date box has no time; the remind date below is cut after the
    // minutes.
    EXPECT_EQ(stored.rows[0][0].asText().substr(0, 10), "2026-02-28");
    EXPECT_EQ(stored.rows[0][1].asText().substr(0, 16), "2026-12-14 09:30");
    // Opened again, the boxes show what was stored.
    EXPECT_TRUE(open("app://CustRecord?KeyField=" + key + "&iCustomerNo=1", [&](TWEditorFm& record) {
        EXPECT_EQ(control<QLineEdit>(record, "DateTimePicker")->text(), "2026-02-28");
        EXPECT_EQ(control<QLineEdit>(record, "EditRemindDate")->text(), "2026-12-14");
        EXPECT_EQ(control<QTimeEdit>(record, "EditRemindTime")->time(), QTime(9, 30));
    }));
}

// The party's box takes no text from the keyboard or clipboard, so its name changes through the
// picker, together with the number, contacts and phones that belong to it.
TEST_F(CustomerFormsTest, ThePartyIsPickedNotTypedAndItsNumbersGoOnTop)
{
    EXPECT_TRUE(open(
        "app://CustRecord?Action=INSERT&iCustomerNo=1&vCustomerName=北京华天科技有限公司",
        [&](TWEditorFm& record) {
            auto* party = control<TButtonEdit>(record, "BtnEditCustomer");
            party->setFocus();
            // A known text on the clipboard serves two checks: it must not be pasted into the box,
            // and copying must replace it.
            QApplication::clipboard()->setText("粘贴");
            QTest::keyClick(party, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(party, Qt::Key_X);
            // Neither the paste nor the typed letter has changed the name.
            EXPECT_EQ(party->text(), "北京华天科技有限公司");
            QTest::keyClick(party, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(party, Qt::Key_C, Qt::ControlModifier);
            // Selecting and copying still work in a box that refuses typing.
            EXPECT_EQ(QApplication::clipboard()->text(), "北京华天科技有限公司");

            // 王明's numbers under his company's; then another company picked: its numbers above.
            auto* contacts = control<QComboBox>(record, "ComboContact");
            // The contact is already chosen when the record opens; the invoked signal then brings
            // in that contact's numbers.
            ASSERT_EQ(contacts->currentText(), "王明");
            QMetaObject::invokeMethod(contacts, "activated", Q_ARG(int, 0));
            auto* phones = control<QComboBox>(record, "ComboCustTel");
            EXPECT_EQ(items(phones),
                (std::vector<std::string> {"010-62000001", "13900000001", "13700000001", "010-62000011"}));
            // Opens the picker, which the second step below answers. The click returns after the
            // choice is made, so the next lines see the new party.
            party->Button()->click();
            EXPECT_EQ(party->text(), "上海东方贸易有限公司");
            EXPECT_EQ(record.StatusText(2), "客户编号：2");
            // The contacts are replaced by the new party's, unlike the phones, which are only
            // added to.
            EXPECT_EQ(items(contacts), (std::vector<std::string> {"陈丽"}));
            // Two numbers of the new company above the four already listed, six in all.
            EXPECT_EQ(items(phones),
                (std::vector<std::string> {
                    "021-58000002", "13900000002", "010-62000001", "13900000001", "13700000001", "010-62000011"}));
            // The new company's landline, now the first entry, is also the one selected.
            EXPECT_EQ(phones->currentIndex(), 0);
        },
        [](TPLAT_SearchDlgFm& dialog) {
            // Finds the row by the column named 编号, party number 2, so the choice does not depend
            // on the order of the list.
            ASSERT_TRUE(dialog.MasterDataset()->locate("编号", tarvix::dataset::Variant(2)));
            dialog.SpeedButtonOK->click();
        }));
}

} // namespace
