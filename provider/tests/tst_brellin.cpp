// The connection provider end to end: the real Brellin, loaded by TGlobal by its stored file
// name, against the real server on loopback over a fresh database.

#include "database/databasefile.h"
#include "database/procedures.h"
#include "platform/dataset/clientdataset.h"
#include "platform/text/datetime.h"
#include "platform/text/sqlquote.h"
#include "platform/text/streamstrings.h"
#include "server/testing/testserver.h"
#include "tests/support/brellinsession.h"
#include "tests/support/testapplication.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/operationlog.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

using namespace tarvix;
using dataset::ClientDataSet;
using server::test::TestServer;

namespace {

// Turns an expected exception into its text so that a test can compare it. If nothing is thrown
// the fixed answer matches none of the expected texts, and the comparison fails with a readable
// reason.
std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Collects one integer field in the dataset's current order. The walk moves the cursor and leaves
// it behind the last record, so a test that needs a current record has to position it again.
std::vector<std::int32_t> column(ClientDataSet& data, const char* name)
{
    std::vector<std::int32_t> values;
    for (data.first(); !data.eof(); data.next())
        values.push_back(data.fieldByName(name).asInteger());
    return values;
}

// Both ends are included: range(21, 40) gives the 20 numbers 21 to 40. With from above to the
// result is empty.
std::vector<std::int32_t> range(std::int32_t from, std::int32_t to)
{
    std::vector<std::int32_t> values;
    for (std::int32_t i = from; i <= to; ++i)
        values.push_back(i);
    return values;
}

// Googletest builds a new fixture for each test, so each one starts with its own server and a
// connection logged in as admin. Tests act through connection_ and check the outcome through rows
// and scalar, which ask the server's data module directly and so do not depend on the provider
// under test.
class BrellinTest : public testing::Test {
protected:
    // The order matters: the application object comes before anything that may use Qt, the
    // connection needs the port of the running server, and the login needs both the connection and
    // the message hook.
    BrellinTest()
        : procedures_(database::systemProcedures({}))
        , server_(&procedures_)
    {
        tarvix::test::testApplication();
        connection_ = tarvix::test::connectThroughBrellin(global_, server_.port(), TARVIX_CLIENT_BIN_DIR);
        // Message dialogs are recorded and answered with OK; a real modal box would wait for a
        // user and stall the run. The hook captures this, so the destructor has to take it out
        // again.
        previousHook_ = SetMessageDialogHook([this](const TMessageDialogRequest& r) {
            messages_.push_back(r.Msg);
            return mrOk;
        });
        // Everything but the account set and the date needs a login.
        login("admin", "admin");
    }
    // The link is dropped while the server, the global object and the connection still exist. The
    // old hook returns before messages_ is destroyed. After ReleaseInstance the reference global_
    // must not be used any more.
    ~BrellinTest() override
    {
        dropLink();
        SetMessageDialogHook(previousHook_);
        TGlobal::ReleaseInstance();
        TGlobal::SetProgramFolder("");
    }

    // Returns whether the login worked. Tests that depend on the user assert it, since a refused
    // login would surface later as an unrelated failure.
    bool login(const std::string& user, const std::string& password)
    {
        return tarvix::test::loginThroughBrellin(global_, connection_, user, password);
    }

    void dropLink() { tarvix::test::dropKeptLink(global_, connection_); }

    // Returns a copy of the result set, so the rows stay usable after the query object is gone.
    db::ResultSet rows(const std::string& sql) { return *server_.dm().Query(sql); }
    // at() throws when the query gives no row, which fails the test instead of reading outside the
    // result.
    db::Value scalar(const std::string& sql) { return rows(sql).rows.at(0).at(0); }

    // Sends 60 inserts as one batch. The log table is empty before, so iNo is expected to run from
    // 1 to 60, and the paging test derives its page contents from that.
    void addLogRows()
    {
        std::string sql;
        for (int i = 1; i <= 60; ++i)
            sql += "insert into Sys_Log(vLogUserName, vOperation) values ('用户" + std::to_string(i) + "', '查询');\n";
        server_.exec(sql);
    }

    // Declared before server_, which keeps its address: members are built in this order and
    // destroyed in reverse, so the registry outlives the server.
    db::ProcedureRegistry procedures_;
    TestServer server_;
    // Taken before the constructor body runs, because connectThroughBrellin and login already need
    // it.
    TGlobal& global_ = *TGlobal::GetInstance();
    IConnection* connection_ = nullptr;
    std::vector<std::string> messages_;
    TMessageDialogHook previousHook_;
};

} // namespace

// Checks the identity of the connection object. Supports must answer the very same pointer for
// IConnection and nothing for an interface the object lacks, and the reference calls answer fixed
// numbers, so a caller cannot manage its lifetime by counting.
TEST_F(BrellinTest, ProviderMakesAWorkingRemoteConnection)
{
    EXPECT_EQ(global_.GetConnectionType(), 1);
    EXPECT_EQ(connection_->GetRemoteCasher(), "DBName=Tarvix_Express;Casher=测试账套");

    EXPECT_EQ(Supports<IConnection>(connection_).get(), connection_);
    EXPECT_TRUE(Supports<IInterface>(connection_));
    EXPECT_FALSE(Supports<IConnProvider>(connection_));
    EXPECT_EQ(connection_->_AddRef(), 999);
    EXPECT_EQ(connection_->_Release(), 1);
    EXPECT_EQ(connection_->GetInnerConnection(), nullptr);

    // Nobody is asked whether the server answers.
    global_.Port = "1";
    EXPECT_NO_THROW(global_.CheckConnection());
}

// The port is read from the global context at the call, so changing global_.Port redirects an
// existing connection. The two servers differ in their account set name, which shows who answered.
TEST_F(BrellinTest, GetRemoteCasherFollowsTheServerAndPortOfTheContext)
{
    TestServer other;
    other.core().setCasher("另一个账套");
    global_.Port = std::to_string(other.port());
    EXPECT_EQ(connection_->GetRemoteCasher(), "DBName=Tarvix_Express;Casher=另一个账套");
    // The session of the first server means nothing to the other.
    EXPECT_EQ(failureOf([&] { connection_->ExecSQL("update Sys_Log set vOperation = 'x' where 1=0"); }),
        "未登录或登录已过期，请重新登录");
    ASSERT_TRUE(login("admin", "admin"));
    // The condition 1=0 matches no row, so true says that the statement was accepted and run, not
    // that something changed.
    EXPECT_EQ(connection_->ExecSQL("update Sys_Log set vOperation = 'x' where 1=0"), true);
    global_.Port = std::to_string(server_.port());
    // The first server is asked for its account set alone, which needs no login, so the session
    // now held for the other server does not matter.
    EXPECT_EQ(connection_->GetRemoteCasher(), "DBName=Tarvix_Express;Casher=测试账套");
}

// Covers both ways to receive the login data: a dataset made beforehand is filled in place, and a
// null pointer is replaced by a new dataset. In both cases the caller deletes it.
TEST_F(BrellinTest, LoginReadsTheUsersDataFromTheLoginResult)
{
    TDataSet* data = connection_->NewClientDataSet(nullptr);
    ASSERT_TRUE(connection_->RemoteLogin(data, global_.Server, "admin", "admin", "PC1", "", "2026-03-05"));
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(data->recordCount(), 1);
    EXPECT_EQ(data->fieldByName("iUserNo").asInteger(), 1);
    EXPECT_EQ(data->fieldByName("vUserName").asString(), "admin");
    EXPECT_EQ(data->fieldByName("vName").asString(), "系统管理员");
    EXPECT_EQ(data->fieldByName("vGroup").asString(), "A0");
    EXPECT_EQ(data->fieldByName("vDepartCode").asString(), "01");
    EXPECT_EQ(data->fieldByName("vControlDepart").asString(), "01;02;03");
    delete data;

    // Starts as null, so the call has to make the dataset and hand it back through the reference.
    TDataSet* made = nullptr;
    EXPECT_TRUE(connection_->RemoteLogin(made, global_.Server, "sales", "sales", "PC1", "", "2026-03-05"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->fieldByName("vDepartment").asString(), "销售一部");
    delete made;
}

TEST_F(BrellinTest, RefusedLoginShowsTheServersTextAndAnswersFalse)
{
    const struct {
        const char* user;
        // The last case carries a quote and a condition that is true for any row. It must be
        // compared as plain password text and refused like a wrong one.
        const char* password;
    } cases[] = {{"admin", "wrong"}, {"nobody", "x"}, {"admin", "admin' or '1'='1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + std::string("/") + c.password);
        // Asks the server directly first and takes the refusal text from entry "2" of its reply.
        // The provider has to show exactly that text, whatever its wording.
        const remote::Reply raw
            = server_.call("RemoteLogin", {{"UserName", c.user}, {"Password", c.password}, {"ComputerName", "PC1"}});
        const std::string expected = raw.value.asRecord()["2"].asText();
        ASSERT_FALSE(expected.empty());

        // Drops the message of the previous case, so that the comparison below also proves that
        // one dialog was shown and not several.
        messages_.clear();
        TDataSet* data = connection_->NewClientDataSet(nullptr);
        EXPECT_FALSE(connection_->RemoteLogin(data, global_.Server, c.user, c.password, "PC1", "", "2026-03-05"));
        EXPECT_EQ(messages_, std::vector<std::string> {expected});
        // A refused login must leave the caller's dataset closed; an open but empty one could pass
        // for user data.
        EXPECT_FALSE(data->active());
        delete data;
    }
}

// Compares the three ways to receive rows: a returned dataset, a pointer passed by reference and
// an existing dataset refilled in place. In the last two the object has to stay the same when
// there already is one.
TEST_F(BrellinTest, QueriesFillNewAndExistingDatasets)
{
    const auto groups = connection_->OpenQuery("select vGroupID, vGroupName from Sys_Group order by vGroupID");
    ASSERT_EQ(groups->recordCount(), 3);
    EXPECT_EQ(groups->fieldByName("vGroupID").asString(), "A0");

    // Null asks OpenQueryInto to make the dataset. The second call finds it set and must refill
    // that object, so pointers held elsewhere stay valid.
    TClientDataSet* into = nullptr;
    connection_->OpenQueryInto(into, "select vUserName from Sys_SystemUser order by iUserNo");
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->recordCount(), 3);
    TClientDataSet* same = into;
    connection_->OpenQueryInto(into, "select vUserName from Sys_SystemUser where vUserName = 'sales'");
    EXPECT_EQ(into, same);
    EXPECT_EQ(into->recordCount(), 1);
    delete into;

    // An index on fields the new data lacks goes; the target takes the new field list.
    groups->addIndex("byName", "vGroupName");
    groups->setIndexName("byName");
    connection_->RefreshQuery(groups.get(), "select iUserNo, vUserName from Sys_SystemUser order by iUserNo desc");
    EXPECT_EQ(groups->indexName(), "");
    EXPECT_TRUE(groups->indexDefs().empty());
    EXPECT_EQ(groups->fieldCount(), 2u);
    // The descending query order shows through only because the old index is gone; with an index
    // still active the records would follow that instead.
    EXPECT_EQ(column(*groups, "iUserNo"), (std::vector<std::int32_t> {3, 2, 1}));

    ClientDataSet copy;
    connection_->CopyClientData(groups.get(), &copy);
    // column() has just moved the source's cursor behind its last record. The copy still has to
    // hold three records, so copying may not start at the cursor.
    EXPECT_EQ(column(copy, "iUserNo"), (std::vector<std::int32_t> {3, 2, 1}));
    EXPECT_EQ(failureOf([&] { connection_->CopyClientData(nullptr, &copy); }), "数据类型不正确");
}

// The dataset hangs on the owner through one child object. The test watches that child, because
// touching the dataset itself after the owner is deleted would be invalid. A dataset made this way
// must not be deleted by the caller as well.
TEST_F(BrellinTest, ADatasetMadeForAnOwnerIsFreedWithIt)
{
    auto* owner = new QObject;
    TClientDataSet* data = connection_->NewClientDataSet(owner);
    ASSERT_NE(data, nullptr);
    connection_->RefreshQuery(data, "select vGroupID from Sys_Group");
    EXPECT_EQ(data->recordCount(), 3);
    ASSERT_EQ(owner->children().size(), 1);
    bool freed = false;
    QObject::connect(owner->children().front(), &QObject::destroyed, [&] { freed = true; });
    delete owner;
    EXPECT_TRUE(freed);
}

TEST_F(BrellinTest, PagesKeepTheirTotalAndLoseTheRowNumber)
{
    addLogRows();
    ASSERT_TRUE(login("admin", "admin"));
    // Fields are start row, total passed in and total expected back. Rows are counted when both
    // start and total are 0, giving 60. A known total such as 37 comes back unchanged, and a later
    // page with total 0 is not counted, so callers must carry the total from the first page along.
    const struct {
        std::int32_t start;
        std::int32_t totalOnEntry;
        std::int32_t total;
    } cases[] = {{0, 0, 60}, {0, 37, 37}, {20, 0, 0}, {20, 37, 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.totalOnEntry));
        ClientDataSet page;
        std::int32_t total = c.totalOnEntry;
        EXPECT_TRUE(connection_->OpenPageQueryEx(
            &page, "没有文件的功能", "Sys_Log", "iNo", " ASC", " 1=1 ", c.start, 20, total));
        EXPECT_EQ(total, c.total);
        // A start of 20 skips 20 rows, so a page of 20 holds iNo 21 to 40. The start counts rows,
        // not pages.
        EXPECT_EQ(column(page, "iNo"), range(c.start + 1, c.start + 20));
        EXPECT_EQ(page.findField("Row_numberID"), nullptr);
    }
    // The user the page was asked for is the context's.
    const auto online = server_.dm().onlineUsers().entries();
    ASSERT_EQ(online.size(), 1u);
    EXPECT_EQ(online[0].userName, "admin");

    // This variant takes a whole select statement instead of a table and a filter, and has no
    // total. It must page alike and drop the same helper column.
    ClientDataSet plain;
    EXPECT_TRUE(connection_->OpenPageQuery(&plain, "select iNo, vLogUserName from Sys_Log", "iNo", " ASC", 20, 20));
    EXPECT_EQ(column(plain, "iNo"), range(21, 40));
    EXPECT_EQ(plain.findField("Row_numberID"), nullptr);

    std::int32_t total = 0;
    // An unknown column makes the statement fail on the server. The caller gets the name of the
    // remote function and a fixed text.
    EXPECT_EQ(failureOf([&] {
        connection_->OpenPageQueryEx(
            &plain, "没有文件的功能", "Sys_Log", "iNo", " ASC", " NoSuchColumn = 1 ", 0, 20, total);
    }),
        "GetPageQueryEx: 无法返回数据.");
}

TEST_F(BrellinTest, PostingWritesTheCurrentRecordWithAuditByTheContextsUser)
{
    // This row asks for an edit trail on vCustomerName of the customer table. The posting sends
    // the whole record, yet one audit row is expected, for the one listed field that changed.
    server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                 "('客户', 'Cust_Customer', 'vCustomerName', 1)");
    ASSERT_TRUE(login("manager", "manager"));
    const auto customers = connection_->OpenQuery("select * from Cust_Customer order by iCustomerNo");
    ASSERT_EQ(customers->recordCount(), 4);
    // DoPost with false sends the current record, so the cursor has to stand on customer 2 when it
    // is called.
    ASSERT_TRUE(customers->locate("iCustomerNo", 2));
    customers->edit();
    // The quote in the new name has to survive two writes, the update itself and the audit row.
    customers->fieldByName("vCustomerName").setAsString("东方贸易'新");
    customers->post();
    EXPECT_TRUE(connection_->DoPost(customers.get(), "Cust_Customer", "iCustomerNo", false));

    EXPECT_EQ(scalar("select vCustomerName from Cust_Customer where iCustomerNo = 2").asText(), "东方贸易'新");
    const auto audit = rows("select iKeyvalue, vValue, vValueEdit, vEditor from Sys_RecordEdit");
    ASSERT_EQ(audit.rows.size(), 1u);
    EXPECT_EQ(audit.rows[0][0].asInteger(), 2);
    EXPECT_EQ(audit.rows[0][1].asText(), "上海东方贸易有限公司");
    EXPECT_EQ(audit.rows[0][2].asText(), "东方贸易'新");
    // The fixture logged in as admin, and the test logged in again as manager. The editor must be
    // the later user.
    EXPECT_EQ(audit.rows[0][3].asText(), "manager");
}

TEST_F(BrellinTest, PostingSendsOneRecordOrAll)
{
    const auto channels = connection_->OpenQuery("select * from Cust_Channel order by iCustomerNo");
    // Changes records 1 and 3 in the client dataset alone; post() here ends the local edit and
    // sends nothing. The loop leaves the cursor on record 3, which the first DoPost relies on.
    for (int key : {1, 3}) {
        ASSERT_TRUE(channels->locate("iCustomerNo", key));
        channels->edit();
        channels->fieldByName("vCustomerName").setAsString("渠道" + std::to_string(key));
        channels->post();
    }
    // Queries the database anew at each call, so it shows what has arrived there and not what the
    // client dataset holds.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& row : rows("select vCustomerName from Cust_Channel order by iCustomerNo").rows)
            out.push_back(row[0].asText());
        return out;
    };
    EXPECT_TRUE(connection_->DoPost(channels.get(), "Cust_Channel", "iCustomerNo", false));
    // Record 3 was current and has arrived. Record 1 is edited too but keeps its old name until
    // all records are sent.
    EXPECT_EQ(names(), (std::vector<std::string> {"直销", "代理商", "渠道3"}));
    // The cursor goes to a record without changes. If the new name of record 1 then arrives, the
    // whole dataset was sent and not just the current record.
    ASSERT_TRUE(channels->locate("iCustomerNo", 2));
    EXPECT_TRUE(connection_->DoPost(channels.get(), "Cust_Channel", "iCustomerNo", true));
    EXPECT_EQ(names(), (std::vector<std::string> {"渠道1", "代理商", "渠道3"}));
    EXPECT_EQ(channels->fieldByName("iCustomerNo").asInteger(), 2); // the cursor came back
}

// Null must not turn into an empty text, a zero or a zero date on its way to the server and back.
// The first half checks this with a table made for the purpose, the second with a real table.
TEST_F(BrellinTest, EmptyFieldsStayEmptyWhenTheRecordIsSavedAgain)
{
    {
        // The inner block closes this separate database handle before the server writes to the new
        // table.
        auto db = database::openDatabase(database::databaseSettings(server_.folder()));
        db->execute("CREATE TABLE Test_Amount (iNo INTEGER PRIMARY KEY AUTOINCREMENT, vNote VARCHAR(20), "
                    "nCredit REAL, dRemindDate DATETIME)");
    }
    server_.exec("insert into Test_Amount (vNote) values (NULL)");
    // Saved as the record editors save it: the current record only, every field sent.
    ClientDataSet amounts;
    amounts.fieldDefs() = {{"iNo", FieldType::Integer}, {"vNote", FieldType::String, 20},
        {"nCredit", FieldType::Currency}, {"dRemindDate", FieldType::DateTime}};
    amounts.createDataSet();
    // Fills the first field alone; the other three stay null and are sent that way.
    amounts.appendRecord({1});
    EXPECT_TRUE(connection_->DoPost(&amounts, "Test_Amount", "iNo", false));
    const auto stored = rows("select vNote, nCredit, dRemindDate from Test_Amount where iNo = 1");
    // isNull tells a missing value from "" or 0, which a comparison of texts or numbers might
    // accept.
    for (const auto& v : stored.rows.at(0))
        EXPECT_TRUE(v.isNull()) << v.asText();

    // A contact without a birthday keeps none after its name is edited.
    const auto contacts = connection_->OpenQuery("select * from Cust_Contacts where iContactNo = 1");
    ASSERT_TRUE(contacts->fieldByName("dBirthDay").isNull());
    contacts->edit();
    contacts->fieldByName("vContact").setAsString("王明改");
    contacts->post();
    EXPECT_TRUE(connection_->DoPost(contacts.get(), "Cust_Contacts", "iContactNo", false));
    EXPECT_EQ(scalar("select count(*) from Cust_Contacts where iContactNo = 1 and dBirthDay is null and "
                     "vContact = '王明改'")
                  .asInteger(),
        1);
}

// Posts one new contact with two new phone rows in a single call. The server has to create the
// master first, since its new key links the details.
TEST_F(BrellinTest, MasterAndDetailsArePostedTogether)
{
    ASSERT_TRUE(login("sales", "sales"));
    // The condition 1=0 gives the table's field list without rows, which is a way to get an empty
    // dataset ready for new records.
    const auto master = connection_->OpenQuery("select * from Cust_Contacts where 1=0");
    master->append();
    master->fieldByName("vType").setAsString("客户");
    master->fieldByName("iCustomerNo").setAsInteger(1);
    master->fieldByName("vContact").setAsString("赵六");
    // Flags are NOT NULL in the database, so the fields arrive required.
    master->fieldByName("bFirst").setAsBoolean(false);
    master->fieldByName("bDeleted").setAsBoolean(false);
    master->post();
    // The details leave iContactNo empty, because the master's key does not exist yet. The count
    // at the end finds both under the new key, so the server must have filled it in.
    const auto detail = connection_->OpenQuery("select * from Cust_PhoneBook where 1=0");
    for (const char* number : {"13600000001", "010-1234"}) {
        detail->append();
        detail->fieldByName("vContact").setAsString("赵六");
        detail->fieldByName("vPhoneNumber").setAsString(number);
        detail->fieldByName("bDeleted").setAsBoolean(false);
        detail->post();
    }

    // Receives the key of the new master record; 0 is no valid outcome here, as it is compared
    // with the largest key in the table.
    std::int32_t locate = 0;
    EXPECT_EQ(connection_->DoPostMasterDetail(master.get(), detail.get(), "Cust_Contacts", "Cust_PhoneBook",
                  "iContactNo", "iNo", "iContactNo", locate),
        1);
    EXPECT_EQ(locate, scalar("select max(iContactNo) from Cust_Contacts").asInteger());
    EXPECT_EQ(
        scalar("select vContact from Cust_Contacts where iContactNo = " + std::to_string(locate)).asText(), "赵六");
    EXPECT_EQ(
        scalar("select count(*) from Cust_PhoneBook where iContactNo = " + std::to_string(locate)).asInteger(), 2);
}

// The two field names are the master's key and the linking field in the detail table, here called
// the same. Besides both deletions, the snapshot table must hold the contact under its old key
// with the user who deleted it.
TEST_F(BrellinTest, DoDeleteExRemovesMasterAndDetailsAfterASnapshot)
{
    ASSERT_TRUE(login("admin", "admin"));
    EXPECT_EQ(connection_->DoDeleteEx("Cust_Contacts", "Cust_PhoneBook", "iContactNo", "iContactNo", 1), 1);
    EXPECT_EQ(scalar("select count(*) from Cust_Contacts where iContactNo = 1").asInteger(), 0);
    EXPECT_EQ(scalar("select count(*) from Cust_PhoneBook where iContactNo = 1").asInteger(), 0);
    EXPECT_EQ(
        scalar("select vUserName from Sys_RecordDelete where vTableName = 'Cust_Contacts' and iKeyvalue = 1").asText(),
        "admin");
}

TEST_F(BrellinTest, DeleteWithLogMarksWhereTheTableCanAndLogsEitherWay)
{
    ASSERT_TRUE(login("admin", "admin"));
    // The two tables take different paths: customer 3 keeps its row and gets bDeleted 1, while
    // channel 2 is removed. The log entry is required in both cases.
    const struct {
        const char* table;
        const char* keyField;
        int key;
        bool marked;
        // The snapshot writes fields as [name=value]. A part of it is searched for, so other
        // fields around it do not disturb the test.
        const char* snapshotPart;
    } cases[] = {
        {"Cust_Customer", "iCustomerNo", 3, true, "[vCustomerName=广州南方制造厂]"},
        {"Cust_Channel", "iCustomerNo", 2, false, "[iCustomerNo=2][vCustomerName=代理商]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string where = std::string(" where ") + c.keyField + " = " + std::to_string(c.key);
        const auto data = connection_->OpenQuery(std::string("select * from ") + c.table + where);
        EXPECT_TRUE(connection_->DeleteWithLog(data.get(), c.table, c.keyField));
        const auto left = rows(std::string("select * from ") + c.table + where);
        EXPECT_EQ(left.rows.size(), c.marked ? 1u : 0u);
        // The mark can be read only where the row is still there, so the removed row skips this
        // check.
        if (c.marked) {
            EXPECT_EQ(left.rows[0][left.columnIndex("bDeleted")].asInteger(), 1);
        }
        const auto log = rows(std::string("select vValue, vUserName from Sys_RecordDelete where vTableName = '")
            + c.table + "' and iKeyvalue = " + std::to_string(c.key));
        ASSERT_EQ(log.rows.size(), 1u);
        EXPECT_NE(log.rows[0][0].asText().find(c.snapshotPart), std::string::npos) << log.rows[0][0].asText();
        EXPECT_EQ(log.rows[0][1].asText(), "admin");
    }
}

TEST_F(BrellinTest, FileBaseSplitsTheNameOnceAndLaterOnlyReplacesTheBytes)
{
    // The name is cut at its first dot, which goes with the extension: a.b.c becomes a and .b.c.
    // Without a dot the whole text counts as the extension, so README has an empty name. Joined
    // again, both parts give the full file name, and that is how the query below finds the row.
    const struct {
        const char* file;
        const char* name;
        const char* ext;
    } cases[] = {{"月报'表.rpt", "月报'表", ".rpt"}, {"a.b.c", "a", ".b.c"}, {"README", "", "README"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(connection_->FileBaseExists(c.file));
        TStream first("first bytes");
        connection_->SaveToFileBase("admin", c.file, first);
        EXPECT_TRUE(connection_->FileBaseExists(c.file));
        TStream second("second");
        // A second save under the same name comes from another user. It must replace the bytes but
        // neither add a row nor change the owner, who is still admin below.
        connection_->SaveToFileBase("sales", c.file, second);
        const auto stored = rows(
            "select vFileName, vExt, vOwner from Sys_FileBase where vFileName || vExt = " + text::quoted(c.file));
        ASSERT_EQ(stored.rows.size(), 1u);
        EXPECT_EQ(stored.rows[0][0].asText(), c.name);
        EXPECT_EQ(stored.rows[0][1].asText(), c.ext);
        EXPECT_EQ(stored.rows[0][2].asText(), "admin");

        std::string owner;
        // The stream starts out longer than the stored bytes. Loading has to cut it, or the end of
        // the old text would remain behind "second", and must set it back to position 0 for the
        // next reader.
        TStream loaded("a longer stream than what is stored");
        connection_->LoadFromFileBase(owner, c.file, loaded);
        EXPECT_EQ(owner, "admin");
        EXPECT_EQ(loaded.bytes(), "second");
        EXPECT_EQ(loaded.position(), 0u);
    }
    // For a missing file the call neither fails nor writes: owner and stream keep what they held,
    // so a caller has to ask FileBaseExists if it needs to know.
    std::string owner = "unchanged";
    TStream kept("kept");
    connection_->LoadFromFileBase(owner, "missing.rpt", kept);
    EXPECT_EQ(owner, "unchanged");
    EXPECT_EQ(kept.bytes(), "kept");

    // An extension of 100 characters is kept whole; one more would be cut and the bytes lost.
    const std::string longest = "报表." + std::string(98, 'x') + "表";
    TStream bytes("long");
    connection_->SaveToFileBase("admin", longest, bytes);
    connection_->LoadFromFileBase(owner, longest, kept);
    EXPECT_EQ(kept.bytes(), "long");
    // One letter more makes 101 characters, and the save is refused with an error before a row is
    // written.
    const std::string tooLong = "报表." + std::string(99, 'x') + "表";
    EXPECT_NE(failureOf([&] { connection_->SaveToFileBase("admin", tooLong, bytes); }).find("超过100个字符"),
        std::string::npos);
    // One row remains, the one with the longest permitted extension; the refused save left nothing
    // behind.
    EXPECT_EQ(scalar("select count(*) from Sys_FileBase where vFileName = '报表' and vExt like '.x%'").asInteger(), 1);

    // Bytes meant for a row that is not there fail instead of vanishing.
    EXPECT_NE(failureOf([&] {
        connection_->SaveStreamComm("Sys_Filebase", "imgFileData", "vFileName = 'none'", bytes);
    }).find("没有找到要保存数据的记录"),
        std::string::npos);
}

// The key field may be an expression: vFileName+vExt is compared with the full file name. That
// name holds a quote, so the condition itself has to be quoted properly.
TEST_F(BrellinTest, DataRightIsWrittenAndReadWithQuotesDoubled)
{
    TStream bytes("x");
    connection_->SaveToFileBase("sales", "O'Neil.rpt", bytes);
    std::string description = "说明'一";
    EXPECT_FALSE(connection_->SetDataRight("Sys_FileBase", "vFileName+vExt", "O'Neil.rpt", true, ",li,", description));
    // The description is passed by reference and comes back in its quoted form, with the quote
    // doubled. The database holds the single quote, as the read below shows, so a caller should
    // not write the returned text again.
    EXPECT_EQ(description, "说明''一");

    std::string owner, allowed, read;
    bool share = false;
    ASSERT_TRUE(connection_->GetDataRight("Sys_FileBase", "vFileName+vExt", "O'Neil.rpt", owner, share, allowed, read));
    EXPECT_EQ(owner, "sales");
    EXPECT_TRUE(share);
    EXPECT_EQ(allowed, ",li,");
    EXPECT_EQ(read, "说明'一");
    // A key without a row answers false, which sets a missing record apart from one that is not
    // shared.
    EXPECT_FALSE(connection_->GetDataRight("Sys_FileBase", "vFileName+vExt", "none.rpt", owner, share, allowed, read));
}

TEST_F(BrellinTest, IdentityOfInsertedRows)
{
    // Starts at -1, so the comparisons below fail if the call does not write the new key.
    std::int32_t identity = -1;
    EXPECT_EQ(connection_->ExecWithIdentity("insert into Sys_Log(vOperation) values ('打开')", identity), 1);
    EXPECT_EQ(identity, scalar("select max(iNo) from Sys_Log").asInteger());
    EXPECT_GT(identity, 0);
    EXPECT_EQ(connection_->GetLastIdentity(), identity);

    const auto channel = connection_->OpenQuery("select * from Cust_Channel where iCustomerNo = 1");
    std::int32_t key = 0;
    // Inserts the current record as a new row although it was read from channel 1. The key it
    // carries is not kept: the new one comes back in key, and the name is found under it.
    EXPECT_TRUE(connection_->DoPostWithIdentity(channel.get(), "Cust_Channel", "iCustomerNo", key));
    EXPECT_EQ(key, scalar("select max(iCustomerNo) from Cust_Channel").asInteger());
    EXPECT_EQ(
        scalar("select vCustomerName from Cust_Channel where iCustomerNo = " + std::to_string(key)).asText(), "直销");
}

// The second argument is the number of the last message already held, and the reply brings the
// later ones for the logged-in user. Callers pass 0 at first and then the iNo of their last
// record.
TEST_F(BrellinTest, UserMessagesAreAppendedToWhatTheDatasetHolds)
{
    ASSERT_TRUE(login("admin", "admin"));
    // A row inserted directly is not yet known to the server's message store, so the store is
    // refreshed after each insert.
    const auto send = [&](const char* receiver, const char* text) {
        server_.exec(std::string("insert into Msg_Message(vSender, vReceiver, vMessage) values ('sales', '") + receiver
            + "', '" + text + "')");
        server_.core().messages().RefreshUserMsg();
    };
    send("admin", "一");
    send("sales", "不是给我的");
    send("admin", "二");

    // An open dataset without rows takes the reply's fields.
    ClientDataSet inbox;
    inbox.fieldDefs().push_back({"Other", FieldType::Integer});
    inbox.createDataSet();
    EXPECT_TRUE(connection_->GetUserMsg(&inbox, 0));
    ASSERT_EQ(inbox.recordCount(), 2);
    EXPECT_EQ(inbox.findField("Other"), nullptr);
    inbox.last();
    // The number of the second message to admin. Asking from there must fetch the third alone;
    // asking from 0 again would append the first two twice.
    const std::int32_t lastNo = inbox.fieldByName("iNo").asInteger();

    send("admin", "三");
    EXPECT_TRUE(connection_->GetUserMsg(&inbox, lastNo));
    std::vector<std::string> texts;
    for (inbox.first(); !inbox.eof(); inbox.next())
        texts.push_back(inbox.fieldByName("vMessage").asString());
    // The order shows that new messages go behind the old ones and that the message for the other
    // user was left out.
    EXPECT_EQ(texts, (std::vector<std::string> {"一", "二", "三"}));

    EXPECT_TRUE(connection_->DelUserMsg(lastNo));
    EXPECT_EQ(scalar("select count(*) from Msg_Message where iNo = " + std::to_string(lastNo)).asInteger(), 0);
}

// Three kinds of text reach the caller: a fixed one with the function's name for queries, the
// server's own message for refused calls, and the database's message for statements.
TEST_F(BrellinTest, FailuresReachTheCallerWithTheirTexts)
{
    std::string reply = "unchanged";
    const struct {
        const char* what;
        std::function<void()> action;
        const char* text;
    } cases[] = {
        {"failing query", [&] { connection_->OpenQuery("select * from NoSuchTable"); },
            "GetRemoteQuery: 无法返回数据."},
        {"SMS the server does not offer",
            [&] { connection_->SendSMS("客户", "Cust_Customer", ",1,", "", "", "你好", "admin", true, false, reply); },
            "远程函数不存在：SendSMS"},
        {"unknown global dataset", [&] { connection_->GetGlobalData("NoSuchData", ""); },
            "没有名为NoSuchData的全局数据集"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.action), c.text) << c.what;
    // The call that failed must not have touched its output argument.
    EXPECT_EQ(reply, "unchanged");

    // The database's own message, without a prefix.
    const std::string failed = failureOf([&] { connection_->ExecSQL("delete from NoSuchTable"); });
    EXPECT_NE(failed.find("NoSuchTable"), std::string::npos) << failed;
    EXPECT_EQ(failed.find("GetRemoteExec"), std::string::npos) << failed;

    // The kept link goes first, so the next call has to connect anew and finds no server
    // listening.
    dropLink();
    server_.core().stop();
    EXPECT_EQ(failureOf([&] { connection_->GetServerDate(); }), "GetServerDate: 不能成功连接到服务器.");
}

TEST_F(BrellinTest, TheLoginsSessionTravelsWithEveryCallUntilLogout)
{
    // A query that needs a session, kept as a lambda so that the same call can be tried before the
    // logout, after it and after a new login.
    const auto count
        = [&] { return connection_->OpenQuery("select count(*) as n from Sys_Log")->fieldByName("n").asInteger(); };
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(connection_->RemoteLogout());
    EXPECT_EQ(failureOf(count), "未登录或登录已过期，请重新登录");
    EXPECT_NE(connection_->GetServerDate(), 0); // the date needs no session
    ASSERT_TRUE(login("sales", "sales"));
    EXPECT_EQ(count(), 0);
}

TEST_F(BrellinTest, SmallRemoteFunctions)
{
    const double before = text::now();
    const TDateTime date = connection_->GetServerDate();
    EXPECT_GE(date, before - 1e-6);
    // TDateTime counts days, so 1e-6 allows about 0.09 seconds of rounding on either side. Server
    // and test run on the same machine and share its clock.
    EXPECT_LE(date, text::now() + 1e-6);

    server_.addIniFile("Guide.ini", "[Main]\r\nTitle=向导\r\n");
    std::string ini;
    connection_->GetIniText("Guide.ini", ini);
    // rfind from position 0 tests for the beginning, so the reply may carry more behind the stored
    // text.
    EXPECT_EQ(ini.rfind("[Main]\r\nTitle=向导\r\n", 0), 0u) << ini;
    EXPECT_TRUE(connection_->ClearMem());

    std::string dest;
    connection_->AssignString("原文", dest);
    EXPECT_EQ(dest, "原文");
}

// The filter is built from the UserName and Group of the global context and offers a record that
// is shared, owned by the user, open to the user or group, or within the user's departments. The
// caller passes a buffer and its size in len, and gets the full length back in len.
TEST_F(BrellinTest, DataRightFilterIntoTheCallersBuffer)
{
    global_.UserName = "abcdefghijklmnopqrst"; // 20 characters
    global_.Group = "A0B1";
    const std::string expected = " ((bShare=1)  or (vOwner='abcdefghijklmnopqrst')  or "
                                 "charindex(',abcdefghijklmnopqrst,',vAllowedUsers )>0   or "
                                 "dbo.intersectstr(vAllowedGroups,'A0B1' )>0   or "
                                 "dbo.DepControl(vOwner,'abcdefghijklmnopqrst' )>0   )";
    // Filled with a visible character, so the text ends correctly only if the call writes its own
    // terminating zero.
    std::vector<char> buffer(4096, '#');
    std::int32_t len = 4096;
    EXPECT_TRUE(connection_->GetDataRightFilter(buffer.data(), len));
    EXPECT_EQ(len, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(std::string(buffer.data()), expected);

    // A buffer too small is never overrun; the full length tells how much to ask for.
    char small[17];
    std::memset(small, '#', sizeof small);
    // One less than the array. The call may use 16 bytes, 15 for text and one for the terminating
    // zero, and the seventeenth has to keep its '#'.
    len = 16;
    EXPECT_TRUE(connection_->GetDataRightFilter(small, len));
    EXPECT_EQ(len, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(std::string(small), expected.substr(0, 15));
    EXPECT_EQ(small[16], '#');

    global_.Group = "B0"; // kept from the filter, not read again
    char group[512];
    len = sizeof group;
    EXPECT_TRUE(connection_->GetLastGroup(group, len));
    EXPECT_EQ(std::string(group), "A0B1");
    // The group in the context is B0 by now, but the answer has the 4 characters of A0B1, the
    // group used for the last filter.
    EXPECT_EQ(len, 4);

    global_.Name = "张三";
    std::int32_t userNo = 7, userLen = 0, nameLen = 0;
    // Null buffers with length 0 ask for the lengths alone, so a caller can measure first and then
    // allocate. The number 7 is overwritten.
    EXPECT_TRUE(connection_->GetUserInfo(userNo, nullptr, userLen, nullptr, nameLen));
    EXPECT_EQ(userNo, 0);
    EXPECT_EQ(userLen, 20);
    // Two Chinese characters take three bytes each in UTF-8.
    EXPECT_EQ(nameLen, 6); // UTF-8 bytes
}

TEST_F(BrellinTest, BasicDatasetsAreOpenedOnceAndRefilledInPlace)
{
    ASSERT_TRUE(login("admin", "admin"));
    // Pairs each getter with an insert that adds one row to what it shows, so one loop can test
    // the four datasets. The getters are pointers to members of TGlobal.
    const struct {
        const char* what;
        TClientDataSet* (TGlobal::*get)(bool);
        const char* insert;
    } cases[] = {
        {"roles", &TGlobal::GetGroupDataset, "insert into Sys_Group(vGroupID, vGroupName) values ('C0', '测试组')"},
        {"departments", &TGlobal::GetDepartmentDataset, "insert into Dic_Department(vCode) values ('09')"},
        {"users", &TGlobal::GetUserDataset, "insert into Sys_SystemUser(vUserName) values ('li')"},
        {"menu", &TGlobal::GetMenuDataset, "insert into Sys_MenuManage(vCode, bVisible) values ('99', 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet* first = (global_.*c.get)(false);
        const int count = first->recordCount();
        // Puts the cursor at the end, so that bof() further down proves that the getter moved it.
        first->last();
        // The row goes straight into the database, unseen by the client. The count then tells
        // whether a getter queried again: unchanged with false, one more with true.
        server_.exec(c.insert);
        TClientDataSet* again = (global_.*c.get)(false);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->recordCount(), count); // no new query
        EXPECT_TRUE(again->bof()); // moved to the first row
        TClientDataSet* refreshed = (global_.*c.get)(true);
        // The refresh must fill the same object, because forms may still hold the pointer from an
        // earlier call.
        EXPECT_EQ(refreshed, first);
        EXPECT_EQ(refreshed->recordCount(), count + 1);
    }
}

// GetMemini keeps the parsed text per name for as long as the global object lives, so a change on
// the server is not seen until then.
TEST_F(BrellinTest, ConfigurationTextsAreFetchedOncePerName)
{
    server_.addIniFile("Col.ini", "[客户]\r\nWidth=80\r\n");
    text::IniFile* ini = global_.GetMemini("Col.ini");
    EXPECT_EQ(ini->readString("客户", "Width", ""), "80");

    server_.addIniFile("Col.ini", "[客户]\r\nWidth=120\r\n");
    // Clears the server's side and fetches the text directly, so that the old width below can come
    // only from the copy kept in the client.
    ASSERT_TRUE(connection_->ClearMem());
    std::string fresh;
    connection_->GetIniText("Col.ini", fresh);
    ASSERT_NE(fresh.find("120"), std::string::npos); // the server would answer the new text
    EXPECT_EQ(global_.GetMemini("Col.ini"), ini);
    EXPECT_EQ(ini->readString("客户", "Width", ""), "80");
}

TEST_F(BrellinTest, SharingDialogsOpenThroughTheConnection)
{
    // An empty key list selects no record, so the calls return at once and open no dialog. An
    // opened one would wait for a user.
    EXPECT_EQ(connection_->ShowAssignDataTo("Cust_Customer", "iCustomerNo", ""), 0);
    EXPECT_EQ(connection_->ShowChangeShareState("Cust_Customer", "iCustomerNo", ""), 0);
    EXPECT_FALSE(connection_->ShowTransDataTo("Cust_Customer", "iCustomerNo", ""));

    // Customer 3 is shared: the dialog shows it, the user unshares it.
    bool sawShared = false;
    QTimer poll;
    // ShowChangeShareState does not return until its dialog closes, so the user's part is played
    // by a timer that fires inside the dialog's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Until the dialog is up there is no modal widget, or another one; the timer then simply
        // tries again 5 ms later.
        if (!dialog || dialog->windowTitle() != "数据共享")
            return;
        // Stopped before the click, so no further tick can act on a dialog that is closing.
        poll.stop();
        // The state has to be read now, since the dialog and its buttons are deleted when the call
        // returns.
        sawShared = dialog->findChild<QRadioButton*>("RadioButtonShare")->isChecked();
        dialog->findChild<QRadioButton*>("RadioButtonNoShare")->setChecked(true);
        dialog->findChild<QPushButton*>("ButtonOK")->click();
    });
    poll.start(5);
    EXPECT_EQ(connection_->ShowChangeShareState("Cust_Customer", "iCustomerNo", "3"), 1);
    EXPECT_TRUE(sawShared);
    // Reads the table itself: the dialog's update has been carried out by the time the call
    // returns.
    EXPECT_EQ(scalar("select bShare from Cust_Customer where iCustomerNo = 3").asInteger(), 0);
}

// The registry's log rows reach the database through the provider's connection, quotes and all.
TEST_F(BrellinTest, OperationLogRowsAreWrittenThroughTheConnection)
{
    ASSERT_TRUE(login("admin", "admin"));
    TCRMFunctions::SetHostContext(GlobalHostContext());
    TRegistrySettings logging;
    logging.Log = true;
    TCRMFunctions registry(logging);
    // Whatever connection name is asked for, the registry gets the fixture's connection. The
    // lambda captures this and is kept outside the fixture, so it has to be cleared before the
    // test ends.
    TCRMFunctions::SetGetConnectionProc([this](const char*) { return InterfacePtr<IConnection>(connection_); });

    QWidget form;
    form.setWindowTitle(QString::fromStdString("O'Brien的客户"));
    form.show();
    IServicesInterface* services = &registry;
    // Closing a form through the registry writes the first log row, with the window title as its
    // name. The title holds a quote that must be stored unchanged.
    EXPECT_TRUE(services->CloseForm(&form));
    // Writes the second row without the registry, passing the connection and the texts itself. The
    // quotes in the name and the link must arrive as single ones.
    TLogManage::AddMessage(connection_, "报表'中心", "打开", "admin", "报表管理.报表中心", "app://Report?Name='月报'");
    // Both settings are shared by the class and would outlive this test, so they are emptied while
    // the connection and context they lead to still exist.
    TCRMFunctions::SetGetConnectionProc({});
    TCRMFunctions::SetHostContext({});

    const auto log
        = rows("select vWindowsName, vOperation, vLogUserName, vFunctionName, vApplink from Sys_Log order by iNo");
    ASSERT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.rows[0][0].asText(), "O'Brien的客户");
    EXPECT_EQ(log.rows[0][1].asText(), "关闭");
    EXPECT_EQ(log.rows[0][2].asText(), "admin");
    EXPECT_EQ(log.rows[1][0].asText(), "报表'中心");
    EXPECT_EQ(log.rows[1][3].asText(), "报表管理.报表中心");
    EXPECT_EQ(log.rows[1][4].asText(), "app://Report?Name='月报'");
}
