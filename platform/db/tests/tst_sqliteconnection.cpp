// The SQLite backend: settings applied on open, functions on every connection, transactions,
// busy handling, backup, metadata, one thread at a time, and the T-SQL built-ins.
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/tsqlfunctions.h"
#include "platform/text/textcompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tarvix::db;
namespace fs = std::filesystem;

namespace {

// Opens SQLite databases through openConnection and checks what the connection, its statements and
// the T-SQL functions answer. A test fills a ConnectionSettings, opens one or two connections,
// runs SQL and reads values back, mostly through scalar() or column(). Tests that need two
// connections on the same data, or WAL, use a file, because each ":memory:" connection has a
// database of its own. TempDir supplies the directory for such files; it is declared before the
// connections so that it is destroyed after them, when the files are closed.
class TempDir {
public:
    TempDir()
    {
        // current_test_info() is null outside a running test, so a TempDir can be built only while
        // one runs. Process id, suite and test name keep parallel test processes apart, but two
        // TempDirs in one test would share a path, and the second would empty the first.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path()
            / ("tarvix_db_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // A run that died before its destructor may have left a directory under the same process
        // id; old tables in it would make the CREATE TABLE statements fail. Removing a path that
        // does not exist is no error.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

ConnectionSettings fileSettings(const std::string& path)
{
    ConnectionSettings s;
    s.path = path;
    return s;
}

// Gives the first column of the first row; the statement is released on return. DbError from
// prepare or step passes through, which the EXPECT_THROW callers rely on. An empty result is
// recorded as a failure but does not stop the function, since gtest's ASSERT_ macros cannot be
// used where a value is returned.
Value scalar(Connection& c, const std::string& sql)
{
    auto st = c.prepare(sql);
    EXPECT_TRUE(st->step()) << sql;
    return st->value(0);
}

TEST(SqliteConnection, OpensWithWalForeignKeysAndNoDoubleQuotedStrings)
{
    TempDir dir;
    auto c = openConnection(fileSettings(dir.file("a.db")));
    // Needs a database file: an in-memory database cannot use WAL and would answer "memory".
    EXPECT_EQ(scalar(*c, "PRAGMA journal_mode").asText(), "wal");
    // SQLite keeps this setting per connection and not in the file, so each open has to apply it
    // again.
    EXPECT_EQ(scalar(*c, "PRAGMA foreign_keys").asInteger(), 1);
    EXPECT_EQ(scalar(*c, "PRAGMA busy_timeout").asInteger(), 10000);
    EXPECT_EQ(scalar(*c, "PRAGMA synchronous").asInteger(), 1); // NORMAL: synced at checkpoints

    c->execute("CREATE TABLE P(iNo INTEGER PRIMARY KEY); CREATE TABLE D(iNo INTEGER, iP INTEGER REFERENCES P(iNo))");
    EXPECT_THROW(c->execute("INSERT INTO D VALUES (1, 99)"), DbError);
    // A misspelt quoted name must fail, not compare against the text "vNmae".
    c->execute("CREATE TABLE U(vName TEXT)");
    // The error has to come from prepare. U holds no rows, so a statement that compiled would
    // simply return nothing and hide the spelling mistake.
    EXPECT_THROW(c->prepare("SELECT * FROM U WHERE \"vNmae\" = 'x'"), DbError);
}

// Statements are kept per connection with their descriptions; a schema change (here made on
// another connection) is seen at the next prepare, and a text run inside itself gets a statement
// of its own.
TEST(SqliteConnection, KeptStatementsFollowSchemaChanges)
{
    TempDir dir;
    auto c = openConnection(fileSettings(dir.file("a.db")));
    // The ALTER below runs on this second connection, so the first one learns of it from the
    // database and not from its own calls.
    auto other = openConnection(fileSettings(dir.file("a.db")));
    c->execute("CREATE TABLE T(iNo INTEGER PRIMARY KEY, vName VARCHAR(10) NOT NULL); INSERT INTO T VALUES (1, 'a')");
    const std::string sql = "SELECT * FROM T";
    // Prepares the same text on each call and lets the statement go before returning, so the next
    // call can meet a kept statement. A column is written as name:type, with ":req" when a value
    // is required, for example "vName:VARCHAR(10):req".
    auto columns = [&] {
        auto st = c->prepare(sql);
        std::vector<std::string> described;
        for (int i = 0; i < st->columnCount(); ++i) {
            const ColumnInfo info = st->column(i);
            described.push_back(info.name + ":" + info.declaredType + (info.required ? ":req" : ""));
        }
        return described;
    };
    EXPECT_EQ(columns(), (std::vector<std::string> {"iNo:INTEGER", "vName:VARCHAR(10):req"}));
    other->execute("ALTER TABLE T ADD COLUMN dDate DATETIME NOT NULL DEFAULT '2000-01-01'");
    // The new column is NOT NULL but gets no ":req", because its default fills it.
    EXPECT_EQ(columns(), (std::vector<std::string> {"iNo:INTEGER", "vName:VARCHAR(10):req", "dDate:DATETIME"}));

    // The outer statement stays on the table's only row while the same text is prepared and
    // stepped again. If both shared one statement, the inner step would move the outer one past
    // that row and the reads below would fail.
    auto outer = c->prepare(sql);
    ASSERT_TRUE(outer->step());
    auto inner = c->prepare(sql);
    ASSERT_TRUE(inner->step());
    EXPECT_EQ(inner->value(2).asText(), "2000-01-01");
    EXPECT_EQ(outer->value(1).asText(), "a");
    EXPECT_EQ(inner->column(2).name, "dDate");
}

// Whether a text writes is answered as its statement answers, for a new text and for one kept
// from before another connection changed the table it names; a text that does not compile fails.
TEST(SqliteConnection, ReadOnlyAnswersAsTheStatementDoes)
{
    TempDir dir;
    auto c = openConnection(fileSettings(dir.file("a.db")));
    auto other = openConnection(fileSettings(dir.file("a.db")));
    c->execute("CREATE TABLE T(iNo INTEGER PRIMARY KEY, vName TEXT)");
    // The texts are compiled but not run, so U is not created and T keeps its rows and name
    // throughout. BEGIN counts as reading because SQLite reports transaction control as read-only:
    // it does not itself change the database.
    const std::vector<std::pair<std::string, bool>> texts {{"SELECT * FROM T", true},
        {"INSERT INTO T (vName) VALUES ('a')", false}, {"UPDATE T SET vName = 'b'", false},
        {"DELETE FROM T", false}, {"CREATE TABLE U(i INTEGER)", false}, {"BEGIN", true}};
    // Numbers the added columns vAdded1 to vAdded6; a repeated name would make the ALTER fail.
    int added = 0;
    for (const auto& [sql, reads] : texts) {
        EXPECT_EQ(c->readOnly(sql), reads) << sql;
        // Changing T between the two questions makes whatever the first connection kept for this
        // text out of date, so the second answer must hold after a recompile too.
        other->execute("ALTER TABLE T ADD COLUMN vAdded" + std::to_string(++added) + " TEXT");
        EXPECT_EQ(c->readOnly(sql), reads) << sql << " (kept)";
        EXPECT_EQ(c->prepare(sql)->readOnly(), reads) << sql;
    }
    EXPECT_THROW(c->readOnly("SELECT * FROM Missing"), DbError);
}

TEST(SqliteConnection, UnknownBackendIsRefused)
{
    ConnectionSettings s;
    s.type = "PostgreSQL";
    // The refusal has to be an exception: callers here use the returned pointer without testing
    // it.
    EXPECT_THROW(openConnection(s), DbError);
}

TEST(SqliteConnection, FunctionsFromTheSettingsExistOnEveryConnectionAndMayReadTables)
{
    TempDir dir;
    ConnectionSettings s = fileSettings(dir.file("f.db"));
    // The function runs its own query on the connection that called it, while the calling
    // statement is still in progress on the same thread. No matching row becomes a null Value,
    // which SQL sees as NULL.
    s.functions.push_back({"ownerdept", 1, false, [](Connection& c, std::span<const Value> a) -> Value {
                               auto st = c.prepare("SELECT vDept FROM Users WHERE vUserName = ?");
                               st->bind(1, a[0]);
                               return st->step() ? st->value(0) : Value();
                           }});
    s.functions.push_back({"fails", 0, true,
        [](Connection&, std::span<const Value>) -> Value { throw DbError(DbError::Kind::Database, "需要参数"); }});
    // Opened before Users exists: registering the function does not touch the table, which is
    // looked up when the function runs.
    auto first = openConnection(s);
    first->execute("CREATE TABLE Users(vUserName TEXT, vDept TEXT); INSERT INTO Users VALUES ('li', '0102')");
    auto second = openConnection(s);
    // Registered as "ownerdept" and called as OwnerDept, so the name must match without regard to
    // case.
    EXPECT_EQ(scalar(*second, "SELECT OwnerDept('li')").asText(), "0102");
    EXPECT_TRUE(scalar(*first, "SELECT ownerdept('nobody')").isNull());
    // The exception starts inside a function SQLite calls and must reach the caller as a DbError
    // that still carries the function's own message, Chinese text included.
    try {
        scalar(*second, "SELECT fails()");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("需要参数"), std::string::npos);
    }
}

TEST(SqliteConnection, NestedTransactionsRollBackOnlyTheInnerPart)
{
    auto c = openConnection(fileSettings(":memory:"));
    c->execute("CREATE TABLE T(i INTEGER)");
    {
        // The inner transaction must nest in this one on the same connection. Row 2 goes when
        // inner leaves its scope uncommitted, row 1 stays through the commit, and the list reads
        // "1" instead of "1,2".
        Transaction outer(*c, true);
        c->execute("INSERT INTO T VALUES (1)");
        {
            Transaction inner(*c, true);
            c->execute("INSERT INTO T VALUES (2)");
        } // not committed: rolled back
        outer.commit();
    }
    EXPECT_EQ(scalar(*c, "SELECT group_concat(i) FROM T").asText(), "1");
    // Read after outer's destructor has run, so it also shows that destroying a committed
    // Transaction leaves nothing open.
    EXPECT_FALSE(c->inTransaction());
}

TEST(SqliteConnection, LockedDatabaseIsReportedAsBusy)
{
    TempDir dir;
    auto holder = openConnection(fileSettings(dir.file("b.db")));
    holder->execute("CREATE TABLE T(i INTEGER)");
    ConnectionSettings impatient = fileSettings(dir.file("b.db"));
    // With no waiting time the second begin fails at once; with the default of 10000 ms the test
    // would sit out ten seconds first.
    impatient.busyTimeoutMs = 0;
    auto waiter = openConnection(impatient);
    // begin(true) takes the write lock immediately, though nothing is written yet. In WAL mode
    // readers and a writer do not block each other, so only two writers can collide here.
    holder->begin(true);
    try {
        waiter->begin(true);
        FAIL() << "second writer got the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Busy);
    }
    holder->rollback();
    // The same waiter now succeeds, so the refused begin must not have left its connection in a
    // half-open transaction.
    EXPECT_NO_THROW(waiter->begin(true));
    waiter->rollback();
}

TEST(SqliteConnection, BackupCopiesTheWholeDatabase)
{
    TempDir dir;
    auto c = openConnection(fileSettings(dir.file("live.db")));
    c->execute("CREATE TABLE T(vName TEXT); INSERT INTO T VALUES ('甲'), ('乙')");
    // The source stays open during the backup. In WAL mode its latest rows may still be in the
    // separate log file, so a plain copy of the database file could lack them.
    c->backupTo(dir.file("copy.bak"));
    auto copy = openConnection(fileSettings(dir.file("copy.bak")));
    EXPECT_EQ(scalar(*copy, "SELECT group_concat(vName, ',') FROM T").asText(), "甲,乙");
}

TEST(SqliteConnection, ColumnMetadataComesFromTheSchema)
{
    auto c = openConnection(fileSettings(":memory:"));
    c->execute("CREATE TABLE T(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vDate VARCHAR(8) NOT NULL COLLATE NOCASE, "
               "bShare FLAG NOT NULL DEFAULT 0, dTime DATETIME, nAmount REAL, imgFile BLOB)");
    // The table is queried as "t" though created as T, and vDate under an alias: the name reported
    // is the alias, while type and size 8 still come from the declared VARCHAR(8).
    auto st = c->prepare("SELECT iNo, vDate AS vAlias, bShare, dTime, nAmount, imgFile, iNo + 1 FROM t");
    struct Expect {
        const char* name;
        FieldType type;
        int size;
        bool required, autoIncrement, declared;
    } expect[] = {
        {"iNo", FieldType::Integer, 0, false, true, true},
        {"vAlias", FieldType::Text, 8, true, false, true},
        // NOT NULL with a default: the database fills it, so no value is required.
        {"bShare", FieldType::Boolean, 0, false, false, true},
        {"dTime", FieldType::DateTime, 0, false, false, true},
        {"nAmount", FieldType::Float, 0, false, false, true},
        {"imgFile", FieldType::Blob, 0, false, false, true},
        {"iNo + 1", FieldType::Text, 0, false, false, false},
    };
    // Must stop the test when it fails, because the loop indexes both the statement and the seven
    // expected entries.
    ASSERT_EQ(st->columnCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const ColumnInfo info = st->column(i);
        EXPECT_EQ(info.name, expect[i].name);
        EXPECT_EQ(info.typeDeclared, expect[i].declared) << info.name;
        // iNo + 1 has no declaration behind it, so only its name and typeDeclared are compared;
        // the remaining values in its entry are fillers.
        if (!expect[i].declared)
            continue;
        EXPECT_EQ(info.type, expect[i].type) << info.name;
        EXPECT_EQ(info.size, expect[i].size) << info.name;
        EXPECT_EQ(info.required, expect[i].required) << info.name;
        EXPECT_EQ(info.autoIncrement, expect[i].autoIncrement) << info.name;
    }
}

TEST(SqliteConnection, UntypedColumnsFallBackToValueThenNameThenText)
{
    auto c = openConnection(fileSettings(":memory:"));
    c->execute("CREATE TABLE T(nAmount REAL); INSERT INTO T VALUES (2.5)");
    // Every column of the view is computed, so none has a declared type. The two NULL columns
    // differ only in name: dWhen becomes DateTime by the name rule, while 备注 falls through to
    // Text.
    c->execute(
        "CREATE VIEW V AS SELECT nAmount * 2 AS 金额, 1 AS iCount, 'x' AS 名称, NULL AS dWhen, NULL AS 备注 FROM T");
    // Rows present: the first row's values decide, the name rule covers NULLs.
    {
        auto st = c->prepare("SELECT * FROM V");
        const ResultSet rs = readResult(*st);
        EXPECT_EQ(rs.columns[0].type, FieldType::Float);
        EXPECT_EQ(rs.columns[1].type, FieldType::Integer);
        EXPECT_EQ(rs.columns[2].type, FieldType::Text);
        EXPECT_EQ(rs.columns[3].type, FieldType::DateTime);
        EXPECT_EQ(rs.columns[4].type, FieldType::Text);
    }
    // A zero-row probe: the LIMIT 1 twin supplies the values.
    {
        auto st = c->prepare("SELECT * FROM V LIMIT 0");
        // firstRow hands readResult a second statement over the same view to take types from. Its
        // row serves the types only; the result itself stays empty.
        const ResultSet rs = readResult(*st, {.firstRow = [&] { return c->prepare("SELECT * FROM V LIMIT 1"); }});
        EXPECT_TRUE(rs.rows.empty());
        EXPECT_EQ(rs.columns[0].type, FieldType::Float);
        EXPECT_EQ(rs.columns[1].type, FieldType::Integer);
    }
    // No rows at all: the name rule, else text.
    {
        // Emptying T empties the view, so the LIMIT 1 twin has no values either. 金额, Float a
        // moment ago, is now Text because its name says nothing, while iCount and dWhen keep their
        // types by name.
        c->execute("DELETE FROM T");
        auto st = c->prepare("SELECT * FROM V LIMIT 0");
        const ResultSet rs = readResult(*st, {.firstRow = [&] { return c->prepare("SELECT * FROM V LIMIT 1"); }});
        EXPECT_EQ(rs.columns[0].type, FieldType::Text);
        EXPECT_EQ(rs.columns[1].type, FieldType::Integer);
        EXPECT_EQ(rs.columns[3].type, FieldType::DateTime);
    }
    // Without rows, a column a number gives has the number's type, in the view or the query.
    {
        // T is still empty from the block above, so no row can supply a type. 1 gives Integer and
        // -2.5 gives Float, but 3 + 1 is an expression and not a single number, so 和 stays Text.
        c->execute("CREATE VIEW W AS SELECT 1 AS 次数, -2.5 金额, 'x' AS 名称, 3 + 1 AS 和 FROM T");
        const std::string sql = "SELECT * FROM w LIMIT 0";
        auto st = c->prepare(sql);
        // The probe is built from the same text the statement was prepared from; keep the two in
        // step.
        const ResultSet rs = readResult(*st, sourceColumnProbe(*c, sql));
        EXPECT_EQ(rs.columns[0].type, FieldType::Integer);
        EXPECT_EQ(rs.columns[1].type, FieldType::Float);
        EXPECT_EQ(rs.columns[2].type, FieldType::Text);
        EXPECT_EQ(rs.columns[3].type, FieldType::Text);
        const std::string direct = "SELECT 7 AS n, nAmount FROM T";
        auto own = c->prepare(direct);
        EXPECT_EQ(readResult(*own, sourceColumnProbe(*c, direct)).columns[0].type, FieldType::Integer);
    }
}

// Collects the first column of all rows in the order returned. Unlike scalar(), an empty result is
// no failure here and gives an empty vector.
std::vector<std::string> column(Connection& c, const std::string& sql)
{
    std::vector<std::string> values;
    auto st = c.prepare(sql);
    while (st->step())
        values.push_back(st->value(0).asText());
    return values;
}

// Texts in the text order sort, compare, group and stay unique as the client dataset orders them:
// Chinese by GBK (pinyin for the common characters), ASCII letters without regard to case.
TEST(SqliteConnection, TextOrderCollationIsTheClientsOrder)
{
    auto c = openConnection(fileSettings(":memory:"));
    EXPECT_EQ(c->textCollation(), kSqliteTextCollation);
    // The collation sits on the column, so the unique index, ORDER BY, comparisons and min/max
    // below use it without naming it in the query.
    c->execute(std::string("CREATE TABLE T(vName VARCHAR(50) COLLATE ") + kSqliteTextCollation + " UNIQUE)");
    std::vector<std::string> names
        = {"上海", "中国", "代理商", "北京", "安徽", "阿里", "abc", "ABD", "Abb", "_x", "z", "1号"};
    for (const auto& n : names)
        c->execute("INSERT INTO T VALUES ('" + n + "')");

    std::vector<std::string> expected = names;
    // The expected order comes from the client's comparison instead of a written list, which ties
    // the two together. No two names compare equal, or the unique inserts above would have failed,
    // so the sorted order is unambiguous.
    std::sort(expected.begin(), expected.end(),
        [](const std::string& a, const std::string& b) { return tarvix::text::compareGbkText(a, b) < 0; });
    EXPECT_EQ(column(*c, "SELECT vName FROM T ORDER BY vName"), expected);
    EXPECT_EQ(column(*c, "SELECT min(vName) FROM T"), std::vector<std::string> {expected.front()});
    EXPECT_EQ(column(*c, "SELECT max(vName) FROM T"), std::vector<std::string> {expected.back()});
    // Letters fold to upper case, so "_x" follows "z"; 阿里 (a) and 安徽 (an) come before 北京
    // (bei), 上海 and 中国 after it.
    EXPECT_EQ(column(*c, "SELECT vName FROM T WHERE vName < '北京' AND vName > '_x' ORDER BY vName"),
        (std::vector<std::string> {"阿里", "安徽"}));
    // Letter case aside, equal: found, grouped, and refused twice by the unique index.
    EXPECT_EQ(column(*c, "SELECT vName FROM T WHERE vName = 'ABC'"), std::vector<std::string> {"abc"});
    // 'ABB' must merge with the stored "Abb": the union then has 12 rows, where a byte comparison
    // would give 13.
    EXPECT_EQ(column(*c, "SELECT count(*) FROM (SELECT vName FROM T UNION SELECT 'ABB')"),
        std::vector<std::string> {std::to_string(names.size())});
    EXPECT_THROW(c->execute("INSERT INTO T VALUES ('Z')"), DbError);
}

TEST(SqliteConnection, SecondThreadInsideABusyConnectionIsRefused)
{
    std::promise<void> entered, release;
    // entered tells the test that the worker is inside the function; release lets it go on. A
    // promise can be set only once, so hold() may run only once per test.
    auto releaseFuture = release.get_future().share();
    ConnectionSettings s = fileSettings(":memory:");
    s.functions.push_back({"hold", 0, false, [&](Connection&, std::span<const Value>) -> Value {
                               entered.set_value();
                               releaseFuture.wait();
                               return Value(1);
                           }});
    auto c = openConnection(s);
    std::thread worker([&] { scalar(*c, "SELECT hold()"); });
    // Waits until the worker is certainly inside the connection, so the outcome does not depend on
    // timing.
    entered.get_future().wait();
    try {
        c->prepare("SELECT 1");
        // Not FAIL(), which would return at once: the worker would stay blocked, and destroying a
        // thread that was not joined ends the process.
        ADD_FAILURE() << "second thread entered the connection";
    } catch (const DbError& e) {
        // Usage, not Busy: Busy stands for a database locked by another connection, while this is
        // one connection used from two threads.
        EXPECT_EQ(e.kind(), DbError::Kind::Usage);
    }
    // Must come before join(), or both threads would wait for each other.
    release.set_value();
    worker.join();
    EXPECT_EQ(scalar(*c, "SELECT 2").asInteger(), 2); // free again once the first thread left
}

// One call and its answer; a default Value() stands for SQL NULL.
struct FunctionCase {
    const char* sql;
    Value expected;
};

TEST(TsqlBuiltins, CharindexFollowsSqlServer)
{
    auto c = openConnection(fileSettings(":memory:"));
    // Positions count from 1 at the start of the text, even with a start argument: from 2 on, 'a'
    // in 'abca' is found at 4. 李 is at 2 although 张 before it takes three bytes in UTF-8, and
    // ',li,' in ',wang,li,' begins at the comma in position 6.
    const FunctionCase cases[] = {
        {"SELECT charindex('', ',a,')", Value(0)}, // empty needle: not found
        {"SELECT charindex('', '')", Value(0)},
        {"SELECT charindex(NULL, 'A0B1')", Value()},
        {"SELECT charindex('A0', NULL)", Value()},
        {"SELECT charindex('B1', 'a0b1')", Value(3)}, // case folded
        {"SELECT charindex('x', 'abc')", Value(0)},
        {"SELECT charindex('a', 'abca', 2)", Value(4)},
        {"SELECT charindex('李', '张李王')", Value(2)}, // characters, not bytes
        {"SELECT charindex(',li,', ',wang,li,')", Value(6)},
    };
    for (const auto& fc : cases)
        EXPECT_EQ(scalar(*c, fc.sql), fc.expected) << fc.sql;
}

TEST(TsqlBuiltins, DatediffCountsBoundariesCrossed)
{
    auto c = openConnection(fileSettings(":memory:"));
    // The result is end minus start in crossed boundaries, so a reversed pair is negative. 23:00
    // to 01:00 is two hours but crosses one midnight, giving 1; one second over New Year gives one
    // year. Weeks change between Saturday and Sunday.
    const FunctionCase cases[] = {
        {"SELECT datediff('d', '2024-03-05 23:00:00', '2024-03-06 01:00:00')", Value(1)},
        {"SELECT datediff('dd', '2024-03-06', '2024-03-05')", Value(-1)},
        {"SELECT datediff('day', '2024-02-28', '2024-03-01')", Value(2)}, // leap year
        {"SELECT datediff('m', '2024-01-31', '2024-02-01')", Value(1)},
        {"SELECT datediff('yy', '2023-12-31 23:59:59', '2024-01-01')", Value(1)},
        {"SELECT datediff('q', '2024-03-31', '2024-04-01')", Value(1)},
        {"SELECT datediff('wk', '2024-03-09', '2024-03-10')", Value(1)}, // Saturday to Sunday
        {"SELECT datediff('wk', '2024-03-10', '2024-03-16')", Value(0)}, // Sunday to Saturday
        {"SELECT datediff('hh', '2024-03-05 10:59:59', '2024-03-05 11:00:00')", Value(1)},
        {"SELECT datediff('mi', '2024-03-05 10:00:59', '2024-03-05 10:01:00')", Value(1)},
        {"SELECT datediff('ss', '2024-03-05T10:00:00', '2024-03-05 10:00:30')", Value(30)},
        {"SELECT datediff('d', NULL, '2024-03-05')", Value()},
    };
    for (const auto& fc : cases)
        EXPECT_EQ(scalar(*c, fc.sql), fc.expected) << fc.sql;
    // Unreadable dates and unknown date parts are errors; NULL is returned for a NULL argument, so
    // bad input cannot pass for an absent value.
    EXPECT_THROW(scalar(*c, "SELECT datediff('d', 'yesterday', '2024-03-05')"), DbError);
    EXPECT_THROW(scalar(*c, "SELECT datediff('fortnight', '2024-03-05', '2024-03-05')"), DbError);
}

TEST(TsqlBuiltins, GetdateIsLocalTimeInTheStoredDateFormat)
{
    auto c = openConnection(fileSettings(":memory:"));
    auto local = [] {
        std::time_t now = std::time(nullptr);
        std::tm tm {};
        localtime_r(&now, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
        return std::string(buf);
    };
    // The clock is read before and after the call, so no tolerance is needed. Comparing as text
    // works because the fields have fixed width and run from year to second.
    const std::string before = local();
    const std::string value = scalar(*c, "SELECT getdate()").asText();
    const std::string after = local();
    // Ten characters of date, a space and eight of time; fractions of a second or a zone suffix
    // would make it longer.
    EXPECT_EQ(value.size(), 19u) << value;
    EXPECT_LE(before, value);
    EXPECT_LE(value, after);
}

} // namespace
