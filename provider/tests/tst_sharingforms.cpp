// The sharing dialogs and the data-right filter, offscreen against the real server.

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "provider/commutils.h"
#include "provider/sharingforms.h"
#include "provider/zelvoconnection.h"
#include "server/testing/testserver.h"
#include "tests/support/testapplication.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <set>

using namespace tarvix;
using server::test::TestServer;

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace beside QString; inside the unnamed namespace below it would not be found. With it a
// failed comparison shows the text itself.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Compared with the whole message the dialogs report, so it has to match their wording character
// for character.
constexpr char kNoRecord[] = "数据不存在，无法设置权限";

// Gives each test a fresh server with a logged-in administrator, and collects message boxes in
// messages_ instead of showing them. Tests open a form, act on its widgets, close it, call
// settle() and then read the result straight from the server's database.
class SharingFormsTest : public testing::Test {
protected:
    SharingFormsTest()
    {
        tarvix::test::testApplication();
        // Together with the users the server starts with, these make the six entries the tests
        // count. One name is the beginning of another on purpose: "li" must not be taken for
        // "lily" in a list of allowed users.
        server_.exec("insert into Sys_SystemUser(vUserName) values ('li'), ('wang'), ('lily')");
        TGlobal::GetInstance()->SetConnection(&connection_);
        // A null dataset makes RemoteLogin create one, which then belongs to the caller; hence the
        // delete after the call.
        TDataSet* login = nullptr;
        connection_.RemoteLogin(login, "127.0.0.1", "admin", "admin", "PC1", "", "2026-03-05");
        delete login;
        // Answering mrOk at once keeps a message from blocking the test. The earlier hook is kept
        // so that the destructor can put it back.
        previousHook_ = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
            messages_.push_back(r.Msg);
            return mrOk;
        });
    }
    ~SharingFormsTest() override
    {
        // The hook installed by the constructor captures this, so it must be gone before messages_
        // is destroyed. The destructor's body runs before the members go, which also means the
        // global is released while connection_ still exists.
        SetMessageDialogHook(previousHook_);
        TGlobal::ReleaseInstance();
    }

    // Shows the form as the user would meet it; it loads what it shows on the way.
    template <typename Form> QPointer<Form> open(const char* table, const char* keyField, const char* keyValues)
    {
        // The form deletes itself once closed, so the test holds a QPointer, which turns null then
        // instead of dangling.
        QPointer<Form> form = new Form(&connection_, table, keyField, keyValues);
        form->show();
        return form;
    }
    template <typename Form> static void pressOK(const QPointer<Form>& form)
    {
        // click() runs the button's handlers before it returns, so the outcome can be checked on
        // the next line. The form must still exist: after settle() a closed one is gone.
        form->template findChild<QPushButton*>("ButtonOK")->click();
    }
    // Lets closed forms go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Returns the first column of each row. It asks the server's own database and not the
    // connection under test, so an error there cannot hide itself. Null comes back as "<null>" to
    // keep it apart from empty text.
    std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> values;
        const db::ResultSet rows = *server_.dm().Query(sql);
        for (const auto& row : rows.rows)
            values.push_back(row[0].isNull() ? "<null>" : row[0].asText());
        return values;
    }

    // Declared before connection_, which reads its port while being constructed; on destruction
    // the connection goes first and the server after it.
    TestServer server_;
    TZelvoConnection connection_ {"127.0.0.1", std::to_string(server_.port())};
    std::vector<std::string> messages_;
    TMessageDialogHook previousHook_;
};

// Returns a set, so expectations need not follow the order in which the list shows its users.
std::set<std::string> checkedUsers(QListWidget* list)
{
    std::set<std::string> users;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            users.insert(list->item(i)->text().toStdString());
    return users;
}

// Sets both states: a user who is not named loses a check that the form had loaded from the
// record.
void checkOnly(QListWidget* list, const std::set<std::string>& users)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(users.count(list->item(i)->text().toStdString()) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Builds each form without data on the way and checks its look first; only the end of the loop
// shows and closes it.
TEST_F(SharingFormsTest, CaptionsSizesTextsAndTheFormInterface)
{
    const struct {
        std::function<TSharingForm*()> make;
        QString caption;
        QSize size;
        QStringList texts; // labels, tabs, radio buttons
    } cases[] = {
        {[&] { return new TFormAssignDataTo(&connection_, "Cust_Customer", "iCustomerNo", "1"); }, "数据授权",
            QSize(456, 500), {"授权用户"}},
        {[&] { return new TFormChangeShareState(&connection_, "Cust_Customer", "iCustomerNo", "1"); }, "数据共享",
            QSize(375, 200), {"当前数据：", "共享", "不共享"}},
        {[&] { return new TFormTransDataTo(&connection_, "Cust_Customer", "iCustomerNo", "1"); }, "数据拥有者",
            QSize(378, 207), {"将当前数据转移给："}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QPointer<TSharingForm> form = c.make();
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->size(), c.size);
        EXPECT_TRUE(form->testAttribute(Qt::WA_DeleteOnClose));
        // Filled with labels first, then radio buttons, then tabs, and compared in that order. The
        // expected texts must be listed the same way, as the sharing form's label before its two
        // choices.
        QStringList shown;
        for (auto* label : form->findChildren<QLabel*>())
            shown << label->text();
        for (auto* radio : form->findChildren<QRadioButton*>())
            shown << radio->text();
        for (auto* tabs : form->findChildren<QTabWidget*>())
            shown << tabs->tabText(0);
        EXPECT_EQ(shown, c.texts);
        auto* ok = form->findChild<QPushButton*>("ButtonOK");
        EXPECT_EQ(ok->text(), "确定");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(form->findChild<QPushButton*>("ButtonCancel")->text(), "取消");

        EXPECT_TRUE(Supports<IWGCFormInterface>(form.data()));
        EXPECT_TRUE(Supports<ICRMApplink>(form.data()));
        // An interface the form lacks must be denied; otherwise the two checks above would also
        // pass with a query that says yes to everything.
        EXPECT_FALSE(Supports<IConnection>(form.data()));

        form->show();
        const QScreen* screen = QGuiApplication::primaryScreen();
        // One pixel is allowed because the centre of a rectangle with an even side is rounded to a
        // whole pixel.
        EXPECT_LE((form->frameGeometry().center() - screen->availableGeometry().center()).manhattanLength(), 1);
        form->Do_Close();
        settle();
        EXPECT_TRUE(form.isNull()) << "freed when closed";
    }
}

// Follows a list of allowed users from the stored text to the checks and back. Names stand between
// commas: choosing li and wang writes ",li,wang,", and choosing nobody writes a single ",".
TEST_F(SharingFormsTest, GrantingShowsWhoIsAllowedAndWritesTheChecks)
{
    const struct {
        const char* stored;
        std::set<std::string> shown;
        std::set<std::string> chosen;
        const char* written;
    } cases[] = {
        {",lily,", {"lily"}, {"li", "wang"}, ",li,wang,"}, // li is not lily
        {",li,wang,", {"li", "wang"}, {}, ","},
        {"", {}, {"admin", "lily"}, ",admin,lily,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        server_.exec(std::string("update Cust_Customer set vAllowedUsers = ") + text::quoted(c.stored)
            + " where iCustomerNo = 2");
        auto form = open<TFormAssignDataTo>("Cust_Customer", "iCustomerNo", "2");
        auto* list = form->findChild<QListWidget*>("CheckListBoxUsers");
        // Ends the test here if the users were not loaded, as the checks set below would then mean
        // nothing.
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(checkedUsers(list), c.shown);
        checkOnly(list, c.chosen);
        EXPECT_EQ(form->AllowedUsersText(), c.written);
        pressOK(form);
        // Must be read before settle(), which frees the closed form and leaves the pointer null.
        EXPECT_EQ(form->result(), QDialog::Accepted);
        settle();
        EXPECT_EQ(column("select vAllowedUsers from Cust_Customer where iCustomerNo = 2"),
            std::vector<std::string> {c.written});
        // The neighbouring record shows that the update was held to the chosen key.
        EXPECT_EQ(
            column("select vAllowedUsers from Cust_Customer where iCustomerNo = 1"), std::vector<std::string> {""});
    }
    EXPECT_TRUE(messages_.empty());
}

// A list of keys goes into the condition as it is, so text keys must arrive already quoted and
// with inner quotes doubled, as in 'b''c.rpt'.
TEST_F(SharingFormsTest, SeveralKeysAreOneListForTheReadAndTheWrite)
{
    server_.exec("delete from Sys_FileBase"); // the demo's report aside
    for (const char* name : {"a.rpt", "b'c.rpt", "other.rpt"})
        server_.exec(std::string("insert into Sys_FileBase(vFileName, vExt, vAllowedUsers) values (")
            + text::quoted(std::string(name).substr(0, std::string(name).find('.'))) + ", '.rpt', ',wang,')");
    const struct {
        const char* table;
        const char* keyField;
        const char* keyValues;
        const char* readBack;
        // Follows the row order of readBack: for keys "1,3" the four customers give true, false,
        // true, false.
        std::vector<bool> granted; // per row read back
    } cases[] = {
        {"Cust_Customer", "iCustomerNo", "1,3", "select vAllowedUsers from Cust_Customer order by iCustomerNo",
            {true, false, true, false}},
        {"Sys_FileBase", "vFileName+vExt", "'a.rpt','b''c.rpt'",
            "select vAllowedUsers from Sys_FileBase where vExt = '.rpt' order by vFileName", {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyValues);
        // Rows outside the key list are compared with these values, so the test need not know what
        // the demo data holds.
        const std::vector<std::string> before = column(c.readBack);
        auto form = open<TFormAssignDataTo>(c.table, c.keyField, c.keyValues);
        EXPECT_TRUE(messages_.empty());
        checkOnly(form->findChild<QListWidget*>("CheckListBoxUsers"), {"li"});
        pressOK(form);
        settle();
        const std::vector<std::string> after = column(c.readBack);
        // Also guards the loop below, which uses the same index for both vectors.
        ASSERT_EQ(after.size(), c.granted.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], c.granted[i] ? ",li," : before[i]) << i;
    }
}

TEST_F(SharingFormsTest, AMissingRecordIsReportedAndTheDialogStays)
{
    auto grant = open<TFormAssignDataTo>("Cust_Customer", "iCustomerNo", "99");
    EXPECT_EQ(messages_, std::vector<std::string> {kNoRecord});
    EXPECT_TRUE(grant->isVisible());
    EXPECT_TRUE(checkedUsers(grant->findChild<QListWidget*>("CheckListBoxUsers")).empty());
    pressOK(grant); // writes the empty choice to nothing
    // An update that matches no row is no error, so the dialog closes as accepted.
    EXPECT_EQ(grant->result(), QDialog::Accepted);
    settle();

    messages_.clear();
    auto share = open<TFormChangeShareState>("Cust_Customer", "iCustomerNo", "99");
    EXPECT_EQ(messages_, std::vector<std::string> {kNoRecord});
    // Neither choice is preset, because no record was read that could tell which one applies.
    EXPECT_FALSE(share->findChild<QRadioButton*>("RadioButtonShare")->isChecked());
    EXPECT_FALSE(share->findChild<QRadioButton*>("RadioButtonNoShare")->isChecked());
    share->Do_Close();
    settle();
}

// Covers turning sharing off, turning it on, and confirming the state already stored.
TEST_F(SharingFormsTest, ShareStateIsPreselectedAndWritten)
{
    const struct {
        const char* key;
        bool storedShared;
        bool chooseShared;
    } cases[] = {{"3", true, false}, {"1", false, true}, {"2", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto form = open<TFormChangeShareState>("Cust_Customer", "iCustomerNo", c.key);
        auto* shared = form->findChild<QRadioButton*>("RadioButtonShare");
        auto* notShared = form->findChild<QRadioButton*>("RadioButtonNoShare");
        EXPECT_EQ(shared->isChecked(), c.storedShared);
        EXPECT_EQ(notShared->isChecked(), !c.storedShared);
        (c.chooseShared ? shared : notShared)->setChecked(true);
        pressOK(form);
        settle();
        EXPECT_EQ(column(std::string("select bShare from Cust_Customer where iCustomerNo = ") + c.key),
            std::vector<std::string> {c.chooseShared ? "1" : "0"});
    }
}

TEST_F(SharingFormsTest, OwnerChangesOnlyOnceAUserIsChosen)
{
    auto form = open<TFormTransDataTo>("Cust_Customer", "iCustomerNo", "1,2");
    auto* users = form->findChild<QComboBox*>("ComboBoxUsers");
    EXPECT_EQ(users->count(), 6);
    // No entry is preselected, so pressing OK at once cannot hand the records to whoever comes
    // first in the list.
    EXPECT_EQ(users->currentIndex(), -1);
    EXPECT_EQ(users->currentText(), "");

    pressOK(form);
    EXPECT_TRUE(form->isVisible()) << "no user chosen: nothing happens";
    EXPECT_EQ(column("select vOwner from Cust_Customer order by iCustomerNo"),
        (std::vector<std::string> {"sales", "sales", "manager", "admin"}));

    users->setCurrentText("wang");
    pressOK(form);
    EXPECT_FALSE(form->isVisible());
    settle();
    EXPECT_EQ(column("select vOwner from Cust_Customer order by iCustomerNo"),
        (std::vector<std::string> {"wang", "wang", "manager", "admin"}));
}

// The first message comes from the read when the form is shown, the second from the write on OK.
// Neither failure closes the form, hence the explicit Do_Close at the end.
TEST_F(SharingFormsTest, DatabaseErrorsAreShownAndTheDialogStays)
{
    auto form = open<TFormChangeShareState>("NoSuchTable", "iNo", "1");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("GetRemoteQuery"), std::string::npos) << messages_[0];
    pressOK(form);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_NE(messages_[1].find("NoSuchTable"), std::string::npos) << messages_[1];
    EXPECT_TRUE(form->isVisible());
    form->Do_Close();
    settle();
}

TEST_F(SharingFormsTest, ModalResultsOfTheClassOperations)
{
    // Presses a button of the first sharing dialog that becomes modal.
    const auto answer = [](const char* button) {
        // The class operations return only when their dialog closes, so the button has to be
        // pressed from a timer running in the dialog's own event loop. The timer lives on the heap
        // because it outlasts this lambda, and it removes itself after use.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, button] {
            auto* form = qobject_cast<TSharingForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            poll->stop();
            poll->deleteLater();
            // Only the owner form has a combo box. Without a chosen user its OK does nothing, and
            // the modal call would not return.
            if (auto* users = form->findChild<QComboBox*>())
                users->setCurrentIndex(0);
            form->findChild<QPushButton*>(button)->click();
        });
        poll->start(5);
    };
    // With empty key values the operations return false without opening a dialog. No timer is
    // armed here, so a dialog that did open would wait for a click that does not come.
    EXPECT_FALSE(TCommUtils::AssignDataTo(&connection_, "Cust_Customer", "iCustomerNo", ""));
    EXPECT_FALSE(TCommUtils::ChangeShareState(&connection_, "Cust_Customer", "iCustomerNo", ""));
    EXPECT_FALSE(TCommUtils::TransDataTo(&connection_, "Cust_Customer", "iCustomerNo", ""));

    const struct {
        const char* what;
        std::function<bool()> run;
        const char* button;
        // Cancelling gives false for granting but true for the change of owner; callers cannot
        // tell from that result whether the owner changed.
        bool result;
    } cases[] = {
        {"grant, OK", [&] { return TCommUtils::AssignDataTo(&connection_, "Cust_Customer", "iCustomerNo", "1"); },
            "ButtonOK", true},
        {"grant, cancel", [&] { return TCommUtils::AssignDataTo(&connection_, "Cust_Customer", "iCustomerNo", "1"); },
            "ButtonCancel", false},
        {"share, OK", [&] { return TCommUtils::ChangeShareState(&connection_, "Cust_Customer", "iCustomerNo", "1"); },
            "ButtonOK", true},
        {"owner, cancel", [&] { return TCommUtils::TransDataTo(&connection_, "Cust_Customer", "iCustomerNo", "1"); },
            "ButtonCancel", true},
        {"owner, OK", [&] { return TCommUtils::TransDataTo(&connection_, "Cust_Customer", "iCustomerNo", "1"); },
            "ButtonOK", true},
    };
    for (const auto& c : cases) {
        // Armed before the call, since nothing after c.run() executes until the dialog is closed.
        answer(c.button);
        EXPECT_EQ(c.run(), c.result) << c.what;
    }
    // The first entry, picked by the timer, is admin.
    EXPECT_EQ(column("select vOwner from Cust_Customer where iCustomerNo = 1"), std::vector<std::string> {"admin"});
}

// Fixes the text to the character, spaces included. The user name is searched as ",li," so that it
// does not match inside ",lily,", and quotes in names and roles are doubled.
TEST(DataRightSQL, TheFilterText)
{
    EXPECT_EQ(TCommUtils::GetDataRightSQL("li", "A0B1"),
        " ((bShare=1)  or (vOwner='li')  or charindex(',li,',vAllowedUsers )>0   or "
        "dbo.intersectstr(vAllowedGroups,'A0B1' )>0   or dbo.DepControl(vOwner,'li' )>0   )");
    EXPECT_EQ(TCommUtils::GetDataRightSQL("O'Brien", "A'"),
        " ((bShare=1)  or (vOwner='O''Brien')  or charindex(',O''Brien,',vAllowedUsers )>0   or "
        "dbo.intersectstr(vAllowedGroups,'A''' )>0   or dbo.DepControl(vOwner,'O''Brien' )>0   )");
    // A single value is compared as quoted text; one with a comma is taken as a ready list and
    // goes into "in (...)" unchanged.
    EXPECT_EQ(RecordCondition("iCustomerNo", "7"), "iCustomerNo='7'");
    EXPECT_EQ(RecordCondition("vFileName+vExt", "O'Neil.rpt"), "vFileName+vExt='O''Neil.rpt'");
    EXPECT_EQ(RecordCondition("iCustomerNo", "1,2"), "iCustomerNo in (1,2)");
}

// Runs the filter in the database. Customers 1 and 2 belong to sales, 3 to manager and 4 to admin,
// and 3 is shared, so it appears for every user below, even for O'Brien, who has no other right.
TEST_F(SharingFormsTest, TheFilterAdmitsWhatEachUserMaySee)
{
    server_.exec("update Cust_Customer set vAllowedUsers = ',li,' where iCustomerNo = 1");
    server_.exec("update Cust_Customer set vAllowedUsers = ',lily,', vAllowedGroups = 'B0' where iCustomerNo = 4");
    const struct {
        const char* user;
        const char* roles;
        std::vector<std::string> rows;
    } cases[] = {
        {"sales", "B1", {"1", "2", "3"}}, // owns 1 and 2, 3 is shared
        {"manager", "B0", {"1", "2", "3", "4"}}, // manages sales' department; 4 allows role B0
        {"li", "", {"1", "3"}}, // listed on 1, not on 4 (",lily,")
        {"O'Brien", "", {"3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const auto visible = connection_.OpenQuery("select iCustomerNo from Cust_Customer where "
            + TCommUtils::GetDataRightSQL(c.user, c.roles) + " order by iCustomerNo");
        std::vector<std::string> keys;
        for (visible->first(); !visible->eof(); visible->next())
            keys.push_back(visible->fieldByName("iCustomerNo").asString());
        EXPECT_EQ(keys, c.rows);
    }
}
