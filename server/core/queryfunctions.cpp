#include "server/core/queryfunctions.h"

#include "platform/db/dberror.h"
#include "server/core/dmsrvr.h"
#include "server/core/paging.h"
#include "server/core/remotedataset.h"
#include "server/core/servererror.h"

#include <limits>

namespace tarvix::server {

namespace {

using remote::CallContext;
using remote::Params;
using remote::Value;

int int32Param(const Params& p, std::string_view name)
{
    const std::int64_t v = p.integer(name);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw ServerError("参数超出整数范围：" + std::string(name));
    return static_cast<int>(v);
}

Value orNull(std::optional<Value> value)
{
    return value ? std::move(*value) : Value();
}

// A client text the database could not run: logged, and nothing for the caller.
std::optional<std::string> nativeOrNothing(TdmSrvr& dm, const std::string& source)
{
    try {
        return dm.NativeSource(source);
    } catch (const db::DbError& e) {
        dm.logFailure(e.what(), source);
        return std::nullopt;
    }
}

// The identity key of a source that reads one table: unique among its rows, so it breaks ties
// of the order and the pages tile. Empty when the source has none.
std::string tieBreaker(TdmSrvr& dm, const std::string& native)
{
    if (!ReadsOneTable(native))
        return {};
    try {
        for (const db::ColumnInfo& column : dm.Describe(native))
            if (column.autoIncrement)
                return column.name;
    } catch (const db::DbError&) {
        // The page statement reports it.
    }
    return {};
}

// One page of a client source, Null when any statement fails. The order is checked first, so
// a refused order is an Error rather than an empty reply.
std::optional<Value> openPage(TdmSrvr& dm, const std::string& source, const std::string& orderField,
    const std::string& orderType, std::int64_t startId, std::int64_t recordCount, remote::Encoding encoding)
{
    const std::string order = ValidateOrderField(orderField);
    const std::string type = ValidateOrderType(orderType);
    const auto native = nativeOrNothing(dm, source);
    if (!native)
        return std::nullopt;
    return dm.QueryToRemote(PageStatement(*native, "", order, type, startId, recordCount, tieBreaker(dm, *native)),
        encoding, {.native = true, .nothingOnFailure = true, .numberAfter = startId});
}

// The named source with the client's condition, still in T-SQL.
std::string filtered(const std::string& source, const std::string& condition)
{
    if (condition.find_first_not_of(" \t\r\n") == std::string::npos)
        return source;
    return "SELECT * FROM (" + source + ") a WHERE " + condition;
}

// The rows of the named source that satisfy the condition; 0 when the count cannot run.
std::int64_t countRows(TdmSrvr& dm, const std::string& named, const std::string& condition)
{
    std::optional<std::string> count;
    if (const std::string whole = WholeTableCount(named, condition); !whole.empty()) {
        count = nativeOrNothing(dm, whole);
    } else if (const auto native = nativeOrNothing(dm, filtered(named, condition))) {
        count = CountStatement(*native, "");
    }
    if (!count)
        return 0;
    const auto rows = dm.Query(*count, {.native = true, .nothingOnFailure = true});
    if (!rows || rows->rows.empty() || rows->rows.front().empty())
        return 0;
    return rows->rows.front().front().asInteger();
}

} // namespace

void RegisterQueryFunctions(remote::FunctionGroup& group, TdmSrvr& dm)
{
    // With ReadOnly a text the database judges may write is refused unrun, with an Error saying so,
    // and a failing one answers the database's message (logged as always) instead of Null: its
    // caller shows the text it ran, not one the program wrote.
    group.add("GetRemoteQuery", {"Qry", "ReadOnly"}, [&dm](const Params& p, CallContext& context) {
        std::string qry = p.text("Qry");
        dm.ExpandSQLMacro(qry);
        RunOptions options {.clientText = true, .nothingOnFailure = true};
        if (p.boolean("ReadOnly")) {
            options.writes = RunOptions::Writes::ReadOnly;
            options.nothingOnFailure = false;
        }
        return orNull(dm.QueryToRemote(qry, context.encoding, options));
    });

    group.add("GetRemoteExec", {"Qry"}, [&dm](const Params& p, CallContext&) {
        std::string qry = p.text("Qry");
        dm.ExpandSQLMacro(qry);
        dm.Execute(qry);
        return Value(true);
    });

    group.add("GetPageQuery", {"Qry", "OrderField", "OrderType", "StartID", "RecordCount"},
        [&dm](const Params& p, CallContext& context) {
            return orNull(openPage(dm, p.text("Qry"), p.text("OrderField"), p.text("OrderType"),
                int32Param(p, "StartID"), int32Param(p, "RecordCount"), context.encoding));
        });

    group.add("GetPageQueryEx",
        {"FunctionName", "TableName", "UserName", "Group", "DepartCode", "ControlDepart", "OrderField", "OrderType",
            "Params", "StartID", "RecordCount"},
        [&dm](const Params& p, CallContext& context) {
            dm.onlineUsers().SetOnlineUser(p.text("UserName"));
            const std::string named = dm.GetMacroSQL({p.text("FunctionName"), p.text("TableName"), p.text("UserName"),
                p.text("Group"), p.text("DepartCode"), p.text("ControlDepart")});
            const std::string condition = p.text("Params");
            const int startId = int32Param(p, "StartID");
            const int recordCount = int32Param(p, "RecordCount");
            // Checked before counting, so a refused order costs no query.
            ValidateOrderField(p.text("OrderField"));
            ValidateOrderType(p.text("OrderType"));
            const std::int64_t total = startId == 0 ? countRows(dm, named, condition) : 0;
            remote::Record reply;
            if (auto page = openPage(dm, filtered(named, condition), p.text("OrderField"), p.text("OrderType"), startId,
                    recordCount, context.encoding))
                reply.set("1", std::move(*page));
            reply.set("2", Value(total));
            return Value(std::move(reply));
        });

    group.add("GetText", {"Qry"}, [&dm](const Params& p, CallContext&) {
        const auto rows = dm.Query(p.text("Qry"), {.clientText = true, .nothingOnFailure = true});
        if (!rows)
            return Value();
        if (rows->rows.empty() || rows->rows.front().empty())
            return Value("");
        return Value(rows->rows.front().front().asText());
    });

    group.add("LoadStreamComm", {"Qry"}, [&dm](const Params& p, CallContext&) {
        const db::ResultSet rows = *dm.Query(p.text("Qry"));
        if (rows.rows.empty() || rows.rows.front().empty())
            return Value(remote::Bytes {});
        const db::Value& cell = rows.rows.front().front();
        if (cell.isBlob())
            return Value(remote::Bytes(cell.asBlob()));
        const std::string text = cell.asText();
        return Value(remote::Bytes(text.begin(), text.end()));
    });

    group.add("SaveStreamComm", {"Qry", "sImgField"}, [&dm](const Params& p, CallContext&) {
        const remote::Bytes bytes = p.bytes("sImgField");
        // Bytes that reach no row are lost: the caller must hear so.
        if (dm.Execute(p.text("Qry"), {.parameters = {{"x", db::Value(db::Blob(bytes.begin(), bytes.end()))}}}) == 0)
            throw ServerError("没有找到要保存数据的记录，数据没有保存");
        return Value(true);
    });
}

} // namespace tarvix::server
