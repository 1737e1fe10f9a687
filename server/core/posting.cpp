#include "server/core/posting.h"

#include "platform/db/executor.h"
#include "platform/db/translationcache.h"
#include "platform/text/sqlquote.h"
#include "server/core/dmsrvr.h"
#include "server/core/postvalues.h"
#include "server/core/remotedataset.h"
#include "server/core/servererror.h"
#include "server/core/snapshot.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace tarvix::server {

namespace {

using remote::CallContext;
using remote::Params;
using Assignments = std::vector<std::pair<std::string, db::Value>>; // column -> value

const std::string& checkedName(const std::string& name, const char* what)
{
    if (!text::isPlainName(name))
        throw ServerError(std::string(what) + "名不合法：" + name);
    return name;
}

// The key of a sent row as text: "" when there is none.
std::string keyText(const remote::Value& v)
{
    switch (v.kind()) {
    case remote::Kind::Null:
        return {};
    case remote::Kind::Integer:
    case remote::Kind::LargeInt:
        return std::to_string(v.asInteger());
    case remote::Kind::Float:
        return v.asFloat() == static_cast<double>(static_cast<std::int64_t>(v.asFloat()))
            ? std::to_string(static_cast<std::int64_t>(v.asFloat()))
            : std::to_string(v.asFloat());
    case remote::Kind::Text: {
        const std::string& s = v.asText();
        const auto b = s.find_first_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    }
    default:
        return std::string(remote::kindName(v.kind()));
    }
}

std::int64_t keyNumber(const std::string& text, const std::string& keyField)
{
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw ServerError("关键字段 " + keyField + " 的值不是整数：" + text);
    return n;
}

struct Table {
    std::string name; // as it goes into statements
    std::vector<db::ColumnInfo> columns;

    const db::ColumnInfo* column(std::string_view field) const
    {
        for (const auto& c : columns)
            if (remote::equalsNoCase(c.name, field))
                return &c;
        return nullptr;
    }
    const db::ColumnInfo& required(const std::string& field) const
    {
        const db::ColumnInfo* c = column(checkedName(field, "字段"));
        if (!c)
            throw ServerError("表 " + name + " 没有字段 " + field);
        return *c;
    }
};

// ":v<i>" names the i-th assigned value.
std::string valueName(std::size_t i)
{
    std::string name("v");
    name += std::to_string(i);
    return name;
}

bool isField(std::string_view a, std::string_view b)
{
    return remote::equalsNoCase(a, b);
}

// One logical unit: the write gate, one lent connection and one transaction, given up in that
// order's reverse, so an unfinished unit rolls back before its connection goes back.
class Unit {
public:
    explicit Unit(TdmSrvr& dm)
        : dm_(dm)
        , gate_(dm.LockWrites())
        , loan_(dm.pool().LockConnection())
        , tx_(*loan_, true)
        , exec_(*loan_, dm.translations())
    { }

    void commit() { tx_.commit(); }

    Table table(const std::string& name)
    {
        Table t;
        // The function-settings window posts to the view; its rows live in the table.
        t.name = isField(checkedName(name, "表"), "View_Sys_Functions") ? std::string("Sys_Functions") : name;
        t.columns = query("select top 0 * from " + t.name).columns;
        return t;
    }

    // The database's message goes to the caller; the log keeps it with the statement.
    template <class Run> auto logged(const std::string& sql, Run run)
    {
        try {
            return run();
        } catch (const std::exception& e) {
            dm_.logFailure(e.what(), sql);
            throw;
        }
    }

    db::ResultSet query(const std::string& sql, const db::NamedValues& values = {})
    {
        auto r = logged(sql, [&] { return exec_.query(sql, values); });
        if (!r)
            throw ServerError("语句没有返回数据集：" + sql);
        return std::move(*r);
    }
    void execute(const std::string& sql, const db::NamedValues& values = {})
    {
        logged(sql, [&] { return exec_.execute(sql, values); });
    }

    std::int64_t insert(const Table& t, const Assignments& values, const db::ColumnInfo& key)
    {
        std::string columns, parameters;
        db::NamedValues bound;
        for (std::size_t i = 0; i < values.size(); ++i) {
            columns += i ? ", " : "";
            columns += values[i].first;
            parameters += i ? ", :" : ":";
            parameters += valueName(i);
            bound.emplace_back(valueName(i), values[i].second);
        }
        if (values.empty())
            execute("insert into " + t.name + " (" + key.name + ") values (null)");
        else
            execute("insert into " + t.name + " (" + columns + ") values (" + parameters + ")", bound);
        return loan_->lastInsertId();
    }

    void update(const Table& t, const Assignments& values, const db::ColumnInfo& key, std::int64_t keyValue)
    {
        if (values.empty())
            return;
        std::string sets;
        db::NamedValues bound {{"key", db::Value(keyValue)}};
        for (std::size_t i = 0; i < values.size(); ++i) {
            sets += i ? ", " : "";
            sets += values[i].first + " = :" + valueName(i);
            bound.emplace_back(valueName(i), values[i].second);
        }
        execute("update " + t.name + " set " + sets + " where " + key.name + " = :key", bound);
    }

    // The sent row as an insert: every field the table has except the key; dCreateDate now.
    std::int64_t insertRow(const Table& t, const remote::DataSet& data, std::size_t row, const db::ColumnInfo& key,
        const std::string* linkField = nullptr, std::int64_t linkValue = 0)
    {
        Assignments values;
        bool linked = false;
        for (std::size_t i = 0; i < data.fieldCount(); ++i) {
            const remote::FieldDef& f = data.fields()[i];
            const db::ColumnInfo* c = t.column(f.name);
            if (!c || isField(c->name, key.name))
                continue;
            if (linkField && isField(c->name, *linkField)) {
                values.emplace_back(c->name, db::Value(linkValue));
                linked = true;
            } else if (isField(c->name, "dCreateDate")) {
                values.emplace_back(c->name, StoredNow());
            } else {
                values.emplace_back(c->name, StoredForm(data.cell(row, i), f, c->type));
            }
        }
        if (linkField && !linked)
            values.emplace_back(t.required(*linkField).name, db::Value(linkValue));
        return insert(t, values, key);
    }

    // Posts one row and answers its key; `key` overrides the row's own key text when given.
    std::int64_t postRow(const std::string& tableName, const remote::DataSet& data, std::size_t row,
        const std::string& editor, const std::string& keyField, const std::string* key = nullptr)
    {
        const Table t = table(tableName);
        const db::ColumnInfo& keyColumn = t.required(keyField);
        const int keyIndex = data.fieldIndex(keyField);
        // Without its key field the row would be inserted anew at every save of the record.
        if (!key && keyIndex < 0)
            throw ServerError("数据集没有关键字段 " + keyField + "，不能保存");
        const std::string text = key ? *key : keyText(data.cell(row, keyIndex));
        if (text.empty())
            return insertRow(t, data, row, keyColumn);
        const std::int64_t keyValue = keyNumber(text, keyField);

        const db::ResultSet stored = query(
            "select top 1 * from " + t.name + " where " + keyColumn.name + " = :key", {{"key", db::Value(keyValue)}});
        // A record deleted meanwhile comes back as a new one; it has no earlier values to audit.
        if (stored.rows.empty())
            return insertRow(t, data, row, keyColumn);

        const db::ResultSet watched = query("select iNo, vReceiptType, vCheckField from Sys_CheckInput where "
                                            "vTableName = :t and bRecordEdit = 1 order by iNo",
            {{"t", db::Value(tableName)}});
        Assignments changes;
        std::vector<db::NamedValues> audits;
        for (std::size_t i = 0; i < data.fieldCount(); ++i) {
            const remote::FieldDef& f = data.fields()[i];
            const db::ColumnInfo* c = t.column(f.name);
            if (!c || isField(c->name, keyColumn.name) || isField(c->name, "dCreateDate"))
                continue;
            if (isField(c->name, "dEditDate")) {
                changes.emplace_back(c->name, StoredNow());
                continue;
            }
            const db::Value written = StoredForm(data.cell(row, i), f, c->type);
            if (remote::isBlobType(f.type) || c->type == db::FieldType::Blob) {
                changes.emplace_back(c->name, written);
                continue;
            }
            const db::Value& old = stored.rows.front()[stored.columnIndex(c->name)];
            if (SameStoredValue(old, written, c->type))
                continue;
            // One audit row per changed field, under the first rule that watches it, however many
            // receipt types watch the same field.
            const auto rule = std::find_if(watched.rows.begin(), watched.rows.end(),
                [&](const auto& w) { return isField(w[2].asText(), f.name); });
            if (rule != watched.rows.end())
                audits.push_back({{"rt", (*rule)[1]}, {"t", db::Value(tableName)}, {"f", db::Value(f.name)},
                    {"k", db::Value(keyValue)}, {"old", db::Value(AuditText(old))},
                    {"new", db::Value(AuditText(written))}, {"ed", db::Value(editor)}});
            changes.emplace_back(c->name, written);
        }
        update(t, changes, keyColumn, keyValue);
        for (const auto& a : audits)
            execute("insert into Sys_RecordEdit (vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, "
                    "vValueEdit, vEditor) values (:rt, :t, :f, :k, :old, :new, :ed)",
                a);
        return keyValue;
    }

private:
    TdmSrvr& dm_;
    std::unique_lock<std::mutex> gate_;
    database::TDemoConnectionPool::Loan loan_;
    db::Transaction tx_;
    db::Executor exec_;
};

} // namespace

bool TdmPosting::DoPost(const remote::DataSet& data, std::size_t row, const std::string& table,
    const std::string& editor, const std::string& keyField)
{
    Unit unit(dm_);
    unit.postRow(table, data, row, editor, keyField);
    unit.commit();
    return true;
}

std::int64_t TdmPosting::DoPostWithIdentity(
    const remote::DataSet& data, std::size_t row, const std::string& table, const std::string& keyField)
{
    Unit unit(dm_);
    const Table t = unit.table(table);
    const std::int64_t key = unit.insertRow(t, data, row, t.required(keyField));
    unit.commit();
    return key;
}

std::int64_t TdmPosting::DoPostMasterDetail(const remote::DataSet& master, const remote::DataSet& detail,
    const std::string& tableMaster, const std::string& tableDetail, const std::string& keyFieldMaster,
    const std::string& keyFieldDetail, const std::string& linkField, std::int64_t locateNo, const std::string& editor)
{
    if (master.rowCount() == 0)
        throw ServerError("主表数据集没有记录");
    Unit unit(dm_);

    // The sent detail keys, checked before anything is written. Lines without their key field
    // would all be deleted and stored again under new keys.
    const int detailKeyIndex = detail.fieldIndex(keyFieldDetail);
    if (detailKeyIndex < 0 && detail.rowCount() > 0)
        throw ServerError("明细数据集没有关键字段 " + keyFieldDetail + "，不能保存");
    std::vector<std::int64_t> sentKeys;
    for (std::size_t r = 0; r < detail.rowCount(); ++r) {
        const std::string text = detailKeyIndex < 0 ? std::string() : keyText(detail.cell(r, detailKeyIndex));
        sentKeys.push_back(text.empty() ? 0 : keyNumber(text, keyFieldDetail));
    }

    std::int64_t masterKey = 0;
    if (locateNo != 0) {
        const std::string key = std::to_string(locateNo);
        masterKey = unit.postRow(tableMaster, master, 0, editor, keyFieldMaster, &key);
    } else {
        const Table t = unit.table(tableMaster);
        masterKey = unit.insertRow(t, master, 0, t.required(keyFieldMaster));
    }

    const Table t = unit.table(tableDetail);
    const db::ColumnInfo& key = t.required(keyFieldDetail);
    const db::ColumnInfo& link = t.required(linkField);
    const db::ResultSet stored = unit.query(
        "select " + key.name + " from " + t.name + " where " + link.name + " = :m", {{"m", db::Value(masterKey)}});
    const std::set<std::int64_t> kept(sentKeys.begin(), sentKeys.end());
    std::set<std::int64_t> storedKeys;
    for (const auto& r : stored.rows) {
        const std::int64_t k = r[0].asInteger();
        if (kept.count(k))
            storedKeys.insert(k);
        else
            unit.execute("delete from " + t.name + " where " + key.name + " = :k", {{"k", db::Value(k)}});
    }

    for (std::size_t r = 0; r < detail.rowCount(); ++r) {
        if (!storedKeys.count(sentKeys[r])) {
            unit.insertRow(t, detail, r, key, &link.name, masterKey);
            continue;
        }
        Assignments values {{link.name, db::Value(masterKey)}};
        for (std::size_t i = 0; i < detail.fieldCount(); ++i) {
            const remote::FieldDef& f = detail.fields()[i];
            const db::ColumnInfo* c = t.column(f.name);
            if (c && !isField(c->name, key.name) && !isField(c->name, link.name))
                values.emplace_back(c->name, StoredForm(detail.cell(r, i), f, c->type));
        }
        unit.update(t, values, key, sentKeys[r]);
    }
    unit.commit();
    return masterKey;
}

void TdmPosting::DoDeleteEx(const std::string& userName, const std::string& tableMaster, const std::string& tableDetail,
    const std::string& keyField, const std::string& linkField, std::int64_t keyValue)
{
    Unit unit(dm_);
    const Table master = unit.table(tableMaster);
    const db::ColumnInfo& key = master.required(keyField);
    const db::NamedValues k {{"k", db::Value(keyValue)}};
    const db::ResultSet masterRows = unit.query("select * from " + master.name + " where " + key.name + " = :k", k);

    db::NamedValues record {{"t", db::Value(tableMaster)}, {"k", db::Value(keyValue)},
        {"v", db::Value(SnapshotJson(ToRemoteDataSet(masterRows)))}, {"u", db::Value(userName)}, {"d", StoredNow()},
        {"td", db::Value()}, {"vd", db::Value()}};
    std::optional<Table> detail;
    const db::ColumnInfo* link = nullptr;
    if (!tableDetail.empty()) {
        detail = unit.table(tableDetail);
        link = &detail->required(linkField);
        const db::ResultSet detailRows
            = unit.query("select * from " + detail->name + " where " + link->name + " = :k", k);
        record[5].second = db::Value(tableDetail);
        record[6].second = db::Value(SnapshotJson(ToRemoteDataSet(detailRows)));
    }
    unit.execute("insert into Sys_RecordDelete (vTableName, iKeyvalue, vValue, vUserName, dDeleteDate, vTableDetail, "
                 "vValueDetail) values (:t, :k, :v, :u, :d, :td, :vd)",
        record);
    unit.execute("delete from " + master.name + " where " + key.name + " = :k", k);
    if (detail)
        unit.execute("delete from " + detail->name + " where " + link->name + " = :k", k);
    unit.commit();
}

void RegisterPostingFunctions(remote::FunctionGroup& group, TdmPosting& posting, TdmSrvr& dm)
{
    group.add("DoPost", {"Dataset", "TableName", "KeyField", "Multi", "Editor"},
        [&posting, &dm](const Params& p, CallContext&) -> remote::Value {
            const std::string editor = p.text("Editor");
            dm.onlineUsers().SetOnlineUser(editor);
            const remote::DataSet data = p.dataSet("Dataset");
            const std::size_t rows = p.boolean("Multi") ? data.rowCount() : std::min<std::size_t>(1, data.rowCount());
            bool result = false;
            for (std::size_t r = 0; r < rows; ++r) {
                result = posting.DoPost(data, r, p.text("TableName"), editor, p.text("KeyField"));
                if (!result)
                    break;
            }
            return result;
        });
    group.add("DoPostWithIdentity", {"Dataset", "TableName", "KeyField"},
        [&posting](const Params& p, CallContext&) -> remote::Value {
            const remote::DataSet data = p.dataSet("Dataset");
            if (data.rowCount() == 0)
                throw ServerError("数据集没有记录");
            return posting.DoPostWithIdentity(data, 0, p.text("TableName"), p.text("KeyField"));
        });
    group.add("DoPostMasterDetail",
        {"DatasetMaster", "DatasetDetail", "TableMaster", "TableDetail", "KeyFieldMaster", "KeyFieldDetail",
            "LinkField", "LocateNo", "Editor"},
        [&posting](const Params& p, CallContext&) -> remote::Value {
            return posting.DoPostMasterDetail(p.dataSet("DatasetMaster"), p.dataSet("DatasetDetail"),
                p.text("TableMaster"), p.text("TableDetail"), p.text("KeyFieldMaster"), p.text("KeyFieldDetail"),
                p.text("LinkField"), p.integer("LocateNo"), p.text("Editor"));
        });
    group.add("DoDeleteEx", {"UserName", "TableMaster", "TableDetail", "KeyField", "LinkField", "KeyValue"},
        [&posting](const Params& p, CallContext&) -> remote::Value {
            posting.DoDeleteEx(p.text("UserName"), p.text("TableMaster"), p.text("TableDetail"), p.text("KeyField"),
                p.text("LinkField"), p.integer("KeyValue"));
            return true;
        });
}

} // namespace tarvix::server
