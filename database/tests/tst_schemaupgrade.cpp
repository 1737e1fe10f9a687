// A database made before the text order, with what administrators add over the years, is
// upgraded on open without losing a row, a row id or an identity counter.
#include "database/databasefile.h"
#include "database/schemaupgrade.h"
#include "database/tests/queryrows.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/text/textcompare.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace tarvix::database;
using tarvix::db::Connection;
using tarvix::db::Value;

namespace tarvix::db {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Value. A failed comparison of Rows then shows readable cells: a null prints as NULL and a
// text 'NULL' prints in quotes. Blobs print alike whatever they hold.
void PrintTo(const Value& value, std::ostream* out)
{
    *out << (value.isNull() ? "NULL" : value.isBlob() ? "<blob>" : "'" + value.asText() + "'");
}
} // namespace tarvix::db

namespace {

using tarvix::database::test::query;
using tarvix::database::test::Rows;

// Keeps column 0 of each row and drops the rest. A query without rows gives an empty vector, so a
// caller that takes front() needs at least one row.
std::vector<std::string> texts(Connection& connection, const std::string& sql)
{
    std::vector<std::string> out;
    for (const auto& row : query(connection, sql))
        out.push_back(row[0].asText());
    return out;
}

// Every row of every table with its row id, the identity counters and the schema's objects.
struct Snapshot {
    // Keyed by the bare table name. Column 0 of a row is the row id, except for sqlite_sequence
    // and tables made WITHOUT ROWID.
    std::map<std::string, Rows> tables;
    Rows objects;

    static Snapshot of(Connection& connection)
    {
        Snapshot s;
        for (const std::string& table :
            texts(connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            const std::string name = "\"" + table + "\"";
            if (table == "sqlite_sequence") { // its own row ids are no one's concern
                // Compares each table's counter by name, so a rebuild may write these rows in
                // another order.
                s.tables[table] = query(connection, "SELECT name, seq FROM sqlite_sequence ORDER BY name");
                continue;
            }
            try {
                // A table made WITHOUT ROWID, such as Dic_Code, has no rowid column, so this query
                // throws and the catch reads the table by its first column instead.
                s.tables[table] = query(connection, "SELECT rowid, * FROM " + name + " ORDER BY rowid");
            } catch (const tarvix::db::DbError&) {
                s.tables[table] = query(connection, "SELECT * FROM " + name + " ORDER BY 1"); // WITHOUT ROWID
            }
        }
        // The sql column is left out because the upgrade rewrites collation names in it; type,
        // name and table must stay equal.
        s.objects = query(connection, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY type, name");
        return s;
    }
};

// The schema and seed as they were before the text order, and what the years added to them.
const char* const kAdditions = R"(
    CREATE TABLE Doc_Order (iNo INTEGER PRIMARY KEY AUTOINCREMENT, vReceiptNo VARCHAR(50) COLLATE NOCASE,
                            vNote VARCHAR(50) COLLATE NOCASE, nAmount REAL);
    CREATE UNIQUE INDEX UX_Doc_Order_No ON Doc_Order (vReceiptNo);
    CREATE TRIGGER Doc_Order_Note AFTER INSERT ON Doc_Order
    BEGIN UPDATE Doc_Order SET vNote = '新单' WHERE iNo = NEW.iNo AND vNote IS NULL; END;
    CREATE TABLE Doc_Line (iNo INTEGER PRIMARY KEY AUTOINCREMENT, iOrder INTEGER REFERENCES Doc_Order (iNo),
                           vItem VARCHAR(20) COLLATE NOCASE);
    CREATE TABLE Dic_Code (vCode VARCHAR(10) COLLATE NOCASE PRIMARY KEY, vName VARCHAR(50) COLLATE NOCASE) WITHOUT ROWID;
    CREATE TABLE Doc_Tag (vTag VARCHAR(20) COLLATE NOCASE, vNote TEXT DEFAULT 'COLLATE NOCASE');
    CREATE TABLE Doc_Raw (vLine TEXT);
    ALTER TABLE sys_nav ADD vMain VARCHAR(50) COLLATE NOCASE;
    CREATE VIEW View_SQLCube_Names AS SELECT (vCustomerName || '/' || vOwner) COLLATE NOCASE AS 名称 FROM Cust_Customer;

    DELETE FROM Cust_Customer;
    INSERT INTO Cust_Customer (vCustomerName, vOwner) VALUES ('上海贸易', 'admin'), ('中国制造', 'sales'),
        ('北京科技', 'sales'), ('安徽物流', 'admin'), ('Acme', 'admin'), ('代理商甲', 'manager');
    DELETE FROM Cust_Customer WHERE vCustomerName = '代理商甲';
    INSERT INTO Doc_Order (vReceiptNo, nAmount) VALUES ('DD-001', 12.5), ('dd-002', 3);
    INSERT INTO Doc_Line (iOrder, vItem) VALUES (1, '螺丝'), (2, '垫片');
    INSERT INTO Dic_Code VALUES ('b2', '乙'), ('A1', '甲');
    INSERT INTO Doc_Tag (vTag) VALUES ('重要'), ('一般'), ('过期');
    DELETE FROM Doc_Tag WHERE vTag = '一般';
    INSERT INTO Doc_Raw VALUES ('Zeta'), ('alpha');
    INSERT INTO sys_nav (vDep, vMain) VALUES ('01', 'SP_Nav_Main');
)";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not matched again. The searched text must not be empty, since an empty text matches at
    // each position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class SchemaUpgradeTest : public ::testing::Test {
protected:
    SchemaUpgradeTest() { std::filesystem::create_directories(folder_.path / "Data"); }

    // A database file as the server made it before the text order: text columns NOCASE, no
    // schema version.
    std::unique_ptr<Connection> makeOldDatabase(const std::string& more = {})
    {
        // Opens the plain connection, because openDatabase would bring the file to the current
        // version.
        auto connection = tarvix::db::openConnection(settings_);
        tarvix::db::Transaction transaction(*connection, true);
        // Derives the old schema from today's by swapping the collation name, so later schema
        // changes reach this test without a second copy of the schema.
        connection->execute(replaced(std::string(schemaSql()), tarvix::db::kSqliteTextCollation, "NOCASE"));
        connection->execute(seedSql());
        connection->execute(kAdditions);
        // Extra statements run last, when the additions exist, and in the same transaction.
        if (!more.empty())
            connection->execute(more);
        transaction.commit();
        return connection;
    }

    // Declared before settings_, which reads folder_.path while the members are initialised in
    // this order.
    tarvix::test::ScratchFolder folder_;
    tarvix::db::ConnectionSettings settings_ = databaseSettings(folder_.path);
};

TEST_F(SchemaUpgradeTest, OldDatabaseIsUpgradedOnOpenWithEveryRowKept)
{
    // Lives outside the block below, whose end closes the old connection before the file is opened
    // for the upgrade.
    Snapshot before;
    {
        auto old = makeOldDatabase();
        before = Snapshot::of(*old);
        // Stops the test if the file does not start at version 0, since the checks below would
        // then prove nothing about an upgrade.
        ASSERT_EQ(query(*old, "PRAGMA user_version")[0][0].asInteger(), 0);
    }

    EXPECT_FALSE(createDatabaseIfMissing(settings_)); // opened, not made again
    auto db = openDatabase(settings_);
    const Snapshot after = Snapshot::of(*db);
    EXPECT_EQ(after.objects, before.objects);
    // A lost table makes at() throw, while an added one is caught by the comparison of objects
    // above.
    for (const auto& [table, rows] : before.tables)
        EXPECT_EQ(after.tables.at(table), rows) << table;
    EXPECT_EQ(query(*db, "PRAGMA user_version")[0][0].asInteger(), kSchemaVersion);
    // The check also reports index entries out of order, which an index not rebuilt for its
    // column's new collation could hold.
    EXPECT_EQ(texts(*db, "PRAGMA integrity_check"), std::vector<std::string> {"ok"});
    EXPECT_TRUE(query(*db, "PRAGMA foreign_key_check").empty());
    // Only a text inside a literal still reads NOCASE; binary texts stay binary.
    EXPECT_EQ(texts(*db, "SELECT name FROM sqlite_master WHERE sql LIKE '%COLLATE NOCASE%'"),
        std::vector<std::string> {"Doc_Tag"});
    // Binary order puts 'Z' (0x5A) before 'a' (0x61); an order that ignores case would put alpha
    // first.
    EXPECT_EQ(texts(*db, "SELECT vLine FROM Doc_Raw ORDER BY vLine"), (std::vector<std::string> {"Zeta", "alpha"}));

    // Texts now sort, compare and stay unique in the text order, through their indexes.
    std::vector<std::string> names = texts(*db, "SELECT vCustomerName FROM Cust_Customer");
    // Sorts in C++ with the comparison the collation should follow, so the next check ties SQL
    // order to it. By code point 上 (4E0A) would come before 安 (5B89); the fixed list below expects
    // the reverse.
    std::sort(names.begin(), names.end(),
        [](const std::string& a, const std::string& b) { return tarvix::text::compareGbkText(a, b) < 0; });
    EXPECT_EQ(texts(*db, "SELECT vCustomerName FROM Cust_Customer ORDER BY vCustomerName"), names);
    EXPECT_EQ(names, (std::vector<std::string> {"Acme", "安徽物流", "北京科技", "上海贸易", "中国制造"}));
    std::string detail;
    auto explain = db->prepare("EXPLAIN QUERY PLAN SELECT * FROM Cust_Customer ORDER BY vCustomerName LIMIT 20");
    // Column 3 of the query plan holds its readable detail. SQLite can use an index for ORDER BY
    // only if both have the same collation, so the index name there shows that they agree.
    while (explain->step())
        detail += explain->value(3).asText() + ";";
    EXPECT_NE(detail.find("USING INDEX IX_Cust_Customer_Name"), std::string::npos) << detail;
    EXPECT_EQ(texts(*db, "SELECT 名称 FROM View_SQLCube_Names ORDER BY 名称").front(), "Acme/admin");
    // The row 'dd-002' is already there, so the unique index must reject the same number in
    // capitals.
    EXPECT_THROW(db->execute("INSERT INTO Doc_Order (vReceiptNo) VALUES ('DD-002')"), tarvix::db::DbError);

    // Triggers fire, keys carry on after the deleted one, references are checked again.
    db->execute("INSERT INTO Doc_Order (vReceiptNo) VALUES ('DD-003')");
    // Looks up 'dd-003' for the stored 'DD-003', which checks equality without case together with
    // the trigger's note.
    EXPECT_EQ(texts(*db, "SELECT vNote FROM Doc_Order WHERE vReceiptNo = 'dd-003'"), std::vector<std::string> {"新单"});
    db->execute("INSERT INTO Cust_Customer (vCustomerName) VALUES ('新客户')");
    // The last remaining customer is one key below the deleted one. With keys 1 to 6 and 6
    // deleted, back() gives 5, deletedKey is 6 and the new row must get 7; a lost counter would
    // hand out 6 again.
    const std::int64_t deletedKey = before.tables.at("Cust_Customer").back()[0].asInteger() + 1;
    EXPECT_EQ(query(*db, "SELECT max(iCustomerNo) FROM Cust_Customer")[0][0].asInteger(), deletedKey + 1);
    EXPECT_THROW(db->execute("INSERT INTO Doc_Line (iOrder, vItem) VALUES (99, 'x')"), tarvix::db::DbError);

    // Done once: a second start changes nothing.
    EXPECT_FALSE(upgradeDatabase(*db));
}

// Makes the copy of one table fail and checks that the tables upgraded with it are rolled back
// too, with their rows, objects and version.
TEST_F(SchemaUpgradeTest, FailedUpgradeLeavesTheDatabaseAsItWas)
{
    Snapshot before;
    {
        // Rows an old tool wrote past a check: they cannot be copied into the rebuilt table.
        auto old = makeOldDatabase("CREATE TABLE Doc_Bad (vCode VARCHAR(5) COLLATE NOCASE CHECK (length(vCode) < 3));"
                                   "PRAGMA ignore_check_constraints = ON;"
                                   "INSERT INTO Doc_Bad VALUES ('toolong');"
                                   "PRAGMA ignore_check_constraints = OFF;");
        before = Snapshot::of(*old);
    }
    try {
        createDatabaseIfMissing(settings_);
        // Records a failure without leaving the test, so the state of the file is still checked
        // below.
        ADD_FAILURE() << "upgraded rows that break their table's check";
    } catch (const tarvix::db::DbError& e) {
        const std::string message = e.what();
        // The message has to name the table as well as SQLite's reason, so that an administrator
        // can find the rows.
        EXPECT_NE(message.find("表 Doc_Bad"), std::string::npos) << message;
        EXPECT_NE(message.find("CHECK constraint failed"), std::string::npos) << message;
    }
    // openDatabase would try the upgrade again and throw, so the file is read through a plain
    // connection.
    auto db = tarvix::db::openConnection(settings_);
    const Snapshot after = Snapshot::of(*db);
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.tables, before.tables);
    // Version 0 means that the next open tries the upgrade again.
    EXPECT_EQ(query(*db, "PRAGMA user_version")[0][0].asInteger(), 0);
    EXPECT_EQ(query(*db, "PRAGMA foreign_keys")[0][0].asInteger(), 1);
}

TEST_F(SchemaUpgradeTest, CatalogueAnswersTheOrderOfAViewsTextRows)
{
    {
        // A database of version 1, whose syscomments had no colid.
        auto old = tarvix::db::openConnection(settings_);
        tarvix::db::Transaction transaction(*old, true);
        old->execute(schemaSql());
        old->execute(seedSql());
        // Swaps in a view without colid, so the query below cannot even be prepared unless the
        // upgrade replaces the view.
        old->execute("DROP VIEW syscomments;"
                     "CREATE VIEW syscomments AS SELECT iNo AS id, vSource AS text FROM Sys_ViewSource;"
                     "INSERT INTO Sys_ViewSource (vViewName, vSource) VALUES ('View_SQLCube_X', 'select 1 as a');"
                     "PRAGMA user_version = 1;");
        transaction.commit();
    }
    auto db = openDatabase(settings_);
    EXPECT_EQ(query(*db, "PRAGMA user_version")[0][0].asInteger(), kSchemaVersion);
    EXPECT_EQ(texts(*db,
                  "SELECT t.text FROM sysobjects a INNER JOIN syscomments t ON a.id = t.id "
                  "WHERE a.name = 'View_SQLCube_X' ORDER BY t.colid"),
        std::vector<std::string> {"select 1 as a"});
}

TEST(SchemaUpgrade, OnlyCollateNocaseOutsideLiteralsIsRewritten)
{
    // Only the collation name after an unquoted COLLATE changes, and the keyword keeps its own
    // case. The string literal, the quoted column name and COLLATE BINARY pass through as they
    // are.
    EXPECT_EQ(inTextOrder("CREATE TABLE T (vA VARCHAR(5) collate NoCase, vB TEXT DEFAULT 'COLLATE NOCASE', "
                          "\"COLLATE NOCASE\" TEXT, vC TEXT COLLATE BINARY)",
                  "GBKNOCASE"),
        "CREATE TABLE T (vA VARCHAR(5) collate GBKNOCASE, vB TEXT DEFAULT 'COLLATE NOCASE', "
        "\"COLLATE NOCASE\" TEXT, vC TEXT COLLATE BINARY)");
    // A literal that is never closed runs to the end of the text and comes back unchanged.
    EXPECT_EQ(
        inTextOrder("CREATE VIEW V AS SELECT 'unterminated", "GBKNOCASE"), "CREATE VIEW V AS SELECT 'unterminated");
}

} // namespace
