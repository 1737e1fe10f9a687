/*
 * Exercises creation, opening and content of the server's SQLite database against real files in a
 * temporary folder. A fixture test starts with an empty folder and calls openDatabase, which
 * builds and seeds the file when it is missing; the test then checks rows, views, SQL functions,
 * column defaults and the schema itself. SQL goes straight to the connection except in the view
 * test, where an Executor translates T-SQL first. Expected names and counts rest on the seed data,
 * so a change to the seed must be matched here.
 */
#include "database/databasefile.h"
#include "database/tests/queryrows.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/executor.h"
#include "platform/db/translationcache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tarvix::database;
using tarvix::db::Connection;
using tarvix::db::Value;

namespace {

using tarvix::database::test::query;
using tarvix::database::test::Rows;

// Throws when the statement gives no row, so an absent row is reported with its SQL text and
// cannot pass for a NULL cell. Rows after the first are ignored, so a check that needs exactly one
// row has to count rows itself.
Value scalar(Connection& connection, const std::string& sql)
{
    const Rows rows = query(connection, sql);
    if (rows.empty() || rows.front().empty())
        throw std::runtime_error("no value from: " + sql);
    return rows.front().front();
}

// A server folder of its own for each test.
class ServerFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs of the test program apart and the test name keeps the
        // tests of one run apart, as in tarvix_dbfile_4711_EmptyFileIsTakenAsMissing.
        folder_ = std::filesystem::temp_directory_path()
            / ("tarvix_dbfile_" + std::to_string(getpid()) + "_" + info->name());
        // A run that was killed may have left a folder under the same process id. Its database
        // would then be opened in place of a fresh one.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Each call gives a new connection owned by the caller, and the first call in a test also
    // creates the file. Used as a temporary, the connection lasts until the end of the full
    // expression, long enough for the query around it.
    std::unique_ptr<Connection> open() { return openDatabase(databaseSettings(folder_)); }

    std::filesystem::path folder_;
};

TEST_F(ServerFolder, FreshFolderGetsTheSeededDatabase)
{
    auto db = open();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Data" / "Tarvix_Express.db"));
    // The .new name belongs to a creation in progress, so nothing may remain under it once the
    // database is open.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Data" / "Tarvix_Express.db.new"));

    // The administrator row, found the way the login spells it.
    const Rows admin = query(*db,
        "SELECT vUserName, vGroup, vPassword, bIsUse FROM sys_systemuser "
        "WHERE vUserName = 'ADMIN'");
    // Stops on any other count, because the lines below index the first row.
    ASSERT_EQ(admin.size(), 1u);
    // The search said 'ADMIN' and the stored 'admin' comes back: comparison ignores case, but the
    // value keeps its spelling.
    EXPECT_EQ(admin[0][0].asText(), "admin");
    EXPECT_EQ(admin[0][1].asText(), "A0");
    EXPECT_EQ(admin[0][2].asText(), "admin");
    // Here 1 blocks an account: the login test in tst_procedures.cpp sets this flag and gets the
    // frozen message. The seeded administrator needs 0 to get in.
    EXPECT_EQ(admin[0][3].asInteger(), 0);
    // passwords compare with their letter case, unlike every other text
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM Sys_SystemUser WHERE vUserName = 'admin' AND vPassword = 'ADMIN'")
                  .asInteger(),
        0);
    EXPECT_EQ(scalar(*db, "SELECT vGroupName FROM Sys_Group WHERE vGroupID = 'a0'").asText(), "系统管理员");
    EXPECT_EQ(
        scalar(*db, "SELECT count(*) FROM Sys_SystemUser WHERE vUserName = 'sales' AND vGroup = 'B1'").asInteger(), 1);

    // Each option must be there exactly once: 0 means a missing seed row, 2 a doubled key. The
    // option name is added to the message because the loop alone would not show which one failed.
    for (const char* option : {"CustomMenu", "ShowAlartMsg", "PageSizeItems", "AutoTaskCount", "DeleteAfterTrans",
             "TransRecord", "TransDate", "SMSType", "SMSControl", "SMSCharControl", "SMSOrgAddr", "WebSite",
             "CompanyName", "City", "CompanyCustomerNo", "CompanyCustomerName", "ActionRights"})
        EXPECT_EQ(
            scalar(*db, std::string("SELECT count(*) FROM Sys_Options WHERE vKeyName = '") + option + "'").asInteger(),
            1)
            << option;
    EXPECT_EQ(scalar(*db, "SELECT vKeyValue FROM Sys_Options WHERE vKeyName = 'ShowAlartMsg'").asText(), "是");
    EXPECT_EQ(scalar(*db, "SELECT vKeyValue FROM Sys_Options WHERE vKeyName = 'CompanyCustomerNo'").asText(), "0");
    EXPECT_GT(scalar(*db, "SELECT count(*) FROM Cust_Customer").asInteger(), 0);
    EXPECT_GT(scalar(*db, "SELECT count(*) FROM Dic_Department").asInteger(), 0);
}

TEST_F(ServerFolder, ExistingDatabaseIsOpenedNotRecreated)
{
    // Emptying a seeded table marks the file. If a later open built the database anew, the demo
    // customers would be back and the last count would not be 0.
    open()->execute("DELETE FROM Cust_Customer");
    // False means that a database was found and nothing was created.
    EXPECT_FALSE(createDatabaseIfMissing(databaseSettings(folder_)));
    EXPECT_EQ(scalar(*open(), "SELECT count(*) FROM Cust_Customer").asInteger(), 0);
}

TEST_F(ServerFolder, LeftoverOfAnInterruptedCreationIsReplaced)
{
    std::filesystem::create_directories(folder_ / "Data");
    // This text is no SQLite database, so creation has to discard the file and start over;
    // building on top of it could not work.
    std::ofstream(folder_ / "Data" / "Tarvix_Express.db.new") << "half a database";
    EXPECT_TRUE(createDatabaseIfMissing(databaseSettings(folder_)));
    EXPECT_EQ(scalar(*open(), "SELECT count(*) FROM Sys_SystemUser WHERE vUserName = 'admin'").asInteger(), 1);
}

TEST_F(ServerFolder, EmptyFileIsTakenAsMissing)
{
    std::filesystem::create_directories(folder_ / "Data");
    // Opening the stream creates the file with zero bytes. SQLite takes such a file for a valid
    // database without tables, so a mere test for existence would lead to an open database that
    // lacks the whole schema.
    std::ofstream(folder_ / "Data" / "Tarvix_Express.db").flush();
    EXPECT_TRUE(createDatabaseIfMissing(databaseSettings(folder_)));
    EXPECT_EQ(scalar(*open(), "SELECT count(*) FROM Sys_SystemUser WHERE vUserName = 'admin'").asInteger(), 1);
}

TEST(DatabaseType, ChosenByDbTypeText)
{
    // An empty name selects SQLite, so settings without a database type still work. An unknown
    // name throws instead of falling back to the default.
    EXPECT_EQ(databaseTypeFromName(""), DatabaseType::SQLite);
    EXPECT_EQ(databaseTypeFromName("sqlite"), DatabaseType::SQLite);
    EXPECT_EQ(databaseTypeFromName("PostgreSQL"), DatabaseType::PostgreSQL);
    EXPECT_EQ(databaseTypeFromName("postgresql"), DatabaseType::PostgreSQL);
    EXPECT_THROW(databaseTypeFromName("MSSQL"), std::invalid_argument);
    EXPECT_EQ(databaseSettings("/srv/tarvix").path, "/srv/tarvix/Data/Tarvix_Express.db");
    EXPECT_EQ(databaseSettings("/srv/tarvix", DatabaseType::PostgreSQL).type, "PostgreSQL");
    // PostgreSQL is a known type, yet creation throws for these settings, and with a DbError
    // rather than the invalid_argument that an unknown name gives.
    EXPECT_THROW(
        createDatabaseIfMissing(databaseSettings("/srv/tarvix", DatabaseType::PostgreSQL)), tarvix::db::DbError);
}

struct SqlCase {
    const char* sql;
    Value expected;
};

TEST_F(ServerFolder, DatabaseFunctionsAnswerOnTheConnection)
{
    // Calling the functions through SQL also covers their registration, the case of their names
    // and NULL arguments. The matching functions turn NULL into 0, which filters can compare,
    // while strToPY and GroupDate pass NULL on.
    auto db = open();
    // IntersectStr reads two-character codes, so 'A0B1' and 'C2B1' share B1 and give 1. DepControl
    // takes an owner's and a manager's user name and looks up their departments; depcontrolcodes
    // takes the department codes themselves. The last two cases count the same customers with
    // either form, so both must reach 3.
    const SqlCase cases[] = {
        {"SELECT IntersectStr('A0B1', 'C2B1')", Value(1)},
        {"SELECT intersectstr(NULL, 'A0')", Value(0)},
        {"SELECT intersectstr('', 'A0')", Value(0)},
        {"SELECT strToPY('北京市')", Value("BJS")},
        {"SELECT strtopy(NULL) IS NULL", Value(1)},
        {"SELECT GroupDate('2026-03-05 10:00:00', '按季')", Value("2026-Q1")},
        {"SELECT groupdate(NULL, '按日') IS NULL", Value(1)},
        {"SELECT DepControl('sales', 'manager')", Value(1)}, // 0201 lies below the managed 02
        {"SELECT DepControl('manager', 'sales')", Value(0)}, // sales manages nothing
        {"SELECT DepControl('nobody', 'admin')", Value(0)},
        {"SELECT DepControl(NULL, 'admin')", Value(0)},
        {"SELECT depcontrolcodes('0201', '01;02')", Value(1)},
        {"SELECT depcontrolcodes(NULL, '02')", Value(0)},
        // the manager's part of the rights filter: his own and his salesman's customers
        {"SELECT count(*) FROM Cust_Customer WHERE DepControl(vOwner, 'manager') > 0", Value(3)},
        {"SELECT count(*) FROM Cust_Customer c WHERE (SELECT depcontrolcodes(o.vDepartCode, u.vControlDepart) "
         "FROM Sys_SystemUser o, Sys_SystemUser u WHERE o.vUserName = c.vOwner AND u.vUserName = 'manager') > 0",
            Value(3)},
    };
    for (const auto& c : cases) {
        const Rows rows = query(*db, c.sql);
        ASSERT_EQ(rows.size(), 1u) << c.sql;
        EXPECT_EQ(rows[0][0], c.expected) << c.sql;
    }
}

TEST_F(ServerFolder, GroupDateRefusalNamesThePeriod)
{
    auto db = open();
    try {
        query(*db, "SELECT GroupDate('2026-03-05', '按旬')");
        // By default FAIL returns from the test and does not throw, so the handler below cannot
        // swallow it.
        FAIL() << "an unknown period must fail the statement";
    } catch (const std::exception& e) {
        // The exception type is left open. What counts is that the period's name survives the way
        // from the function through SQLite into the error text.
        EXPECT_NE(std::string(e.what()).find("按旬"), std::string::npos) << e.what();
    }
}

TEST_F(ServerFolder, FunctionSettingsViewWritesThroughToFunctions)
{
    auto db = open();
    // SQLite does not write to a view by itself; INSTEAD OF triggers must carry the insert, update
    // and delete over to Sys_Functions.
    db->execute("INSERT INTO View_Sys_Functions (vFunctionName, vAlias, vTableName, bActionRight) "
                "VALUES ('测试.视图功能', '测试.视图功能', 'Cust_Customer', 1)");
    // The key is read from the table, not from the view, which proves that the insert arrived
    // there; scalar throws if it did not.
    const std::int64_t key = scalar(*db, "SELECT iNo FROM Sys_Functions WHERE vFunctionName = '测试.视图功能'").asInteger();
    db->execute("UPDATE View_Sys_Functions SET vOrderField = 'iCustomerNo', vOrderType = ' DESC' "
                "WHERE iNo = "
        + std::to_string(key));
    const Rows row = query(*db,
        "SELECT vOrderField, vOrderType, bActionRight, bVisible, bShare "
        "FROM Sys_Functions WHERE iNo = "
            + std::to_string(key));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].asText(), "iCustomerNo");
    EXPECT_EQ(row[0][1].asText(), " DESC");
    EXPECT_EQ(row[0][2].asInteger(), 1);
    EXPECT_EQ(row[0][3].asInteger(), 1); // columns outside the view keep their defaults
    EXPECT_EQ(row[0][4].asInteger(), 0);
    db->execute("DELETE FROM View_Sys_Functions WHERE iNo = " + std::to_string(key));
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM Sys_Functions WHERE vFunctionName = '测试.视图功能'").asInteger(), 0);
}

TEST_F(ServerFolder, ViewsMadeThroughTheExecutorAnswerTheReportsCatalogueQueries)
{
    auto db = open();
    // Declared before the executor that is given it, so it is destroyed after it.
    tarvix::db::TranslationCache cache;
    tarvix::db::Executor executor(*db, cache);
    // The report wizard's list of views and the cube's view source, as the report plug-in asks.
    auto reportViews = [&] {
        const auto result
            = executor.query(" select Name from sysobjects where xtype='V' and name like 'View_SQLCube_%' ");
        std::vector<std::string> names;
        for (const auto& row : result.value().rows)
            names.push_back(row.at(0).asText());
        return names;
    };
    // Gives "(none)" when the catalogue has no entry, so a missing view shows as a plain mismatch
    // and not as an exception. The name goes into the SQL text as it is and must hold no quote.
    auto viewSource = [&](const std::string& name) {
        const auto result = executor.query("SELECT t.text FROM sysobjects a INNER JOIN syscomments t ON a.id = t.id "
                                           "WHERE a.xtype = 'v' AND a.name = '"
            + name + "'");
        const auto& rows = result.value().rows;
        return rows.empty() ? std::string("(none)") : rows.front().at(0).asText();
    };

    // The demo's report view comes with a new database.
    const std::vector<std::string> demo {"View_SQLCube_客户跟进"};
    EXPECT_EQ(reportViews(), demo);
    // Comparing the opening is enough to show that the line break after AS was kept.
    EXPECT_TRUE(viewSource(demo[0]).starts_with("CREATE VIEW View_SQLCube_客户跟进 AS\nSELECT r.vSeller AS 业务员"));
    // The view gives one row for each record of type 客户, so lost or doubled records would make the
    // counts differ.
    EXPECT_EQ(query(*db, "SELECT count(*) FROM View_SQLCube_客户跟进").front().front().asInteger(),
        query(*db, "SELECT count(*) FROM Cust_Record WHERE vType = '客户'").front().front().asInteger());
    // Removes the demo view so that the lists below hold just the views made here.
    executor.execute("DROP VIEW View_SQLCube_客户跟进");

    // In T-SQL the + joins texts, whereas SQLite would add numbers. The view must therefore be
    // created from translated SQL while the catalogue keeps the untranslated text.
    const std::string created = "CREATE VIEW View_SQLCube_Owners AS SELECT vOwner AS 业务员, vCustomerName + '/' + "
                                "vShortName AS 客户 FROM Cust_Customer";
    executor.execute(created);
    EXPECT_EQ(reportViews(), std::vector<std::string> {"View_SQLCube_Owners"});
    EXPECT_EQ(viewSource("View_SQLCube_Owners"), created); // as written, not as SQLite keeps it
    // "top 0" returns no rows but still the column list, here 业务员 and 客户.
    EXPECT_EQ(executor.query("select top 0 * from View_SQLCube_Owners")->columns.size(), 2u);

    // SQLite has no ALTER VIEW, so the view has to be replaced. Its name must still be listed
    // once, and the stored source becomes the ALTER text itself.
    const std::string altered = "ALTER VIEW View_SQLCube_Owners AS SELECT vOwner AS 业务员 FROM Cust_Customer";
    executor.execute(altered);
    EXPECT_EQ(reportViews(), std::vector<std::string> {"View_SQLCube_Owners"});
    EXPECT_EQ(viewSource("view_sqlcube_owners"), altered);

    // A failing batch leaves neither the view nor its entry.
    EXPECT_THROW(executor.execute("CREATE VIEW View_SQLCube_Broken AS SELECT vOwner FROM Cust_Customer; "
                                  "insert into No_Such_Table values (1)"),
        std::exception);
    // The CREATE VIEW is valid on its own, so the list stays at one name only if the failing
    // insert takes the view back with it.
    EXPECT_EQ(reportViews(), std::vector<std::string> {"View_SQLCube_Owners"});

    executor.execute("DROP VIEW view_sqlcube_owners");
    EXPECT_TRUE(reportViews().empty());
    EXPECT_EQ(viewSource("View_SQLCube_Owners"), "(none)");
    // SQLite's own catalogue is asked as well, since the emulated one could be empty while the
    // view still existed.
    EXPECT_EQ(
        scalar(*db, "SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name LIKE 'View_SQLCube%'").asInteger(),
        0);
}

// The sql text may hold several statements parted by ';'. The check must yield at least one row,
// because scalar throws on none.
struct ColumnCase {
    const char* sql; // a write that should succeed
    const char* check; // and what it leaves
    Value expected;
};

TEST_F(ServerFolder, ColumnDefaultsAndRules)
{
    auto db = open();
    // The cases share one database and run in order. The second updates the row the first
    // inserted, and the checks without a WHERE rely on tables that start empty. In the last case
    // Sys_Log gets keys 1 and 2, loses 2 and gets another row: that must be 3, where a plain
    // SQLite integer key would hand out 2 again.
    const ColumnCase cases[] = {
        // a posted NULL flag becomes the default instead of failing the save
        {"INSERT INTO Sys_FileBase (vFileName, vExt, bShare) VALUES ('A\\B', '.rpt', NULL)",
            "SELECT bShare FROM Sys_FileBase WHERE vFileName = 'a\\b'", Value(0)},
        // file rows are found by name and extension without regard to case
        {"UPDATE Sys_FileBase SET vOwner = 'admin' WHERE (vFileName || vExt) COLLATE NOCASE = 'a\\B.RPT'",
            "SELECT vOwner FROM Sys_FileBase WHERE vExt = '.RPT'", Value("admin")},
        // the audit insert names no time: the default stamps it as 'yyyy-mm-dd hh:nn:ss'
        {"INSERT INTO Sys_RecordEdit (vTableName, vCheckField, iKeyvalue) VALUES ('Cust_Customer', 'vOwner', 1)",
            "SELECT dEditDate GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
            "FROM Sys_RecordEdit",
            Value(1)},
        // user rows of action rights leave the role code NULL, never ''
        {"INSERT INTO Sys_ActionRight (vFunctionName, vUserName, vActions) VALUES ('业务.客户', 'sales', '[新增]')",
            "SELECT vGroupID IS NULL FROM Sys_ActionRight WHERE vUserName = 'sales'", Value(1)},
        // appending a grant to a record posted without allowed users keeps the grant
        {"INSERT INTO Cust_Customer (vCustomerName, vAllowedUsers) VALUES ('追加', NULL); "
         "UPDATE Cust_Customer SET vAllowedUsers = vAllowedUsers || ',li,' WHERE vCustomerName = '追加'",
            "SELECT vAllowedUsers FROM Cust_Customer WHERE vCustomerName = '追加'", Value(",li,")},
        // messages start pending
        {"INSERT INTO Msg_Message (vReceiver, vMessage) VALUES ('sales', 'x')", "SELECT bComplete FROM Msg_Message",
            Value(0)},
        // a deleted key is not issued again
        {"INSERT INTO Sys_Log (vOperation) VALUES ('打开'); INSERT INTO Sys_Log (vOperation) VALUES ('关闭'); "
         "DELETE FROM Sys_Log WHERE iNo = 2; INSERT INTO Sys_Log (vOperation) VALUES ('打开')",
            "SELECT max(iNo) FROM Sys_Log", Value(3)},
    };
    for (const auto& c : cases) {
        db->execute(c.sql);
        EXPECT_EQ(scalar(*db, c.check), c.expected) << c.sql;
    }

    // The schema itself has to refuse these writes. 'Admin' clashes with the seeded 'admin'
    // because the unique key ignores case. 'AB1' has three characters, while intersectStr reads
    // role codes in steps of two, so it would shift the codes behind it.
    for (const char* bad : {"INSERT INTO Sys_Group (vGroupID, vGroupName) VALUES ('C1', '系统管理员')", // name taken
             "INSERT INTO Sys_SystemUser (vUserName) VALUES ('Admin')", // login taken
             "INSERT INTO Cust_Customer (vCustomerName, bShare) VALUES ('x', 2)", // flag 0/1
             "INSERT INTO Sys_Group (vGroupID, vGroupName) VALUES ('AB1', 'x')", // role code shape
             "INSERT INTO Sys_UserProperties (vUserCode, vPropertyCode) VALUES ('', 'p')"})
        EXPECT_THROW(db->execute(bad), tarvix::db::DbError) << bad;
}

// The naming rule of the columns holds for every table: the type letter decides the declared
// type, text columns ignore case and declare their size, and the integer key comes first.
TEST_F(ServerFolder, EveryColumnFollowsItsTypeLetter)
{
    auto db = open();
    // sqlite_sequence is SQLite's own table for AUTOINCREMENT counters and does not follow the
    // naming rule.
    const Rows tables = query(*db,
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' "
        "AND name <> 'sqlite_sequence'");
    // Keeps the loop from passing merely because it found few tables or none.
    ASSERT_GT(tables.size(), 30u);
    for (const auto& table : tables) {
        const std::string name = table[0].asText();
        const std::string sql = table[1].asText();
        const Rows columns = query(*db, "SELECT name, type, pk FROM pragma_table_info('" + name + "')");
        ASSERT_FALSE(columns.empty()) << name;
        // pk is the column's place in the primary key: 1 for its first column, 0 for a column
        // outside it.
        EXPECT_EQ(columns[0][2].asInteger(), 1) << name << ": the key is the first column";
        EXPECT_NE(sql.find("AUTOINCREMENT"), std::string::npos) << name;
        for (const auto& column : columns) {
            const std::string col = column[0].asText();
            const std::string type = column[1].asText();
            // These two names carry no type letter and are exempt from the rule.
            if (col == "Caption" || col == "Hint")
                continue;
            // Must come before the letter checks: an img column starts with 'i' and has a small
            // second letter, so it would fail as a misnamed INTEGER.
            if (col.rfind("img", 0) == 0) {
                EXPECT_EQ(type, "BLOB") << name << "." << col;
                continue;
            }
            ASSERT_GE(col.size(), 2u) << name << "." << col;
            const char letter = col[0];
            // The capital shows that the first letter is a prefix: iUserNo passes, a plain word
            // such as "name" does not.
            EXPECT_TRUE(col[1] >= 'A' && col[1] <= 'Z') << name << "." << col;
            switch (letter) {
            case 'i':
                EXPECT_EQ(type, "INTEGER") << name << "." << col;
                break;
            case 'n':
                EXPECT_EQ(type, "REAL") << name << "." << col;
                break;
            case 'b':
                // SQLite keeps the declared type word as written, so FLAG and DATETIME can be
                // compared although it has no such storage types.
                EXPECT_EQ(type, "FLAG") << name << "." << col;
                break;
            case 'd':
                EXPECT_EQ(type, "DATETIME") << name << "." << col;
                break;
            case 'v':
                EXPECT_TRUE(std::regex_match(type, std::regex(R"(VARCHAR\(\d+\))"))) << name << "." << col;
                // The password column is left out because it must compare with its letter case.
                if (col != "vPassword") {
                    EXPECT_TRUE(
                        std::regex_search(sql, std::regex("\\b" + col + R"(\s+VARCHAR\(\d+\) COLLATE GBKNOCASE)")))
                        << name << "." << col << " must be in the text order";
                }
                break;
            default:
                // A new type letter needs its own case above, or its columns end here.
                ADD_FAILURE() << name << "." << col << " has no type letter";
            }
        }
    }
}

} // namespace
