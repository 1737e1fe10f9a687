/*
 * Opens, runs and ends the transaction that a posting works in, sending its statements through one
 * executor and logging those that throw.
 */
#include "server/core/postingunit.h"

#include "platform/remote/value.h"
#include "server/core/dmsrvr.h"
#include "server/core/servererror.h"

namespace tarvix::server {

// The gate is taken before the connection, so a unit waiting for its turn to write does not hold
// one from the pool.
PostingUnit::PostingUnit(TdmSrvr& dm)
    : dm_(dm)
    , gate_(dm.LockWrites())
    , loan_(dm.pool().LockConnection())
    , limit_(*loan_, dm.statementTimeLimit())
    , tx_(*loan_, true)
    , exec_(*loan_, dm.translations())
{ }

TableColumns PostingUnit::table(const std::string& name)
{
    TableColumns t;
    t.name = remote::equalsNoCase(CheckedName(name, "表"), "View_Sys_Functions") ? std::string("Sys_Functions") : name;
    // "top 0" reads no rows, yet the result still carries the column list.
    t.columns = query("select top 0 * from " + t.name).columns;
    return t;
}

template <class Run> auto PostingUnit::logged(const std::string& sql, Run run)
{
    try {
        return run();
    } catch (const std::exception& e) {
        dm_.logFailure(e.what(), sql);
        // A bare throw passes on the same exception with its type intact.
        throw;
    }
}

db::ResultSet PostingUnit::query(const std::string& sql, const db::NamedValues& values)
{
    auto r = logged(sql, [&] { return exec_.query(sql, values); });
    if (!r)
        throw ServerError("语句没有返回数据集：" + sql);
    return std::move(*r);
}

void PostingUnit::execute(const std::string& sql, const db::NamedValues& values)
{
    logged(sql, [&] { return exec_.execute(sql, values); });
}

} // namespace tarvix::server
