// Cost of turning the system's T-SQL into SQLite SQL, per statement: fresh and through the cache.
#include "platform/db/translationcache.h"
#include "platform/db/tsqltranslator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace tarvix::db;

namespace {

// Ten statements from short selects to a paged query, an UPDATE with a join, a rollup, two INSERTs
// in one text and a procedure call. They are built once and shared, so the fresh and the cached
// figures rest on the same texts.
const std::vector<std::string> &statements()
{
    static const std::vector<std::string> texts = {
        "SELECT * FROM Sys_MenuManage WHERE bVisible = 1 order by vCode",
        "Select vFileName from Sys_Filebase Where vFileName + vExt= 'A\\B.rpt'",
        " SELECT vActions FROM Sys_ActionRight WHERE vFunctionName = '客户' and (charindex(vGroupID,'B1')>0  OR vUserName='li')",
        "select * from Cust_Customer where ((bShare=1) or (vOwner='li') or charindex(',li,',vAllowedUsers )>0 or "
        "dbo.intersectstr(vAllowedGroups,'B1' )>0 or dbo.DepControl(vOwner,'li' )>0 )",
        "Select * from ( Select Top 40 *,row_number() over (order by iNo ASC) Row_numberID From (select * from Sys_Log) a ) t "
        " Where Row_numberID > 20",
        "select * from Cust_Record where DateDiff(d,dRemindDate,GetDate())<= 7",
        " UPDATE Sys_Functions SET vAllowedUsers=B.vAllowedUsers  FROM Sys_Functions AS C,    (    SELECT A.vFunctionName, "
        " Replace(A.vAllowedUsers, ',li,', ',') AS 'vAllowedUsers'     FROM Sys_Functions AS A     WHERE vAllowedUsers LIKE "
        "'%li%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedUsers LIKE '%li%'  AND C.vFunctionName IN "
        "('f')",
        "select isnull(客户,'合计') as 客户,sum(金额) as 金额,round(cast(sum(金额)*100 as float)/2000,2) as 百分比 from "
        "(select * from View_SQLCube_Sales) v where 1=1 and abs(金额)>0 group by 客户 with rollup order by 百分比 desc",
        " Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor) Values "
        "('客户','Cust_Customer','vTel',5,'1','2','li') Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, "
        "iKeyvalue, vValue, vValueEdit, vEditor) Values ('客户','Cust_Customer','vFax',5,'3','4','li')",
        " Exec SP_SendSMS '客户','Cust_Customer','你好',-1,0,'1,2','li'",
    };
    return texts;
}

// Each iteration translates one statement from scratch. The time reported is therefore a mean over
// short and long texts, not the cost of one kind.
void Uncached(benchmark::State &state)
{
    const auto &texts = statements();
    std::size_t i = 0;
    for (auto _ : state) {
        // The index wraps round: with ten statements, iteration 10 starts again at the first. The
        // full mix is weighted evenly once many rounds have run.
        auto t = translateTsql(texts[i++ % texts.size()]);
        benchmark::DoNotOptimize(t);
    }
    // One item is one statement, so the rate reads as statements per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Uncached);

// The capacity of 1024 is far above the ten statements, so none has to make room for another
// during the run.
void Cached(benchmark::State &state)
{
    const auto &texts = statements();
    TranslationCache cache(1024);
    // Each statement is translated once before the timing starts. Without this the first round
    // would be misses, and would raise the mean when there are few iterations.
    for (const auto &t : texts)
        cache.translate(t);
    std::size_t i = 0;
    for (auto _ : state) {
        // Takes the statements in the same order as Uncached, so the difference between the two
        // figures is what the cache saves.
        auto t = cache.translate(texts[i++ % texts.size()]);
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Cached);

// Texts that differ by a literal each time (per-user values) miss and evict.
void CacheMissesWithEviction(benchmark::State &state)
{
    // The cache is small so that it fills soon: after 256 different texts each further one needs
    // an entry to be given up. Both cache and counter start anew with each run, so a number that
    // comes round again finds no entry from an earlier run.
    TranslationCache cache(256);
    std::size_t i = 0;
    for (auto _ : state) {
        // The counter gives 'r0.rpt', 'r1.rpt' and so on, so no text repeats within a run. Putting
        // the text together is timed too, a small addition to the translation.
        auto t = cache.translate("select * from Sys_FileBase where vFileName + vExt = 'r" + std::to_string(i++) + ".rpt'");
        benchmark::DoNotOptimize(t);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CacheMissesWithEviction);

} // namespace
