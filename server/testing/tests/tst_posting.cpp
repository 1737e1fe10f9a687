// Posting, deletion and login over real HTTP on loopback against a real database file.

#include "database/databasefile.h"
#include "database/procedures.h"
#include "server/testing/testserver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tarvix;
using remote::DataSet;
using remote::FieldType;
using remote::Kind;
using remote::Record;
using remote::Value;
using server::test::TestServer;

namespace {

// Gives each test a running server and helpers on two paths: answer, fetch and post go over HTTP
// as a client does, while rows, scalar and dump ask the server's data module directly, to see what
// was stored. The tests count on seeded data: four customers, so the first new key is 5, and two
// contacts, so the first new one is 3.
class PostingTest : public testing::Test {
protected:
    PostingTest()
        : procedures_(database::systemProcedures({}))
        , server_(&procedures_)
    { }

    void SetUp() override
    {
        // The watch list for customers: changes of name and phone are audited, the address is
        // listed with bRecordEdit 0 and is not.
        server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                     "('客户', 'Cust_Customer', 'vCustomerName', 1), ('客户', 'Cust_Customer', 'vTel', 1), "
                     "('客户', 'Cust_Customer', 'vAddress', 0)");
    }

    // A refusal by the server still counts as Answered and comes back as an error value, so
    // callers check isError themselves.
    Value answer(const std::string& function, const Record& params)
    {
        const remote::Reply reply = server_.call(function, params);
        EXPECT_EQ(reply.outcome, remote::Outcome::Answered) << reply.detail;
        return reply.value;
    }
    // The rows as the client reads them, typed.
    DataSet fetch(const std::string& sql)
    {
        const Value v = answer("GetRemoteQuery", {{"Qry", sql}});
        EXPECT_EQ(v.kind(), Kind::DataSet) << sql;
        return v.kind() == Kind::DataSet ? v.asDataSet() : DataSet();
    }
    db::ResultSet rows(const std::string& sql) { return *server_.dm().Query(sql); }
    // at throws when there is no row, which fails the test instead of reading past the end.
    db::Value scalar(const std::string& sql) { return rows(sql).rows.at(0).at(0); }
    // Every row of the tables, for "nothing changed" checks.
    std::string dump(std::initializer_list<const char*> tables)
    {
        // One line per row, cells closed by a bar. Sorting by the first column keeps two dumps
        // comparable, and NULL gets its own mark so that a change between NULL and empty text
        // shows.
        std::string out;
        for (const char* t : tables) {
            const db::ResultSet all = rows(std::string("select * from ") + t + " order by 1");
            for (const auto& row : all.rows) {
                for (const auto& v : row)
                    out += (v.isNull() ? std::string("<null>") : v.asText()) + "|";
                out += "\n";
            }
        }
        return out;
    }
    Value post(const DataSet& data, bool multi = false, const std::string& table = "Cust_Customer",
        const std::string& key = "iCustomerNo")
    {
        return answer("DoPost",
            {{"Dataset", data}, {"TableName", table}, {"KeyField", key}, {"Multi", multi}, {"Editor", "sales"}});
    }
    // The field must exist: fieldIndex is negative for an unknown one and the cast would turn that
    // into a huge index.
    static void set(DataSet& data, std::size_t row, std::string_view field, Value v)
    {
        data.cell(row, static_cast<std::size_t>(data.fieldIndex(field))) = std::move(v);
    }
    // The default phone differs from the seeded ones, so posting this over a seeded customer
    // changes two watched fields, name and phone. The edit date is day 40000 at noon.
    static DataSet customer(Value key, const std::string& name, const std::string& tel = "010-1")
    {
        DataSet data({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
            {"vTel", FieldType::String, 50}, {"dEditDate", FieldType::DateTime}});
        data.appendRow({std::move(key), name, tel, remote::DateTime::fromDays(40000.5)});
        return data;
    }

    // Must stand before server_, which is given a pointer to it: members are built in this order
    // and destroyed in reverse.
    db::ProcedureRegistry procedures_;
    TestServer server_;
};

// ---- DoPost --------------------------------------------------------------------------------

TEST_F(PostingTest, UnchangedRowWritesNoAuditOnlyTheEditDate)
{
    server_.exec("update Cust_Customer set dEditDate = '2026-01-01 00:00:00' where iCustomerNo = 1");
    // Fetched over HTTP and posted back untouched, so each value makes the round trip through the
    // client's types before it is compared.
    const DataSet before = fetch("select * from Cust_Customer where iCustomerNo = 1");
    ASSERT_EQ(before.rowCount(), 1u);
    EXPECT_EQ(post(before), Value(true));
    EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger(), 0);
    DataSet after = fetch("select * from Cust_Customer where iCustomerNo = 1");
    // The edit date may differ after the post, so it is checked for a value and then blanked in
    // both sets; the rest must match cell by cell.
    EXPECT_FALSE(after.cell(0, after.fieldIndex("dEditDate")).isNull());
    set(after, 0, "dEditDate", Value());
    DataSet expected = before;
    set(expected, 0, "dEditDate", Value());
    EXPECT_EQ(after, expected);
}

// The cases run in order on customer 2, each starting from what the ones before left behind. The
// same text again writes no audit because O'Brien was stored by the first case; moved to the front
// it would write one.
TEST_F(PostingTest, ChangedFieldsTable)
{
    server_.exec("update Cust_Customer set vCustomerName = 'O''Neil', vTel = NULL where iCustomerNo = 2");
    struct Case {
        const char* what;
        const char* field;
        Value sent;
        int audits; // rows added to Sys_RecordEdit
        // An audit shows NULL as empty text, so the step from NULL to an empty phone writes a row
        // with both texts empty.
        const char* oldText; // of the last audit row
        const char* newText;
        const char* stored; // read back
    } cases[] = {
        {"watched text with a quote", "vCustomerName", Value("O'Brien"), 1, "O'Neil", "O'Brien", "O'Brien"},
        {"same text again", "vCustomerName", Value("O'Brien"), 0, "", "", "O'Brien"},
        {"letter case is a change", "vCustomerName", Value("o'brien"), 1, "O'Brien", "o'brien", "o'brien"},
        {"watched NULL to text", "vTel", Value("021-2"), 1, "", "021-2", "021-2"},
        {"watched text to NULL", "vTel", Value(), 1, "021-2", "", "<null>"},
        {"NULL stays NULL", "vTel", Value(), 0, "", "", "<null>"},
        {"empty text is no NULL", "vTel", Value(""), 1, "", "", ""},
        {"unwatched field", "vAddress", Value("上海'路"), 0, "", "", "上海'路"},
        {"number into a text column", "vMemo", Value(15), 0, "", "", "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Just the key and the field under test are sent, so no other watched field can add an
        // audit row.
        DataSet data({{"iCustomerNo", FieldType::AutoInc}, {c.field, FieldType::String, 50}});
        data.appendRow({2, c.sent});
        // The audit table grows from case to case, so the difference is what counts.
        const auto before = scalar("select count(*) from Sys_RecordEdit").asInteger();
        EXPECT_EQ(post(data), Value(true));
        EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger() - before, c.audits);
        if (c.audits) {
            const auto audit = rows("select vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, "
                                    "vEditor from Sys_RecordEdit order by iNo desc");
            const auto& a = audit.rows.front();
            EXPECT_EQ(a[0].asText(), "客户");
            EXPECT_EQ(a[1].asText(), "Cust_Customer");
            EXPECT_EQ(a[2].asText(), c.field);
            EXPECT_EQ(a[3].asInteger(), 2);
            EXPECT_EQ(a[4].asText(), c.oldText);
            EXPECT_EQ(a[5].asText(), c.newText);
            EXPECT_EQ(a[6].asText(), "sales");
        }
        const db::Value stored = scalar(std::string("select ") + c.field + " from Cust_Customer where iCustomerNo = 2");
        EXPECT_EQ(stored.isNull() ? std::string("<null>") : stored.asText(), c.stored);
    }
}

TEST_F(PostingTest, AFieldWatchedByTwoReceiptTypesGetsOneAuditRow)
{
    // Two watch entries now name the same column, which must not double its audit row.
    server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                 "('潜在客户', 'Cust_Customer', 'vCustomerName', 1)");
    EXPECT_EQ(post(customer(1, "改名一次")), Value(true));
    const auto audit = rows("select vReceiptType, vCheckField from Sys_RecordEdit order by iNo");
    ASSERT_EQ(audit.rows.size(), 2u); // the name and the phone, once each
    // The entry made first in the watch list gives its receipt type; the one added here does not
    // show.
    EXPECT_EQ(audit.rows[0][0].asText(), "客户");
    EXPECT_EQ(audit.rows[0][1].asText(), "vCustomerName");
    EXPECT_EQ(audit.rows[1][1].asText(), "vTel");
}

// Values are compared as the column holds them, not as they were sent: 1200 as integer, currency
// or text equals the stored amount and writes no audit. The cases share one row and depend on
// their order.
TEST_F(PostingTest, TypedValuesCompareAfterNormalising)
{
    {
        // The test table is made on a connection of its own, closed with the block before the
        // server is asked to post.
        auto connection = database::openDatabase(database::databaseSettings(server_.folder()));
        connection->execute("CREATE TABLE Test_Amount (iNo INTEGER PRIMARY KEY AUTOINCREMENT, nCredit REAL, "
                            "dRemindDate DATETIME, bShare FLAG NOT NULL DEFAULT 0 CHECK (bShare IN (0, 1)))");
    }
    server_.exec("insert into Test_Amount (nCredit, dRemindDate, bShare) values (1200, '2026-05-01 08:00:00', 1)");
    server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                 "('金额', 'Test_Amount', 'nCredit', 1), ('金额', 'Test_Amount', 'dRemindDate', 1), "
                 "('金额', 'Test_Amount', 'bShare', 1)");
    // Currency counts ten-thousandths: 12000000 is 1200 and equals the stored amount, 12000001 is
    // 1200.0001 and is a change. Day zero comes after the empty date text, when the column is
    // already NULL; taken as no date, it changes nothing.
    struct Case {
        const char* what;
        const char* field;
        FieldType type;
        Value sent;
        int audits;
    } cases[] = {
        {"integer for a float", "nCredit", FieldType::Float, Value(1200), 0},
        {"currency for a float", "nCredit", FieldType::Currency, Value(remote::Currency {12000000}), 0},
        {"text of the number", "nCredit", FieldType::String, Value("1200"), 0},
        {"other amount", "nCredit", FieldType::Currency, Value(remote::Currency {12000001}), 1},
        {"same date-time", "dRemindDate", FieldType::DateTime,
            Value(remote::DateTime::fromDays(text::encodeDateTime({2026, 5, 1, 8, 0, 0, 0}))), 0},
        {"one millisecond later", "dRemindDate", FieldType::DateTime,
            Value(remote::DateTime::fromDays(text::encodeDateTime({2026, 5, 1, 8, 0, 0, 1}))), 1},
        {"empty date text is NULL", "dRemindDate", FieldType::DateTime, Value(""), 1},
        {"day zero is no date either", "dRemindDate", FieldType::DateTime, Value(remote::DateTime {0}), 0},
        {"flag as Boolean", "bShare", FieldType::Boolean, Value(true), 0},
        {"flag as integer", "bShare", FieldType::Integer, Value(1), 0},
        {"flag off", "bShare", FieldType::Boolean, Value(false), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSet data({{"iNo", FieldType::AutoInc}, {c.field, c.type, 20}});
        data.appendRow({1, c.sent});
        const auto before = scalar("select count(*) from Sys_RecordEdit").asInteger();
        EXPECT_EQ(post(data, false, "Test_Amount", "iNo"), Value(true));
        EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger() - before, c.audits);
    }
    // The state the cases left: no date, flag off and the one changed amount, 12000001 / 10000.
    EXPECT_TRUE(scalar("select dRemindDate from Test_Amount where iNo = 1").isNull());
    EXPECT_EQ(scalar("select bShare from Test_Amount where iNo = 1").asInteger(), 0);
    EXPECT_EQ(scalar("select nCredit from Test_Amount where iNo = 1").asFloat(), 1200.0001);
}

TEST_F(PostingTest, BlobIsAlwaysReplacedWithoutAudit)
{
    server_.exec("insert into Sys_FileBase (vFileName, vExt, imgFileData) values ('a', '.txt', NULL)");
    // The blob is put on the watch list, so the zero audit count at the end shows that blobs are
    // left out of auditing, not that nobody watched.
    server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                 "('文件', 'Sys_FileBase', 'imgFileData', 1)");
    // The zero byte in the middle must not cut the value short, the repeat must be accepted like
    // the first, and the single byte must replace all three.
    for (const remote::Bytes& bytes : {remote::Bytes {1, 0, 2}, remote::Bytes {1, 0, 2}, remote::Bytes {9}}) {
        DataSet data({{"iNo", FieldType::AutoInc}, {"imgFileData", FieldType::Blob}});
        data.appendRow({1, bytes});
        EXPECT_EQ(post(data, false, "Sys_FileBase", "iNo"), Value(true));
        EXPECT_EQ(scalar("select imgFileData from Sys_FileBase where iNo = 1").asBlob(), bytes);
    }
    EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger(), 0);
}

TEST_F(PostingTest, EmptyOrMissingKeyInserts)
{
    // Three ways to name no existing row: NULL, empty text and a number that is not in the table.
    for (const Value& key : {Value(), Value(""), Value(9999)}) {
        SCOPED_TRACE(key.kind() == Kind::Null ? "null" : key.kind() == Kind::Text ? "empty" : "missing");
        const auto count = scalar("select count(*) from Cust_Customer").asInteger();
        EXPECT_EQ(post(customer(key, "新客户")), Value(true));
        EXPECT_EQ(scalar("select count(*) from Cust_Customer").asInteger(), count + 1);
        const auto row
            = rows("select iCustomerNo, vCustomerName, dCreateDate from Cust_Customer order by iCustomerNo desc");
        // The key that was not found is not taken over; the row gets a new one.
        EXPECT_NE(row.rows[0][0].asInteger(), 9999);
        EXPECT_EQ(row.rows[0][1].asText(), "新客户");
        // The posted set has no dCreateDate, so the value was filled in during the insert.
        EXPECT_FALSE(row.rows[0][2].isNull());
    }
    // Inserts write no audit even though name and phone are watched.
    EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger(), 0);
}

TEST_F(PostingTest, MultiPostsEveryRowAndAnEmptyDatasetAnswersFalse)
{
    DataSet data = customer(1, "甲");
    data.appendRow({2, "乙", "010-2", Value()});
    data.appendRow({3, "丙", "010-3", Value()});
    EXPECT_EQ(post(data, true), Value(true));
    const auto names = rows("select vCustomerName from Cust_Customer where iCustomerNo <= 3 order by iCustomerNo");
    EXPECT_EQ(names.rows[0][0].asText(), "甲");
    EXPECT_EQ(names.rows[1][0].asText(), "乙");
    EXPECT_EQ(names.rows[2][0].asText(), "丙");
    // Three rows with two watched fields changed in each.
    EXPECT_EQ(scalar("select count(*) from Sys_RecordEdit").asInteger(), 6);

    // Columns but no rows: answered with false, not with an error.
    DataSet none({{"iCustomerNo", FieldType::AutoInc}});
    EXPECT_EQ(post(none, true), Value(false));
    EXPECT_EQ(post(none, false), Value(false));
    // Three posts by one Editor leave a single entry, and none of the calls here is a login.
    const auto users = server_.dm().onlineUsers().entries();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].userName, "sales");
}

// Sends posts that must be refused, both as single and as multi posts, and compares the tables
// with their state before the first. Some fail on the names or the key, the last in the database
// itself.
TEST_F(PostingTest, RefusedPostsLeaveNothingBehind)
{
    const std::string before = dump({"Cust_Customer", "Sys_RecordEdit"});
    // The watched name changes (an audit row is due) and bShare breaks its check.
    DataSet auditThenFail({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
        {"bShare", FieldType::Integer}});
    auditThenFail.appendRow({1, "改名", 7});
    DataSet withoutKey({{"vCustomerName", FieldType::String, 200}, {"vTel", FieldType::String, 50}});
    withoutKey.appendRow({"北京华天科技有限公司", "010-9"});
    withoutKey.appendRow({"上海东方贸易有限公司", "021-9"});
    struct Case {
        const char* what;
        DataSet data;
        std::string table, key;
        const char* message;
    } cases[] = {
        {"key that is no integer", customer("1 or 1=1", "x"), "Cust_Customer", "iCustomerNo", "不是整数"},
        {"table name with SQL", customer(1, "x"), "Cust_Customer; delete from Sys_Log", "iCustomerNo", "表名不合法"},
        {"unknown key field", customer(1, "x"), "Cust_Customer", "iNo", "没有字段 iNo"},
        {"unknown table", customer(1, "x"), "NoSuchTable", "iCustomerNo", "NoSuchTable"},
        {"dataset without its key field", withoutKey, "Cust_Customer", "iCustomerNo", "关键字段 iCustomerNo"},
        {"watched change, then a failing update", auditThenFail, "Cust_Customer", "iCustomerNo", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool multi : {false, true}) {
            const Value reply = post(c.data, multi, c.table, c.key);
            ASSERT_TRUE(reply.isError());
            EXPECT_NE(reply.errorMessage().find(c.message), std::string::npos) << reply.errorMessage();
        }
    }
    // One comparison after twelve posts, six cases in two modes: a trace of one of them would show
    // here.
    EXPECT_EQ(dump({"Cust_Customer", "Sys_RecordEdit"}), before);
}

// The rows of one call are one unit: a failing third row takes the first two back, audits included.
TEST_F(PostingTest, AMultiRowPostFailingAtItsThirdRowWritesNothing)
{
    const std::string before = dump({"Cust_Customer", "Sys_RecordEdit"});
    DataSet data({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
        {"bShare", FieldType::Integer}});
    // An audited update and then an insert come before the failure, so both kinds of write have to
    // be undone.
    data.appendRow({1, "改名一", 0});
    data.appendRow({Value(), "新客户", 0});
    data.appendRow({2, "改名二", 7}); // bShare breaks its check
    const Value reply = post(data, true);
    ASSERT_TRUE(reply.isError());
    EXPECT_EQ(dump({"Cust_Customer", "Sys_RecordEdit"}), before);
}

TEST_F(PostingTest, FunctionSettingsViewWritesTheTable)
{
    server_.exec("insert into Sys_Functions (vFunctionName, vAlias) values ('客户.客户资料', '客户')");
    const auto key = scalar("select iNo from Sys_Functions where vFunctionName = '客户.客户资料'").asInteger();
    DataSet data(
        {{"iNo", FieldType::AutoInc}, {"vFunctionName", FieldType::String, 100}, {"vAlias", FieldType::String, 200}});
    data.appendRow({key, "客户.客户资料", "客户资料"});
    // The post names the view, but the check below reads the table, so the change has to get
    // through to it.
    EXPECT_EQ(post(data, false, "View_Sys_Functions", "iNo"), Value(true));
    EXPECT_EQ(scalar("select vAlias from Sys_Functions where iNo = " + std::to_string(key)).asText(), "客户资料");
}

TEST_F(PostingTest, PostWithIdentityAnswersTheNewKey)
{
    DataSet data({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
        {"dCreateDate", FieldType::DateTime}, {"dEditDate", FieldType::DateTime}});
    // An old date sent for both columns tells them apart afterwards: the creation date is
    // replaced, the edit date is stored as sent.
    const auto old = remote::DateTime::fromDays(text::encodeDateTime({2001, 2, 3, 4, 5, 6, 0}));
    // Customer 77 does not exist, and the sent key is not used: the answer is 5, the next after
    // the four seeded customers.
    data.appendRow({77, "新公司", old, old});
    const Value key = answer(
        "DoPostWithIdentity", {{"Dataset", data}, {"TableName", "Cust_Customer"}, {"KeyField", "iCustomerNo"}});
    ASSERT_EQ(key.kind(), Kind::Integer);
    EXPECT_EQ(key.asInteger(), 5);
    const auto row = rows("select vCustomerName, dCreateDate, dEditDate from Cust_Customer where iCustomerNo = 5");
    EXPECT_EQ(row.rows[0][0].asText(), "新公司");
    EXPECT_NE(row.rows[0][1].asText(), "2001-02-03 04:05:06");
    EXPECT_EQ(row.rows[0][2].asText(), "2001-02-03 04:05:06");
    // Without a row there is no key to answer, so this is an error where DoPost answers false.
    EXPECT_TRUE(answer("DoPostWithIdentity",
        {{"Dataset", DataSet({{"iCustomerNo", FieldType::AutoInc}})}, {"TableName", "Cust_Customer"},
            {"KeyField", "iCustomerNo"}})
                    .isError());
}

// ---- DoPostMasterDetail --------------------------------------------------------------------

class MasterDetailTest : public PostingTest {
protected:
    // Replaces the seeded phone lines by four with known keys: 11 to 13 belong to contact 1 and 14
    // to contact 2, so the next line appended gets 15. The contact's name is watched as well.
    void SetUp() override
    {
        PostingTest::SetUp();
        server_.exec("insert into Sys_CheckInput (vReceiptType, vTableName, vCheckField, bRecordEdit) values "
                     "('联系人', 'Cust_Contacts', 'vContact', 1)");
        server_.exec("delete from Cust_PhoneBook");
        server_.exec("insert into Cust_PhoneBook (iNo, iContactNo, iRowNo, vPhoneNumber) values "
                     "(11, 1, 1, '111'), (12, 1, 2, '112'), (13, 1, 3, '113'), (14, 2, 1, '214')");
    }
    static DataSet contact(Value key, const std::string& name)
    {
        DataSet data({{"iContactNo", FieldType::AutoInc}, {"vContact", FieldType::String, 50}});
        data.appendRow({std::move(key), name});
        return data;
    }
    // The link iContactNo is left NULL for the server to fill with the master's key.
    static DataSet lines(std::initializer_list<std::pair<Value, Value>> keyAndNumber)
    {
        DataSet data({{"iNo", FieldType::AutoInc}, {"iContactNo", FieldType::Integer},
            {"vPhoneNumber", FieldType::String, 50}, {"bDeleted", FieldType::Integer}});
        for (const auto& [key, number] : keyAndNumber)
            data.appendRow({key, Value(), number, 0});
        return data;
    }
    // LocateNo is the key of the master to update; with 0 the master is inserted.
    Value postMasterDetail(const DataSet& master, const DataSet& detail, int locateNo)
    {
        return answer("DoPostMasterDetail",
            {{"DatasetMaster", master}, {"DatasetDetail", detail}, {"TableMaster", "Cust_Contacts"},
                {"TableDetail", "Cust_PhoneBook"}, {"KeyFieldMaster", "iContactNo"}, {"KeyFieldDetail", "iNo"},
                {"LinkField", "iContactNo"}, {"LocateNo", locateNo}, {"Editor", "sales"}});
    }
    // Lines as key:number in key order, so one comparison shows which rows were kept, changed or
    // added.
    std::vector<std::string> phoneBook(int contact)
    {
        std::vector<std::string> out;
        const db::ResultSet all = rows("select iNo, vPhoneNumber from Cust_PhoneBook where iContactNo = "
            + std::to_string(contact) + " order by iNo");
        for (const auto& r : all.rows)
            out.push_back(r[0].asText() + ":" + r[1].asText());
        return out;
    }
};

TEST_F(MasterDetailTest, UnsentLinesGoSentLinesAreUpdatedNewLinesLinked)
{
    const Value key = postMasterDetail(contact(1, "王明明"), lines({{12, "112-改"}, {Value(), "新号码"}}), 1);
    ASSERT_EQ(key.kind(), Kind::Integer);
    EXPECT_EQ(key.asInteger(), 1);
    EXPECT_EQ(phoneBook(1), (std::vector<std::string> {"12:112-改", "15:新号码"}));
    EXPECT_EQ(phoneBook(2), (std::vector<std::string> {"14:214"}));
    EXPECT_EQ(scalar("select vContact from Cust_Contacts where iContactNo = 1").asText(), "王明明");
    // The + joins the texts here, which SQLite itself writes as ||, so the statement counts on the
    // server's Query to accept it.
    EXPECT_EQ(scalar("select vValue + '>' + vValueEdit from Sys_RecordEdit").asText(), "王明>王明明");
}

TEST_F(MasterDetailTest, ALineOfAnotherMasterIsAppendedNotTaken)
{
    EXPECT_EQ(postMasterDetail(contact(1, "王明"), lines({{14, "抢来的"}}), 1), Value(1));
    EXPECT_EQ(phoneBook(2), (std::vector<std::string> {"14:214"}));
    EXPECT_EQ(phoneBook(1), (std::vector<std::string> {"15:抢来的"}));
}

TEST_F(MasterDetailTest, NewMasterGetsItsKeyAndItsLines)
{
    // A detail key of NULL and one of 0 both mean a new line. Both get the new master's key 3 as
    // link.
    const Value key = postMasterDetail(contact(Value(), "赵新"), lines({{Value(), "1"}, {0, "2"}}), 0);
    ASSERT_EQ(key.kind(), Kind::Integer);
    EXPECT_EQ(key.asInteger(), 3);
    EXPECT_EQ(phoneBook(3), (std::vector<std::string> {"15:1", "16:2"}));
    EXPECT_EQ(scalar("select vContact from Cust_Contacts where iContactNo = 3").asText(), "赵新");
}

TEST_F(MasterDetailTest, AFailureInTheMiddleLeavesTheDatabaseAsBefore)
{
    const std::string before = dump({"Cust_Contacts", "Cust_PhoneBook", "Sys_RecordEdit"});
    // The second line breaks bDeleted's check after the master, the deletions and the first line.
    DataSet bad = lines({{12, "改"}, {Value(), "坏"}});
    // Row 1, column 3 is bDeleted of the second line.
    bad.cell(1, 3) = 5;
    DataSet withoutKey({{"vPhoneNumber", FieldType::String, 50}});
    withoutKey.appendRow({"112"});
    // The broken details are tried against an existing master and a new one; 12a is a key that is
    // no integer.
    const std::pair<DataSet, int> cases[]
        = {{bad, 1}, {bad, 0}, {lines({{"12a", "x"}}), 1}, {withoutKey, 1}, {withoutKey, 0}};
    for (const auto& [detail, locateNo] : cases) {
        const Value reply = postMasterDetail(contact(1, "不应保存"), detail, locateNo);
        EXPECT_TRUE(reply.isError());
        EXPECT_EQ(dump({"Cust_Contacts", "Cust_PhoneBook", "Sys_RecordEdit"}), before);
    }
}

// ---- DoDeleteEx ----------------------------------------------------------------------------

TEST_F(MasterDetailTest, DeleteWithDetailsKeepsSnapshotsOfBoth)
{
    const Value reply = answer("DoDeleteEx",
        {{"UserName", "admin"}, {"TableMaster", "Cust_Contacts"}, {"TableDetail", "Cust_PhoneBook"},
            {"KeyField", "iContactNo"}, {"LinkField", "iContactNo"}, {"KeyValue", 1}});
    EXPECT_EQ(reply, Value(true));
    EXPECT_EQ(scalar("select count(*) from Cust_Contacts where iContactNo = 1").asInteger(), 0);
    EXPECT_TRUE(phoneBook(1).empty());
    EXPECT_EQ(phoneBook(2).size(), 1u);

    const auto snap = rows("select vTableName, iKeyvalue, vValue, vUserName, dDeleteDate, vTableDetail, vValueDetail "
                           "from Sys_RecordDelete");
    ASSERT_EQ(snap.rows.size(), 1u);
    const auto& s = snap.rows[0];
    EXPECT_EQ(s[0].asText(), "Cust_Contacts");
    EXPECT_EQ(s[1].asInteger(), 1);
    EXPECT_EQ(s[3].asText(), "admin");
    EXPECT_FALSE(s[4].isNull());
    EXPECT_EQ(s[5].asText(), "Cust_PhoneBook");
    // ordered_json keeps the order of the text; the default type would sort the keys and hide a
    // wrong field order.
    const auto master = nlohmann::ordered_json::parse(s[2].asText());
    ASSERT_EQ(master["/dsrows"].size(), 1u);
    EXPECT_EQ(master["/dsfields"][0]["name"], "iContactNo");
    EXPECT_EQ(master["/dsrows"][0]["vContact"], "王明");
    EXPECT_EQ(master["/dsrows"][0].begin().key(), "iContactNo"); // field order kept
    const auto detail = nlohmann::ordered_json::parse(s[6].asText());
    ASSERT_EQ(detail["/dsrows"].size(), 3u);
    EXPECT_EQ(detail["/dsrows"][2]["vPhoneNumber"], "113");
}

TEST_F(PostingTest, DeleteWithoutDetailTable)
{
    EXPECT_EQ(answer("DoDeleteEx",
                  {{"UserName", "admin"}, {"TableMaster", "Cust_Customer"}, {"TableDetail", ""},
                      {"KeyField", "iCustomerNo"}, {"LinkField", ""}, {"KeyValue", 3}}),
        Value(true));
    EXPECT_EQ(scalar("select count(*) from Cust_Customer").asInteger(), 3);
    const auto snap = rows("select vTableDetail, vValueDetail, vValue from Sys_RecordDelete");
    ASSERT_EQ(snap.rows.size(), 1u);
    // With no detail table both detail columns are NULL, not empty text.
    EXPECT_TRUE(snap.rows[0][0].isNull());
    EXPECT_TRUE(snap.rows[0][1].isNull());
    EXPECT_EQ(nlohmann::json::parse(snap.rows[0][2].asText())["/dsrows"][0]["vCustomerName"], "广州南方制造厂");
}

TEST_F(PostingTest, AFailingDeleteLeavesNoSnapshot)
{
    {
        auto connection = database::openDatabase(database::databaseSettings(server_.folder()));
        // The trigger makes the database itself refuse the deletion, a failure that arises while
        // the server's work is under way and not from its argument checks.
        connection->execute("CREATE TRIGGER keep_customers BEFORE DELETE ON Cust_Customer "
                            "BEGIN SELECT RAISE(ABORT, '客户不允许删除'); END");
    }
    const std::string before = dump({"Cust_Customer", "Sys_RecordDelete"});
    // The first call meets the trigger; the second carries a statement in its link field.
    const Record calls[] = {
        {{"UserName", "admin"}, {"TableMaster", "Cust_Customer"}, {"TableDetail", ""}, {"KeyField", "iCustomerNo"},
            {"LinkField", ""}, {"KeyValue", 3}},
        {{"UserName", "admin"}, {"TableMaster", "Cust_Contacts"}, {"TableDetail", "Cust_PhoneBook"},
            {"KeyField", "iContactNo"}, {"LinkField", "iContactNo; delete from Cust_Customer"}, {"KeyValue", 1}},
    };
    for (const auto& call : calls) {
        const Value reply = answer("DoDeleteEx", call);
        ASSERT_TRUE(reply.isError());
    }
    // A third attempt, to see that the trigger's own text reaches the client; it is refused too,
    // so the comparison below still holds.
    EXPECT_NE(answer("DoDeleteEx", calls[0]).errorMessage().find("客户不允许删除"), std::string::npos);
    EXPECT_EQ(dump({"Cust_Customer", "Sys_RecordDelete"}), before);
    EXPECT_EQ(scalar("select count(*) from Cust_Contacts").asInteger(), 2);
}

// ---- RemoteLogin ---------------------------------------------------------------------------

TEST_F(PostingTest, LoginTable)
{
    // Against its name, bIsUse = 1 marks the account as frozen, as the manager case below shows.
    server_.exec("update Sys_SystemUser set bIsUse = 1 where vUserName = 'manager'");
    // Passwords with an apostrophe and with double quotes; the statement doubles the apostrophe
    // for SQL.
    server_.exec("insert into Sys_SystemUser (vUserName, vName, vPassword) values "
                 "('quote', '单引号', 'it''s'), ('dquote', '双引号', 'say \"hi\"')");
    server_.exec("insert into Sys_SystemUser (vUserName, vName, vPassword) values ('remote', '远程', 'r')");
    // Limits the computers in the table to the named users; remote is left out and so is refused
    // in spite of a right password.
    server_.exec("update Sys_Computer set bAllUsers = 0, vUserName = 'admin,sales,manager,quote,dquote'");
    // The user name is matched without regard to case, the password with it: Sales gets in, Admin
    // as password does not.
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
        const char* message;
    } cases[] = {
        {"admin", "admin", true, ""},
        {"Sales", "sales", true, ""},
        {"admin", "Admin", false, "密码错误！"},
        {"nobody", "x", false, "用户 nobody 不存在！"},
        {"manager", "manager", false, "用户 manager 已被冻结，不允许登录！"},
        {"remote", "r", false, "用户 remote 不允许在计算机 PC-01 上登录！"},
        {"quote", "it's", true, ""},
        {"dquote", "say \"hi\"", true, ""},
        {"dquote", "say hi", false, "密码错误！"},
        {"admin' --", "x", false, "不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const Value reply = answer("RemoteLogin",
            {{"ServerAddr", "127.0.0.1"}, {"UserName", c.user}, {"Password", c.password}, {"ComputerName", "PC-01"},
                {"MacAddress", "00-11-22-33-44-55"}, {"ClientDate", "2026-12-12"}});
        // A refusal comes as an ordinary Record too, not as an error value.
        ASSERT_EQ(reply.kind(), Kind::Record) << (reply.isError() ? reply.errorMessage() : "");
        const Record& r = reply.asRecord();
        // Field 1 says whether the login was accepted, 2 holds the reason for a refusal and 3 the
        // user data.
        EXPECT_EQ(r["1"], Value(c.accepted));
        if (c.accepted)
            EXPECT_EQ(r["2"], Value(""));
        else
            EXPECT_NE(r["2"].asText().find(c.message), std::string::npos) << r["2"].asText();
        ASSERT_EQ(r["3"].kind(), Kind::DataSet);
        const DataSet& data = r["3"].asDataSet();
        ASSERT_EQ(data.rowCount(), 1u);
        EXPECT_EQ(data.cell(0, data.fieldIndex("Result")), Value(c.accepted));
        EXPECT_LT(data.fieldIndex("vPassword"), 0) << "the stored password never travels";
        if (c.accepted) {
            for (const char* column :
                {"iUserNo", "vUserName", "vName", "vDepartCode", "vDepartment", "vGroup", "vControlDepart", "vKey"})
                EXPECT_GE(data.fieldIndex(column), 0) << column;
        }
    }
}

} // namespace
