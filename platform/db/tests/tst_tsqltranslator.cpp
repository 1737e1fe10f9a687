// Golden translations of the system's T-SQL texts, refusals, idempotence and the cache.
#include "platform/db/dberror.h"
#include "platform/db/translationcache.h"
#include "platform/db/tsqllexer.h"
#include "platform/db/tsqltranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <limits>
#include <thread>

using namespace tarvix::db;

namespace {

// Token streams, so whitespace and keyword case are not part of the contract.
std::vector<std::string> tokens(const std::string& sql)
{
    // Lexes the text with the translator's own lexer and keeps one string per token, so two SQL
    // texts compare equal when they differ only in spacing or in the case of words. "SELECT  a"
    // and "select a" both give {"select", "a"}.
    std::vector<std::string> r;
    for (const auto& t : lexTsql(sql)) {
        // The end marker carries no SQL, so it is left out of the comparison.
        if (t.kind == Token::Kind::End)
            continue;
        // Copies the token's text, because the lower-casing below works in place while the loop
        // sees the token as const.
        std::string s = t.text;
        // Only bare words are folded. String literals and quoted names keep their case, so a
        // translation that changed 'A\B.rpt' to lower case would still fail. Taking the byte as
        // unsigned char matters: tolower is undefined for negative values, and the bytes of the
        // Chinese names can be negative in a plain char.
        if (t.kind == Token::Kind::Word)
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        r.push_back(s);
    }
    return r;
}

// One row of the table below. The construct is only a label printed on failure. It need not be
// unique, and several rows share one, because the generated test names come from the row's index.
struct Golden {
    const char* construct;
    const char* tsql;
    const char* sqlite; // statements joined by ";"
};

// Each row runs through both GoldenTranslation tests, so its expected text must also survive a
// second translation unchanged. A '+' with text on either side becomes '||', and the whole chain
// is bracketed before COLLATE GBKNOCASE, because COLLATE binds tighter than '||' in SQLite and
// would otherwise cover only the last operand. With vFileName + vExt = 'a.st_x' the comparison
// thus sees (vFileName || vExt) COLLATE GBKNOCASE. Additions without text, such as iB+iC, keep
// their '+'.
const Golden kGolden[] = {
    // TOP n -> LIMIT n in the same SELECT
    {"top", "select top 1 * from Cust_Customer where iCustomerNo = 5",
        "select * from Cust_Customer where iCustomerNo = 5 LIMIT 1"},
    {"top", " Select top 1 vOwner FROM Cust_Customer Where iCustomerNo=7 and bShare=1",
        "Select vOwner FROM Cust_Customer Where iCustomerNo=7 and bShare=1 LIMIT 1"},
    {"top 0 probe", "select top 0 * from View_SQLCube_Sales", "select * from View_SQLCube_Sales LIMIT 0"},
    {"top 0 probe", "Select top 0 * from Sys_RecordDelete", "Select * from Sys_RecordDelete LIMIT 0"},
    {"top in a derived table",
        "Select * from ( Select Top 40 *,row_number() over (order by iNo ASC) Row_numberID From (select * from "
        "Sys_Log) a ) t  "
        "Where Row_numberID > 20",
        "Select * from ( Select *,row_number() over (order by iNo ASC) Row_numberID From (select * from Sys_Log) a "
        "LIMIT 40 ) t "
        "Where Row_numberID > 20"},
    {"top after the derived table's order by",
        "select * from (select distinct top 5 vName from T order by vName desc) x where 1=1",
        "select * from (select distinct vName from T order by vName desc LIMIT 5) x where 1=1"},
    {"mixed-case keywords", "SeLeCt ToP 3 vName FrOm Sys_SystemUser", "SeLeCt vName FrOm Sys_SystemUser LIMIT 3"},

    // '+' between texts
    {"concatenation", "Select vFileName from Sys_Filebase Where vFileName + vExt= 'A\\B.rpt'",
        "Select vFileName from Sys_Filebase Where (vFileName || vExt) COLLATE GBKNOCASE= 'A\\B.rpt'"},
    {"concatenation",
        "SELECT COUNT(*) FROM Sys_FileBase WHERE vFileName + vExt = 'a.st_x' AND vFileName + vExt <> 'b.st_x'",
        "SELECT COUNT(*) FROM Sys_FileBase WHERE (vFileName || vExt) COLLATE GBKNOCASE = 'a.st_x' AND (vFileName || "
        "vExt) COLLATE GBKNOCASE <> 'b.st_x'"},
    {"concatenation with a literal first",
        "select vFileName, vDescription from Sys_FileBase where vExt='.st_Cust' and (bShare=1 or vOwner='li' or "
        "charindex(';li;',';'+ vAllowedUsers)>0 ) order by vFileName",
        "select vFileName, vDescription from Sys_FileBase where vExt='.st_Cust' and (bShare=1 or vOwner='li' or "
        "charindex(';li;',(';'|| vAllowedUsers) COLLATE GBKNOCASE)>0 ) order by vFileName"},
    {"concatenation chain", " Select vRelationName+'='+vApplink + '|' + vKeyField  From Sys_ReportRelation ",
        "Select (vRelationName||'='||vApplink || '|' || vKeyField) COLLATE GBKNOCASE From Sys_ReportRelation"},
    {"concatenation in SET",
        " Update Cust_Customer Set vAllowedUsers =  vAllowedUsers +',li,' Where iCustomerNo in (1,2 )",
        "Update Cust_Customer Set vAllowedUsers = (vAllowedUsers ||',li,') COLLATE GBKNOCASE Where iCustomerNo in (1,2 "
        ")"},
    {"concatenation, dbo. and charindex",
        "select vDictTableName,vDictTableCaption from Dic_DictEditor WHERE (bShare=1 or "
        "charindex(',li,',','+vAllowedUsers "
        "+',')>0 or dbo.intersectstr(vAllowedGroups,'B1' )>0) ORDER BY vDictTableCaption",
        "select vDictTableName,vDictTableCaption from Dic_DictEditor WHERE (bShare=1 or "
        "charindex(',li,',(','||vAllowedUsers "
        "||',') COLLATE GBKNOCASE)>0 or intersectstr(vAllowedGroups,'B1' )>0) ORDER BY vDictTableCaption"},
    {"integer addition stays", "select iA + 1, iB+iC from T", "select iA + 1, iB+iC from T"},
    {"qualified text column", "select A.vX + ',' from T A", "select (A.vX || ',') COLLATE GBKNOCASE from T A"},
    {"text function operand", "select replace(vName,'a','b') + iNo from T",
        "select (replace(vName,'a','b') || iNo) COLLATE GBKNOCASE from T"},
    {"joined group joined again", "select (vA + 'x') + iB from T",
        "select (((vA || 'x') COLLATE GBKNOCASE) || iB) COLLATE GBKNOCASE from T"},
    {"parameter with concatenation", "Update Sys_Filebase set imgFileData = :x where vFileName + vExt= 'a.rpt'",
        "Update Sys_Filebase set imgFileData = :x where (vFileName || vExt) COLLATE GBKNOCASE= 'a.rpt'"},

    // literals, comments and names are never rewritten inside
    {"literal protection", "select 'a+b', '[x]', 'it''s', '-- x', 'top 1', 'GetDate()', 'dbo.f(' from T",
        "select 'a+b', '[x]', 'it''s', '-- x', 'top 1', 'GetDate()', 'dbo.f(' from T"},
    {"comment protection", "select vName -- top 1 + 'x' isnull(\nfrom T /* [x] DateDiff(d */",
        "select vName -- top 1 + 'x' isnull(\nfrom T /* [x] DateDiff(d */"},

    // functions
    {"datediff word", "select * from Cust_Record where DateDiff(d,dDate,'2024-03-05' )=0",
        "select * from Cust_Record where datediff('d',dDate,'2024-03-05' )=0"},
    {"datediff with getdate", "select * from Cust_Record where DateDiff(d,dRemindDate,GetDate())<= 7",
        "select * from Cust_Record where datediff('d',dRemindDate,GetDate())<= 7"},
    {"getdate", " SELECT * FROM Msg_Message where bComplete = 0  AND (dTime is NULL OR GetDate() > dTime)",
        "SELECT * FROM Msg_Message where bComplete = 0 AND (dTime is NULL OR GetDate() > dTime)"},
    {"getdate in insert ... select",
        "Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor, "
        "dEditDate)  "
        "Select '客户','Cust_Customer', 'vOwner', iCustomerNo, vOwner,'wang', 'li',  Getdate() From Cust_Customer "
        "Where iCustomerNo in (1,2)",
        "Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor, "
        "dEditDate) "
        "Select '客户','Cust_Customer', 'vOwner', iCustomerNo, vOwner,'wang', 'li', Getdate() From Cust_Customer "
        "Where iCustomerNo in (1,2)"},
    {"isnull", "Select isnull(客户,'合计') as 客户 from V", "Select ifnull(客户,'合计') as 客户 from V"},
    {"isnull and charindex",
        " SELECT MAX(ISNULL(g.iCustCount,0)) FROM Sys_Group g  INNER JOIN Sys_SystemUser s ON  CharIndex(g.vGroupID, "
        "s.vGroup) "
        "> 0 WHERE s.vUserName='li'",
        "SELECT MAX(ifnull(g.iCustCount,0)) FROM Sys_Group g INNER JOIN Sys_SystemUser s ON CharIndex(g.vGroupID, "
        "s.vGroup) "
        "> 0 WHERE s.vUserName='li'"},
    {"dbo. functions",
        "select * from Cust_Customer where ((bShare=1) or (vOwner='li') or charindex(',li,',vAllowedUsers )>0 or "
        "dbo.intersectstr(vAllowedGroups,'B1' )>0 or dbo.DepControl(vOwner,'li' )>0 )",
        "select * from Cust_Customer where ((bShare=1) or (vOwner='li') or charindex(',li,',vAllowedUsers )>0 or "
        "intersectstr(vAllowedGroups,'B1' )>0 or DepControl(vOwner,'li' )>0 )"},
    {"dbo.strToPY", "select vCustomerName from Cust_Customer where  dbo.strToPY(vCustomerName) LIKE '%zs%'",
        "select vCustomerName from Cust_Customer where strToPY(vCustomerName) LIKE '%zs%'"},
    {"dbo.GroupDate",
        "select distinct dbo.GroupDate(日期,'按月') as f1 from (select * from View_SQLCube_Sales) v order by f1",
        "select distinct GroupDate(日期,'按月') as f1 from (select * from View_SQLCube_Sales) v order by f1"},
    {"dbo.dbo. prefixes at once", "select dbo.dbo.GroupDate(dDate,'按月'), dbo.dbo.T.vName from dbo.dbo.T",
        "select GroupDate(dDate,'按月'), T.vName from T"},
    {"quoted function names joined to a text",
        "select vName + dbo.\"GroupDate\"(dDate,'按月'), dbo.\"GroupDate\"(dDate,'按年') + vName from T",
        "select (vName || \"GroupDate\"(dDate,'按月')) COLLATE GBKNOCASE, (\"GroupDate\"(dDate,'按年') || vName) "
        "COLLATE GBKNOCASE from T"},
    {"round with one argument", "select round(nAmount), round(nAmount, 2) from T",
        "select round(nAmount), round(nAmount, 2) from T"},
    {"substring", "select substring(vName, 1, 2) from T", "select substr(vName, 1, 2) from T"},

    // names and aliases
    {"N literal", "select N'张三' as vName", "select '张三' as vName"},
    {"bracketed names", "select sum(金额) as [金额.合计#金额], [vName], [order] from V order by [金额.合计#金额] desc",
        "select sum(金额) as \"金额.合计#金额\", vName, \"order\" from V order by \"金额.合计#金额\" desc"},
    {"string alias", "select vName AS 'vAllowedGroups', 1 as 'a b' from T",
        "select vName AS vAllowedGroups, 1 as \"a b\" from T"},
    {"chinese aliases without AS", " Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel ",
        "Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel"},
    {"catalogue views",
        "SELECT t.text FROM sysobjects a INNER JOIN syscomments t ON a.id = t.id WHERE a.xtype = 'v' AND a.name = "
        "'View_SQLCube_Sales'",
        "SELECT t.text FROM sysobjects a INNER JOIN syscomments t ON a.id = t.id WHERE a.xtype = 'v' AND a.name = "
        "'View_SQLCube_Sales'"},
    {"catalogue views", " select Name from sysobjects where xtype='V' and name like 'View_SQLCube_%' ",
        "select Name from sysobjects where xtype='V' and name like 'View_SQLCube_%'"},

    // batches
    {"scope_identity batch", "insert into Sys_Log(vOperation) values ('打开') SELECT SCOPE_IDENTITY() AS 'IDENTITY' ",
        "insert into Sys_Log(vOperation) values ('打开'); SELECT last_insert_rowid() AS IDENTITY"},
    {"scope_identity on a new line", "insert into Sys_Log(vOperation) values ('x')\nselect SCOPE_IDENTITY()",
        "insert into Sys_Log(vOperation) values ('x'); select last_insert_rowid()"},
    {"insert values insert values",
        " Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor) "
        "Values "
        "('客户','Cust_Customer','vTel',5,'1','2','li') Insert into Sys_RecordEdit(vReceiptType, vTableName, "
        "vCheckField, "
        "iKeyvalue, vValue, vValueEdit, vEditor) Values ('客户','Cust_Customer','vFax',5,'3','4','li')",
        "Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor) "
        "Values "
        "('客户','Cust_Customer','vTel',5,'1','2','li'); Insert into Sys_RecordEdit(vReceiptType, vTableName, "
        "vCheckField, "
        "iKeyvalue, vValue, vValueEdit, vEditor) Values ('客户','Cust_Customer','vFax',5,'3','4','li')"},
    {"delete delete", " Delete from Doc_Main where iNo = 3 Delete from Doc_Detail where iMainNo = 3",
        "Delete from Doc_Main where iNo = 3; Delete from Doc_Detail where iMainNo = 3"},
    {"insert then update",
        " Insert into Sys_RecordDelete(vTableName, iKeyvalue, vValue, vUserName) Values ('Cust_Customer',4,'{}','li') "
        "Update Cust_Customer Set bDeleted = 1 Where iCustomerNo = 4",
        "Insert into Sys_RecordDelete(vTableName, iKeyvalue, vValue, vUserName) Values ('Cust_Customer',4,'{}','li'); "
        "Update Cust_Customer Set bDeleted = 1 Where iCustomerNo = 4"},
    {"union is one statement", "select vName from A union all select vName from B",
        "select vName from A union all select vName from B"},

    // UPDATE T ... FROM T AS C, (...) AS B
    {"update from (rights save)",
        " UPDATE Sys_Functions SET vAllowedUsers=B.vAllowedUsers  FROM Sys_Functions AS C,    (    SELECT "
        "A.vFunctionName,  "
        "        Replace(A.vAllowedUsers, ',li,', ',') AS 'vAllowedUsers'     FROM Sys_Functions AS A     WHERE "
        "vAllowedUsers "
        "LIKE '%li%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedUsers LIKE '%li%'  AND "
        "C.vFunctionName "
        "IN ('客户.新增','客户.修改')",
        "UPDATE Sys_Functions AS C SET vAllowedUsers=B.vAllowedUsers FROM ( SELECT A.vFunctionName, "
        "Replace(A.vAllowedUsers, "
        "',li,', ',') AS vAllowedUsers FROM Sys_Functions AS A WHERE vAllowedUsers LIKE '%li%' ) AS B WHERE "
        "B.vFunctionName=C.vFunctionName AND C.vAllowedUsers LIKE '%li%' AND C.vFunctionName IN "
        "('客户.新增','客户.修改')"},
    {"update from (role deletion)",
        " UPDATE Sys_Functions SET vAllowedGroups=B.vAllowedGroups  FROM Sys_Functions AS C,    (    SELECT "
        "A.vFunctionName, "
        "         Replace(A.vAllowedGroups, ',B1,', ',') AS 'vAllowedGroups'     FROM Sys_Functions AS A     WHERE "
        "vAllowedGroups LIKE '%B1%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedGroups LIKE '%B1%' "
        " AND "
        "C.vFunctionName IN (SELECT vFunctionName FROM Sys_Functions)",
        "UPDATE Sys_Functions AS C SET vAllowedGroups=B.vAllowedGroups FROM ( SELECT A.vFunctionName, "
        "Replace(A.vAllowedGroups, "
        "',B1,', ',') AS vAllowedGroups FROM Sys_Functions AS A WHERE vAllowedGroups LIKE '%B1%' ) AS B WHERE "
        "B.vFunctionName=C.vFunctionName AND C.vAllowedGroups LIKE '%B1%' AND C.vFunctionName IN (SELECT vFunctionName "
        "FROM "
        "Sys_Functions)"},
    {"plain update", "update sys_options set vKeyValue='是' where vKeyName='CustomMenu'",
        "update sys_options set vKeyValue='是' where vKeyName='CustomMenu'"},

    // DELETE T, TRUNCATE
    {"delete without from", "delete sys_FileBase where vFileName+vExt='A\\B.rpt'",
        "delete FROM sys_FileBase where (vFileName||vExt) COLLATE GBKNOCASE='A\\B.rpt'"},
    {"truncate", "truncate table Sys_Log",
        "DELETE FROM Sys_Log; DELETE FROM sqlite_sequence WHERE name = 'Sys_Log' COLLATE NOCASE"},

    // views written in T-SQL on the report script page
    {"create view",
        "CREATE VIEW View_SQLCube_A AS select isnull(vName,'无') as 名称, vFileName + vExt as 文件 from Sys_FileBase",
        "CREATE VIEW View_SQLCube_A AS select ifnull(vName,'无') as 名称, (vFileName || vExt) COLLATE GBKNOCASE as "
        "文件 from "
        "Sys_FileBase"},
    // text columns a table definition declares compare in the text order; a CAST's type does not
    {"create table",
        "create table Doc_Order (iNo int primary key, vName nvarchar(50) not null, vMemo text, vCode char(4) collate "
        "nocase, "
        "vKind varchar(10) default (cast(1 as varchar(10))))",
        "create table Doc_Order (iNo int primary key, vName nvarchar(50) COLLATE GBKNOCASE not null, vMemo text "
        "COLLATE "
        "GBKNOCASE, vCode char(4) collate nocase, vKind varchar(10) COLLATE GBKNOCASE default (cast(1 as "
        "varchar(10))))"},
    {"add column", "alter table sys_nav add vMain varchar(50)",
        "alter table sys_nav add vMain varchar(50) COLLATE GBKNOCASE"},
    {"alter view", "ALTER VIEW dbo.View_SQLCube_A AS select top 5 vName from T",
        "DROP VIEW IF EXISTS View_SQLCube_A; CREATE VIEW View_SQLCube_A AS select vName from T LIMIT 5"},

    // WITH ROLLUP, the two report shapes
    {"rollup (summary)",
        "Select isnull(客户,'合计') as 客户,sum(金额) as [金额.合计#金额], sum( case when 月份='01' then 金额 else 0 "
        "end ) as "
        "[金额.01#e] from (select * from View_SQLCube_Sales) v  where 1=1 group by 客户 with rollup order by "
        "[金额.合计#金额]  desc",
        "SELECT * FROM ( SELECT ifnull(客户,'合计') as 客户,sum(金额) as \"金额.合计#金额\", sum( case when 月份='01' "
        "then 金额 "
        "else 0 end ) as \"金额.01#e\" from (select * from View_SQLCube_Sales) v where 1=1 group by 客户 UNION ALL "
        "SELECT "
        "ifnull(NULL,'合计') as 客户,sum(金额) as \"金额.合计#金额\", sum( case when 月份='01' then 金额 else 0 end ) "
        "as "
        "\"金额.01#e\" from (select * from View_SQLCube_Sales) v where 1=1 ) order by \"金额.合计#金额\" desc"},
    {"rollup (percentage)",
        "select isnull(客户,'合计') as 客户,sum(金额) as 金额,round(cast(sum(金额)*100 as float)/2000,2) as 百分比 "
        "from "
        "(select * from View_SQLCube_Sales) v where 1=1 and abs(金额)>0 group by 客户 with rollup order by 百分比 desc",
        "SELECT * FROM ( select ifnull(客户,'合计') as 客户,sum(金额) as 金额,round(cast(sum(金额)*100 as "
        "float)/2000,2) as 百分比 "
        "from (select * from View_SQLCube_Sales) v where 1=1 and abs(金额)>0 group by 客户 UNION ALL SELECT "
        "ifnull(NULL,'合计') "
        "as 客户,sum(金额) as 金额,round(cast(sum(金额)*100 as float)/2000,2) as 百分比 from (select * from "
        "View_SQLCube_Sales) v "
        "where 1=1 and abs(金额)>0 ) order by 百分比 desc"},
    {"rollup ordered by grouping",
        "Select case when grouping(客户)=1 then '合计' else 客户 end as 客户,sum(金额) as [金额.合计#金额] from "
        "(select * from View_SQLCube_Sales) v group by 客户 with rollup order by grouping(客户) desc, [金额.合计#金额] "
        "desc",
        "SELECT 客户, \"金额.合计#金额\" FROM ( SELECT case when 0=1 then '合计' else 客户 end as 客户,sum(金额) as "
        "\"金额.合计#金额\" , 0 AS \"$grouping\" from (select * from View_SQLCube_Sales) v group by 客户 UNION ALL "
        "SELECT case when 1=1 then '合计' else NULL end as 客户,sum(金额) as \"金额.合计#金额\" , 1 AS \"$grouping\" "
        "from (select * from View_SQLCube_Sales) v ) order by \"$grouping\" desc, \"金额.合计#金额\" desc"},
};

// Holds no state of its own; it only hands one table row to each test run.
class GoldenTranslation : public testing::TestWithParam<Golden> { };

// Translates the row's T-SQL and joins the resulting statements through text(), so a batch that
// splits in two is compared as one token list including the ";" between them. A missing or
// additional separator therefore fails like any other wrong token.
TEST_P(GoldenTranslation, TranslatesToTheExpectedTokens)
{
    const Golden& g = GetParam();
    const std::string out = translateTsql(g.tsql).text();
    // Tokens decide the result, but the message prints the raw output, which is easier to set
    // beside the expected text in the table.
    EXPECT_EQ(tokens(out), tokens(g.sqlite)) << g.construct << "\n  got: " << out;
}

// Feeds the translator its own output, which must come back token for token. This requires it to
// accept the SQLite forms it writes, such as ifnull, substr, LIMIT and last_insert_rowid(), and
// not to wrap an already collated (a || b) a second time. The comparison is with the first result
// and not with the table, so correctness of the first pass is left to the test above.
TEST_P(GoldenTranslation, TranslatingTwiceChangesNothing)
{
    const std::string once = translateTsql(GetParam().tsql).text();
    const std::string twice = translateTsql(once).text();
    EXPECT_EQ(tokens(twice), tokens(once)) << GetParam().construct;
}

// ValuesIn makes one test per row, numbered by position, so inserting a row in the middle shifts
// the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Constructs, GoldenTranslation, testing::ValuesIn(kGolden));

// Each prefix used to cost a move of the whole rest of the text: this one took minutes.
TEST(Translation, HundredsOfThousandsOfDboPrefixesAreStrippedInOnePass)
{
    // Large enough that work growing with the square of the length shows up as a very long run.
    // The expectations below look at the content only; speed is judged by how long the test takes.
    constexpr int kColumns = 200'000;
    // The first column is written here and the loop starts at 1, so the text has exactly kColumns
    // columns with one comma fewer.
    std::string tsql = "select dbo.T.a";
    for (int i = 1; i < kColumns; ++i)
        tsql += ", dbo.T.a";
    // The table carries the prefix too, so both column references and the FROM name are stripped
    // in this text.
    tsql += " from dbo.T";
    const std::string out = translateTsql(tsql).text();
    // Neither the table nor the columns are called dbo, so a single hit means that a prefix was
    // left behind.
    EXPECT_EQ(out.find("dbo"), std::string::npos);
    // 200,000 columns leave 199,999 commas; another count would mean that stripping lost or
    // doubled part of the list.
    EXPECT_EQ(std::count(out.begin(), out.end(), ','), kColumns - 1);
    // The last seven characters, the space before "from" included, show that the end of the text
    // arrived intact. An output shorter than that would make substr throw, which also fails the
    // test.
    EXPECT_EQ(out.substr(out.size() - 7), " from T");
}

// A TOP 0 query becomes LIMIT 0 and returns no rows. Its statement therefore also carries
// probeSql, the same query with LIMIT 1, while a query with any other count, here TOP 1, leaves
// probeSql empty.
TEST(Translation, ZeroRowProbeCarriesItsOneRowTwin)
{
    const auto t = translateTsql("select top 0 * from View_SQLCube_Sales");
    // Has to be fatal: the next line indexes the first statement, which is undefined on an empty
    // list.
    ASSERT_EQ(t.statements.size(), 1u);
    EXPECT_EQ(tokens(t.statements[0].probeSql), tokens("select * from View_SQLCube_Sales LIMIT 1"));
    EXPECT_TRUE(translateTsql("select top 1 * from T").statements[0].probeSql.empty());
}

// Expected result of one view statement. Since a single T-SQL statement can turn into several
// SQLite ones, some fields describe only the last statement and names gathers over all of them.
struct ViewCase {
    const char* tsql;
    const char* sqlite; // statements joined by ";"
    TranslatedStatement::ViewChange change; // of the last statement
    std::vector<std::string> names; // of the statements that change the catalogue
    const char* source; // of the last statement
};

// Besides the SQL, each translated statement reports whether it defines or drops a view, under
// which name, and from which T-SQL text. The cases check these fields together with the
// translation, including statements that leave the views alone and must report None.
TEST(Translation, ViewStatementsNameTheirViewForTheCatalogue)
{
    using Change = TranslatedStatement::ViewChange;
    // Names are expected bare, without dbo. or brackets. ALTER VIEW gives a DROP and a CREATE but
    // lists its name once, so the DROP in front must report None; DROP VIEW with two names gives
    // two statements that both report Dropped. The source of a definition is the T-SQL as written,
    // with N'x', '+' and dbo. still in it, but without the comment at its end. Drops and ordinary
    // statements have an empty source.
    const ViewCase cases[] = {
        {"CREATE VIEW [View_SQLCube_A] AS select N'x' + vName as a from T -- note",
            "CREATE VIEW [View_SQLCube_A] AS select ('x' || vName) COLLATE GBKNOCASE as a from T", Change::Defined,
            {"View_SQLCube_A"}, "CREATE VIEW [View_SQLCube_A] AS select N'x' + vName as a from T"},
        // SQLite cannot alter a view: it is dropped and made again, and only the new text counts.
        {"alter view dbo.View_SQLCube_A as select vName from T",
            "DROP VIEW IF EXISTS View_SQLCube_A; CREATE view View_SQLCube_A as select vName from T", Change::Defined,
            {"View_SQLCube_A"}, "alter view dbo.View_SQLCube_A as select vName from T"},
        {"DROP VIEW View_SQLCube_A", "DROP VIEW View_SQLCube_A", Change::Dropped, {"View_SQLCube_A"}, ""},
        {"drop view if exists dbo.[View_SQLCube_A], View_B;",
            "DROP VIEW IF EXISTS [View_SQLCube_A]; DROP VIEW IF EXISTS View_B", Change::Dropped,
            {"View_SQLCube_A", "View_B"}, ""},
        {"select * from T", "select * from T", Change::None, {}, ""},
        {"drop table T", "drop table T", Change::None, {}, ""},
    };
    for (const auto& c : cases) {
        const auto t = translateTsql(c.tsql);
        // The SQL is compared by tokens, so the lower-case "view" expected after CREATE in the
        // ALTER case is not significant.
        EXPECT_EQ(tokens(t.text()), tokens(c.sqlite)) << c.tsql;
        // Collects the names in statement order, because the comparison below is sensitive to
        // order: View_SQLCube_A must come before View_B.
        std::vector<std::string> names;
        for (const auto& st : t.statements)
            if (st.viewChange != Change::None)
                names.push_back(st.viewName);
        EXPECT_EQ(names, c.names) << c.tsql;
        // back() on an empty list is undefined, so the test stops here if nothing was translated.
        ASSERT_FALSE(t.statements.empty());
        EXPECT_EQ(t.statements.back().viewChange, c.change) << c.tsql;
        // Compared directly and not through tokens(), so spacing and keyword case of the stored
        // source count, as does the removal of the trailing comment.
        EXPECT_EQ(t.statements.back().viewSource, c.source) << c.tsql;
    }
}

// Input and exact expected output of stripDoubleQuotes. Unlike the golden rows these are compared
// character by character, so spaces and line breaks must be kept as well.
struct QuoteCase {
    const char* what;
    std::string text;
    std::string stripped;
};

// stripDoubleQuotes has to follow the lexical state of the text: a double quote goes only where it
// delimits a name, and stays where it is part of a literal, a bracketed name or a comment.
TEST(Translation, DoubleQuotesAreStrippedOnlyOutsideLiteralsNamesAndComments)
{
    // Several rows place an apostrophe where it must not open a literal. In [it's "x"], "y" a
    // scanner that took the apostrophe for a literal would treat the rest as quoted and leave "y"
    // as it is; the don't in both kinds of comment tests the same. A doubled ]] does not end a
    // bracketed name, just as a doubled apostrophe does not end a literal. An unterminated literal
    // reaches to the end of the text, and its quote is kept without an error, whereas
    // translateTsql refuses such a text.
    const QuoteCase cases[] = {
        {"quoted names", R"(select "iNo", "vName" from "Customer")", "select iNo, vName from Customer"},
        {"password literal", R"(select "vName" from T where vPassword='a"b')",
            R"(select vName from T where vPassword='a"b')"},
        {"doubled apostrophe", R"(select 'it''s "ok"', "a")", R"(select 'it''s "ok"', a)"},
        {"national literal", R"(select N'"中文"' "b")", R"(select N'"中文"' b)"},
        {"bracketed name", R"(select [it's "x"], "y" from t)", R"(select [it's "x"], y from t)"},
        {"doubled bracket", R"(select [a]]"b], "c")", R"(select [a]]"b], c)"},
        {"line comment", "select \"a\" -- don't \"keep\"\n, \"b\"", "select a -- don't \"keep\"\n, b"},
        {"block comment", "select /* don't \" */ \"a\"", "select /* don't \" */ a"},
        {"unterminated literal", R"(select 'abc "d)", R"(select 'abc "d)"},
        {"empty", "", ""},
    };
    // The loop uses non-fatal checks, so one failing row does not hide the others; the label tells
    // which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(stripDoubleQuotes(c.text), c.stripped) << c.what;

    // Runs the two steps in the order a caller would use them, stripping first and translating
    // second. The name loses its quotes, while the quote inside the password literal survives both
    // steps.
    EXPECT_EQ(tokens(translateTsql(stripDoubleQuotes("select \"vName\" from T where vPassword='a\"b'")).text()),
        tokens("select vName from T where vPassword='a\"b'"));
    // Unstripped, a double-quoted name stays a quoted name.
    EXPECT_EQ(tokens(translateTsql("select \"vName\" from T").text()), tokens("select \"vName\" from T"));
}

// Expected form of one EXEC. An empty name marks a positional argument; a named one is listed
// without its @, so @from is expected as "from".
struct Call {
    const char* tsql;
    const char* name;
    std::vector<std::pair<std::string, Value>> arguments;
};

// An EXEC is not turned into SQL but into a ProcedureCall holding a name and typed values.
// Literals arrive decoded: 'p''w' becomes p'w, and NULL becomes an empty Value.
TEST(Translation, ExecBecomesAProcedureCallWithLiteralArguments)
{
    // The Numbers row covers the edges of number parsing. The smallest 64-bit integer must be read
    // together with its sign, because 9223372036854775808 alone is one above the maximum. Hex is
    // converted, 0x1F being 16 + 15 = 31, and may be negative. A decimal point or exponent gives a
    // double, so -2e3 is -2000.0 and .5 is 0.5. Elsewhere, the comma in '1,2' does not split the
    // argument, a closing semicolon adds no statement, and dbo. is dropped from the procedure
    // name.
    const Call calls[] = {
        {"EXEC GetReceiptNo '客户单'", "GetReceiptNo", {{"", Value("客户单")}}},
        {"Exec SP_Sys_UserLogin 'li','p''w','PC-1','00-11-22'", "SP_Sys_UserLogin",
            {{"", Value("li")}, {"", Value("p'w")}, {"", Value("PC-1")}, {"", Value("00-11-22")}}},
        {" Exec AutoTaskCount 'li','客户','Cust_Customer' ", "AutoTaskCount",
            {{"", Value("li")}, {"", Value("客户")}, {"", Value("Cust_Customer")}}},
        {"Exec CheckCanDelete '客户',12", "CheckCanDelete", {{"", Value("客户")}, {"", Value(12)}}},
        {" EXEC SP_TransDataObjects '客户',5,'供应商',9 ", "SP_TransDataObjects",
            {{"", Value("客户")}, {"", Value(5)}, {"", Value("供应商")}, {"", Value(9)}}},
        {" Exec SP_SendSMS '客户','Cust_Customer','你好',-1,0,'1,2','li'", "SP_SendSMS",
            {{"", Value("客户")}, {"", Value("Cust_Customer")}, {"", Value("你好")}, {"", Value(-1)}, {"", Value(0)},
                {"", Value("1,2")}, {"", Value("li")}}},
        {"Exec CheckUserData 'wang';", "CheckUserData", {{"", Value("wang")}}},
        {"exec Numbers 9223372036854775807, -9223372036854775808, 0x1F, -0x10, 1.5, -2e3, .5", "Numbers",
            {{"", Value(std::numeric_limits<std::int64_t>::max())},
                {"", Value(std::numeric_limits<std::int64_t>::min())}, {"", Value(31)}, {"", Value(-16)},
                {"", Value(1.5)}, {"", Value(-2000.0)}, {"", Value(0.5)}}},
        {"exec RefreshCounts;", "RefreshCounts", {}},
        {"execute dbo.Report @from = '2024-01-01', @n = NULL", "Report",
            {{"from", Value("2024-01-01")}, {"n", Value()}}},
    };
    for (const auto& c : calls) {
        const auto t = translateTsql(c.tsql);
        // The ASSERT lines in this loop leave the whole test at the first failure, so the calls
        // after it are not checked in that run.
        ASSERT_EQ(t.statements.size(), 1u) << c.tsql;
        // Must come before the dereference below, since only a procedure statement is expected to
        // hold a call.
        ASSERT_TRUE(t.statements[0].isProcedure()) << c.tsql;
        const ProcedureCall& call = *t.statements[0].call;
        EXPECT_EQ(call.name, c.name);
        // Equal sizes are required before the loop, which indexes both lists with the same i.
        ASSERT_EQ(call.arguments.size(), c.arguments.size()) << c.tsql;
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            EXPECT_EQ(call.arguments[i].name, c.arguments[i].first) << c.tsql;
            // Types count as well as values here: the table expects 12 as an integer and
            // '00-11-22' as text.
            EXPECT_EQ(call.arguments[i].value, c.arguments[i].second) << c.tsql << " argument " << i;
        }
        // The text written for a call must itself translate back to the same text. This is an
        // exact string comparison, so even the spacing has to be stable.
        EXPECT_EQ(translateTsql(t.text()).text(), t.text()) << "idempotent: " << c.tsql;
    }
}

// The whole DECLARE, SELECT, IF and EXEC batch is recognised as one unit and becomes a single call
// whose procedure name is read from sys_nav at run time. The lookup part records which column and
// which vDep value to read, and the label to use when the name is null or empty.
TEST(Translation, NavigationBatchBecomesALookedUpCall)
{
    // The batch mixes @p and @P and puts a space before some commas, so matching must ignore the
    // case of the variable and the spacing. The escaped apostrophe in the second argument checks
    // that literals are decoded here as in a plain EXEC.
    const char* batch = "declare  @p varchar (20)  select @P=MainData from sys_nav where vDep='01' if (@p is null or "
                        "@p='') select null as 未设置 else exec @p  @user='li' ,@name='李''四', @vDep='01'";
    const auto t = translateTsql(batch);
    // One statement is expected although the batch contains several T-SQL statements.
    ASSERT_EQ(t.statements.size(), 1u);
    const ProcedureCall& call = *t.statements[0].call;
    // Fatal, because the three checks after it read through the optional.
    ASSERT_TRUE(call.lookup.has_value());
    EXPECT_EQ(call.lookup->column, "MainData");
    EXPECT_EQ(call.lookup->department, "01");
    // The label is the alias given to the null column in the IF branch of the batch.
    EXPECT_EQ(call.lookup->emptyLabel, "未设置");
    // @vDep is passed on as the third argument even though the same value also selects the row in
    // sys_nav.
    ASSERT_EQ(call.arguments.size(), 3u);
    EXPECT_EQ(call.arguments[1].name, "name");
    EXPECT_EQ(call.arguments[1].value, Value("李'四"));
    // The call's own text has to be recognised as the same batch again, or a second translation
    // would refuse the DECLARE in it.
    EXPECT_EQ(translateTsql(t.text()).text(), t.text());

    // The alternate marker writes vdep in lower case.
    EXPECT_NO_THROW(
        translateTsql("declare @p varchar(20) select @p=Other from sys_nav where vdep='02' if (@p is null or "
                      "@p='') select null as 未设置 else exec @p @user='a',@name='b',@vDep='02'"));
}

// A T-SQL text that must be refused. The construct is matched as a part of the message, so a row
// may give only the words that matter.
struct Refusal {
    const char* tsql;
    const char* construct; // part of the message
};

// EXEC arguments are counted from 1 and must each be a single literal. "1 or 1=1", "(select 1)"
// and "1;drop table x" are thus refused as argument 2, and a trailing comma counts as an empty
// argument 2. Well-formed numbers that do not fit are reported differently, as out of range:
// 12345678901234567890 exceeds the 64-bit maximum of 9223372036854775807, and 1e999 exceeds a
// double. Malformed ones such as 0x and 1.2.3 count as no literal. The rollup rows mark the limits
// of the shapes accepted in kGolden.
const Refusal kRefusals[] = {
    {"SELECT vName INTO Backup_T FROM T", "SELECT ... INTO"},
    {"insert into T(vName) values('a') select @@IDENTITY", "@@IDENTITY"},
    {"select top 10 percent * from T", "TOP n PERCENT"},
    {"select top (5) * from T", "TOP (expression)"},
    {"select len(vName) from T", "unknown function len()"},
    {"select left(vName, 2) from T", "unknown function left()"},
    {"select * from T where vName = 'abc", "unterminated string literal"},
    {"select [vName from T", "unterminated [name]"},
    {"EXEC SP_TransDataObjects 'a',1;drop table x,'b',2", "argument 2 is not a literal"},
    {"EXEC SP_TransDataObjects '客户',1 or 1=1,'供应商',2", "argument 2 is not a literal"},
    {"EXEC SP_TransDataObjects '客户',(select 1),'供应商',2", "argument 2 is not a literal"},
    {"EXEC CheckUserData 'a',", "argument 2 is not a literal"},
    {"EXEC CheckCanDelete '客户',12345678901234567890", "EXEC CheckCanDelete argument 2 is a number out of range"},
    {"EXEC CheckCanDelete -99999999999999999999", "argument 1 is a number out of range"},
    {"EXEC CheckCanDelete 0x1ffffffffffffffff", "argument 1 is a number out of range"},
    {"EXEC CheckCanDelete 1e999", "argument 1 is a number out of range"},
    {"EXEC CheckCanDelete 'a', 0x", "argument 2 is not a literal"},
    {"EXEC CheckCanDelete 1.2.3", "argument 1 is not a literal"},
    {"exec @p @user='a'", "EXEC @variable"},
    {"select * from ([$FunctionName=客户\nTable=T$]) a", "unexpanded rights macro"},
    {"select * from T where vOwner='[x]' and vName=[%UserName%]", "unexpanded placeholder"},
    {"select * from T with (nolock)", "table hint"},
    {"select vName, iA, count(*) from T group by vName, iA with rollup", "several columns"},
    {"select vName, count(*) from T group by vName with rollup having count(*) > 1", "WITH ROLLUP in this shape"},
    {"select * from T group by vName with rollup", "WITH ROLLUP in this shape"},
    {"select vName from T group by vName with rollup", "WITH ROLLUP in this shape"},
    {"select vName, grouping(vName) from T group by vName", "GROUPING without WITH ROLLUP"},
    {"select vName, sum(iA) from T group by vName with rollup order by grouping(iA)", "GROUPING of another"},
    {"select vName, sum(iA) from T where grouping(vName)=0 group by vName with rollup", "GROUPING outside"},
    {"select vName, sum(iA) from T group by vName with rollup order by grouping(vName), 2",
        "beside a column without a name"},
    {"select vName, sum(iA) as vName from T group by vName with rollup order by grouping(vName)",
        "two columns of one name"},
    {"select * from Cust_Record where dRemindDate + 1 > GetDate()", "date arithmetic with +"},
    {"select GetDate() + 7", "date arithmetic with +"},
    {"declare @x int select @x = 1", "DECLARE outside the navigation batch"},
    {"select 1 if (1=1) select 2", "if outside the navigation batch"},
    {"select * from T where DateDiff(fortnight, dDate, GetDate()) = 0", "DateDiff date part fortnight"},
    {"BACKUP DATABASE Tarvix TO DISK = N'x.bak'", "statement BACKUP"},
    {"UPDATE T SET vName = 'x' FROM T JOIN U ON T.iNo = U.iNo", "target in a JOIN"},
    {"DELETE T FROM T JOIN U ON T.iNo = U.iNo", "second FROM"},
    {"drop view View_A View_B", "DROP VIEW in this shape"},
    {"drop view View_A,", "DROP VIEW in this shape"},
};

// A stateless fixture like GoldenTranslation; being a separate type, it gives the refusals a test
// suite of their own.
class Refused : public testing::TestWithParam<Refusal> { };

// A refusal must tell the user what was not understood and where, so it is not enough that
// something is thrown: the message has to contain the construct and an offset.
TEST_P(Refused, FailsWithTheConstructNamed)
{
    // Written as try and catch because the message is examined afterwards. An exception of another
    // type is not caught here and fails the test through the framework.
    try {
        translateTsql(GetParam().tsql);
        // Reached only when no exception came, that is, when the text was translated after all.
        ADD_FAILURE() << "translated: " << GetParam().tsql;
    } catch (const TranslationError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().construct), std::string::npos) << e.what();
        // Only the presence of the word is checked for every row; the actual position is tested
        // once, in RefusalNamesTheOffsetOfTheConstruct.
        EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos) << e.what();
    }
}

// The prefix is the same as for the golden rows, which is allowed because the full test names also
// contain the fixture's name.
INSTANTIATE_TEST_SUITE_P(Constructs, Refused, testing::ValuesIn(kRefusals));

// Checks the exception's own fields instead of its message, for callers that want the position and
// the construct separately.
TEST(Translation, RefusalNamesTheOffsetOfTheConstruct)
{
    try {
        translateTsql("select vName, iNo from T where x = @@ROWCOUNT");
        FAIL();
    } catch (const TranslationError& e) {
        // Counted from zero: "select vName, iNo from T where x = " is 35 characters long, so
        // @@ROWCOUNT begins at offset 35.
        EXPECT_EQ(e.offset(), 35u);
        EXPECT_EQ(e.construct(), "@@ROWCOUNT");
    }
}

// Functions the translator does not know are refused, and extraFunctions widens the accepted set
// for the call it is passed to. The same text is tried without and with the option, so the option
// alone accounts for the difference.
TEST(Translation, FunctionsRegisteredBesideTheBuiltInsAreAccepted)
{
    // Establishes that removecode is not accepted by default; without this the second check could
    // pass for the wrong reason.
    EXPECT_THROW(translateTsql("select removecode(vAllowedGroups, 'B1') from T"), TranslationError);
    TranslatorOptions options;
    options.extraFunctions = {"removecode"};
    EXPECT_NO_THROW(translateTsql("select removecode(vAllowedGroups, 'B1') from T", options));
}

// Eight threads ask one small cache for twenty different texts, so hits, misses and evictions
// overlap. Each result is checked against the text it was asked for, which would reveal an entry
// handed out under the wrong key.
TEST(TranslationCache, SharedByManyThreadsGivesEachTextItsOwnTranslation)
{
    // Eight places for twenty texts keep evictions going during the whole run.
    TranslationCache cache(8);
    std::vector<std::thread> threads;
    // Threads only count mismatches and the main thread reports them once, so a broken cache gives
    // one failure and not thousands. The counter is atomic because all threads may raise it.
    std::atomic<int> wrong {0};
    for (int n = 0; n < 8; ++n)
        threads.emplace_back([&, n] {
            // Cache and counter are captured by reference and outlive the threads, which are
            // joined below. The thread number is captured by value, since the loop variable
            // changes while threads are already running.
            for (int i = 0; i < 500; ++i) {
                // 7 and 20 share no factor, so every run of twenty steps visits all twenty texts,
                // 25 times over the 500 steps. Adding n shifts the start: thread 0 asks for 0, 7,
                // 14, 1 and thread 1 for 1, 8, 15, 2.
                const int v = (i * 7 + n) % 20; // more texts than the cache holds
                const std::string tsql = "select top " + std::to_string(v) + " vName from T";
                const std::string expected = "select vName from T LIMIT " + std::to_string(v);
                // The result is read after translate() has returned, when another thread may
                // already have pushed the text out, so a returned translation must stay valid
                // independently of its cache entry. The comparison is exact, spacing included.
                if (cache.translate(tsql)->text() != expected)
                    ++wrong;
            }
        });
    // All threads must be joined before the counter is read, and before the vector is destroyed,
    // since destroying a thread that is still joinable ends the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // An upper bound is checked, as the point here is that concurrent insertions do not push the
    // cache past its capacity.
    EXPECT_LE(cache.size(), 8u);
}

// Follows one sequence of requests through a cache of two places and compares the returned
// handles: the same handle means a stored translation was reused, a different one that the text
// was translated again.
TEST(TranslationCache, KeepsTheMostRecentTextsUpToItsCapacity)
{
    TranslationCache cache(2);
    // Both handles are kept so that later answers can be compared with them.
    auto a = cache.translate("select 1");
    auto b = cache.translate("select 2");
    // Using an entry must count, not just inserting it. If age alone decided, the next new text
    // would push out "select 1", which is the older of the two.
    EXPECT_EQ(cache.translate("select 1"), a); // a is now the most recent
    cache.translate("select 3"); // evicts b
    EXPECT_EQ(cache.size(), 2u);
    // Confirms that "select 1" survived the eviction. This request also refreshes it, which leaves
    // "select 3" as the least recent entry.
    EXPECT_EQ(cache.translate("select 1"), a);
    // "select 2" is no longer stored and is translated anew, taking the place of "select 3".
    EXPECT_NE(cache.translate("select 2"), b);
    // A refusal passes through the cache to the caller as the same TranslationError that
    // translateTsql throws.
    EXPECT_THROW(cache.translate("select len(x)"), TranslationError);
    // The failed request leaves the cache within its two places.
    EXPECT_EQ(cache.size(), 2u);
}

} // namespace
