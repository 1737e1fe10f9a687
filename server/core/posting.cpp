/*
 * Saves and deletes records that clients send as datasets, turning each call into SQL that runs
 * inside one PostingUnit. The registered handlers unpack the call's parameters for TdmPosting,
 * whose methods open the unit, leave the row work to postRow or insertRow and commit last, so an
 * exception on the way leaves the commit unreached. postRow chooses between insert and update by
 * the row's key and compares the sent values with the stored row to find what to write and audit.
 * Table columns are read through the unit first, because the field names and value forms written
 * depend on them.
 */
#include "server/core/posting.h"

#include "server/core/dmsrvr.h"
#include "server/core/postingsql.h"
#include "server/core/postingunit.h"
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

// The key of a sent row as text: "" when there is none.
std::string keyText(const remote::Value& v)
{
    // Different forms of one key must give the same text: the integer 12, the float 12.0 and the
    // text " 12 " all become "12". A float with a fraction, such as 12.5, becomes "12.500000",
    // which keyNumber then refuses.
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
        // A text of blanks alone counts as no key, so its row is inserted as new rather than
        // refused.
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    }
    default:
        // Any other kind answers its kind's name, so that it ends in keyNumber's error message and
        // is not mistaken for an empty key.
        return std::string(remote::kindName(v.kind()));
    }
}

// Reads the whole text as an integer or throws. from_chars stops at the first character it cannot
// use, so the test of `end` is what refuses "12a" instead of reading it as 12; a number too large
// for 64 bits is refused through `ec`.
std::int64_t keyNumber(const std::string& text, const std::string& keyField)
{
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw ServerError("关键字段 " + keyField + " 的值不是整数：" + text);
    return n;
}

bool isField(std::string_view a, std::string_view b)
{
    return remote::equalsNoCase(a, b);
}

// Runs no statement when there are no values, since UpdateStatement then answers nullopt; saving
// an unchanged row is not an error.
void update(PostingUnit& unit, const TableColumns& t, const Assignments& values, const db::ColumnInfo& key,
    std::int64_t keyValue)
{
    if (const auto statement = UpdateStatement(t, values, key, keyValue))
        unit.execute(statement->sql, statement->values);
}

// The sent row as an insert: every field the table has except the key, dCreateDate now, the
// link (when given) to the master's key. Answers the new row's key.
std::int64_t insertRow(PostingUnit& unit, const TableColumns& t, const remote::DataSet& data, std::size_t row,
    const db::ColumnInfo& key, const db::ColumnInfo* link = nullptr, std::int64_t linkValue = 0)
{
    Assignments values;
    // Tells whether the client sent the link column itself. If so its value is replaced in the
    // loop, if not the link is added after it; either way the master's key wins and the insert
    // names the column once.
    bool linked = false;
    // The key column is left out even when the row carries a key, so callers must go on with the
    // key answered here, not the one sent.
    for (const SentColumn& sent : SentColumns(t, data, {key.name})) {
        const std::string& name = sent.column->name;
        if (link && isField(name, link->name)) {
            values.emplace_back(name, db::Value(linkValue));
            linked = true;
        } else if (isField(name, "dCreateDate")) {
            values.emplace_back(name, StoredNow());
        } else {
            values.emplace_back(
                name, StoredForm(data.cell(row, sent.field), data.fields()[sent.field], sent.column->type));
        }
    }
    if (link && !linked)
        values.emplace_back(link->name, db::Value(linkValue));
    const BoundStatement insert = InsertStatement(t, values, key);
    unit.execute(insert.sql, insert.values);
    // Read straight after the insert, because a later insert on this connection, such as an audit
    // row, would change the answer.
    return unit.lastInsertId();
}

// Posts one row and answers its key; `key` overrides the row's own key text when given.
std::int64_t postRow(PostingUnit& unit, const std::string& tableName, const remote::DataSet& data, std::size_t row,
    const std::string& editor, const std::string& keyField, const std::string* key = nullptr)
{
    const TableColumns t = unit.table(tableName);
    const db::ColumnInfo& keyColumn = t.required(keyField);
    const int keyIndex = data.fieldIndex(keyField);
    // Without its key field the row would be inserted anew at every save of the record.
    if (!key && keyIndex < 0)
        throw ServerError("数据集没有关键字段 " + keyField + "，不能保存");
    // With `key` given the cell is not read, so keyIndex may be -1 here: a master posted under its
    // locateNo needs no key field in the dataset.
    const std::string text = key ? *key : keyText(data.cell(row, keyIndex));
    if (text.empty())
        return insertRow(unit, t, data, row, keyColumn);
    const std::int64_t keyValue = keyNumber(text, keyField);

    // The whole stored row is read before the update, as its old values decide what has changed
    // and what the audit shows. The statement uses t.name, which differs from tableName when
    // View_Sys_Functions is posted.
    const db::ResultSet stored = unit.query(
        "select top 1 * from " + t.name + " where " + keyColumn.name + " = :key", {{"key", db::Value(keyValue)}});
    // A record deleted meanwhile comes back as a new one; it has no earlier values to audit.
    if (stored.rows.empty())
        return insertRow(unit, t, data, row, keyColumn);

    // The rules are looked up under the table name as the client sent it, not under t.name, and
    // the audit rows below carry that same name.
    const db::ResultSet watched = unit.query("select iNo, vReceiptType, vCheckField from Sys_CheckInput where "
                                             "vTableName = :t and bRecordEdit = 1 order by iNo",
        {{"t", db::Value(tableName)}});
    // Changes and audit rows are only collected in the loop, so that the row's changed fields go
    // out in a single update afterwards.
    Assignments changes;
    std::vector<db::NamedValues> audits;
    // Leaving out dCreateDate keeps the creation time as it was stored, even when the client sends
    // another value.
    for (const SentColumn& sent : SentColumns(t, data, {keyColumn.name, "dCreateDate"})) {
        const remote::FieldDef& f = data.fields()[sent.field];
        const db::ColumnInfo* c = sent.column;
        // Tested before the comparison below, so a row that sends dEditDate is stamped with the
        // current time even if no other field changed.
        if (isField(c->name, "dEditDate")) {
            changes.emplace_back(c->name, StoredNow());
            continue;
        }
        const db::Value written = StoredForm(data.cell(row, sent.field), f, c->type);
        // Blobs skip both the comparison and the audit: they are rewritten at each save, and no
        // audit row is made for them.
        if (remote::isBlobType(f.type) || c->type == db::FieldType::Blob) {
            changes.emplace_back(c->name, written);
            continue;
        }
        const db::Value& old = stored.rows.front()[stored.columnIndex(c->name)];
        // An unchanged field is neither written nor audited. The comparison goes by value: a
        // stored 12 and a sent text "12" in an integer column are the same.
        if (SameStoredValue(old, written, c->type))
            continue;
        // One audit row per changed field, under the first rule that watches it, however many
        // receipt types watch the same field.
        const auto rule = std::find_if(
            watched.rows.begin(), watched.rows.end(), [&](const auto& w) { return isField(w[2].asText(), f.name); });
        // The indexes follow the select list of the rules query: w[2] is vCheckField and
        // (*rule)[1] is vReceiptType. A field that no rule watches is still written, without an
        // audit row.
        if (rule != watched.rows.end())
            audits.push_back({{"rt", (*rule)[1]}, {"t", db::Value(tableName)}, {"f", db::Value(f.name)},
                {"k", db::Value(keyValue)}, {"old", db::Value(AuditText(old))}, {"new", db::Value(AuditText(written))},
                {"ed", db::Value(editor)}});
        changes.emplace_back(c->name, written);
    }
    // The audit rows follow in the same transaction as the update, so neither is kept without the
    // other when a statement fails.
    update(unit, t, changes, keyColumn, keyValue);
    for (const auto& a : audits)
        unit.execute("insert into Sys_RecordEdit (vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, "
                     "vValueEdit, vEditor) values (:rt, :t, :f, :k, :old, :new, :ed)",
            a);
    return keyValue;
}

} // namespace

bool TdmPosting::DoPost(const remote::DataSet& data, std::size_t rows, const std::string& table,
    const std::string& editor, const std::string& keyField)
{
    // Leaves before a PostingUnit is made, so a post without rows does not wait for the write
    // gate.
    if (rows == 0)
        return false;
    PostingUnit unit(dm_);
    // Rows 0 to rows - 1 are read, so `rows` must not exceed data.rowCount(); the DoPost handler
    // keeps to that.
    for (std::size_t r = 0; r < rows; ++r)
        postRow(unit, table, data, r, editor, keyField);
    unit.commit();
    return true;
}

std::int64_t TdmPosting::DoPostWithIdentity(
    const remote::DataSet& data, std::size_t row, const std::string& table, const std::string& keyField)
{
    // `row` must exist in the dataset, which the handler ensures by refusing an empty one. This
    // path always inserts: a key in the row is ignored and no audit row is written.
    PostingUnit unit(dm_);
    const TableColumns t = unit.table(table);
    const std::int64_t key = insertRow(unit, t, data, row, t.required(keyField));
    unit.commit();
    return key;
}

std::int64_t TdmPosting::DoPostMasterDetail(const remote::DataSet& master, const remote::DataSet& detail,
    const std::string& tableMaster, const std::string& tableDetail, const std::string& keyFieldMaster,
    const std::string& keyFieldDetail, const std::string& linkField, std::int64_t locateNo, const std::string& editor)
{
    // Row 0 is the master record; further rows of the master dataset are not read.
    if (master.rowCount() == 0)
        throw ServerError("主表数据集没有记录");
    PostingUnit unit(dm_);

    // The sent detail keys, checked before anything is written. Lines without their key field
    // would all be deleted and stored again under new keys.
    const int detailKeyIndex = detail.fieldIndex(keyFieldDetail);
    // A detail dataset without rows passes even if it lacks the key field. It means that the
    // record has no lines left, so all its stored details are deleted below.
    if (detailKeyIndex < 0 && detail.rowCount() > 0)
        throw ServerError("明细数据集没有关键字段 " + keyFieldDetail + "，不能保存");
    std::vector<std::int64_t> sentKeys;
    for (std::size_t r = 0; r < detail.rowCount(); ++r) {
        const std::string text = detailKeyIndex < 0 ? std::string() : keyText(detail.cell(r, detailKeyIndex));
        // 0 stands for a line without a key. A key that is not an integer throws here, while
        // nothing has been written yet.
        sentKeys.push_back(text.empty() ? 0 : keyNumber(text, keyFieldDetail));
    }

    std::int64_t masterKey = 0;
    if (locateNo != 0) {
        const std::string key = std::to_string(locateNo);
        // The key answered can differ from locateNo: if that record no longer exists, postRow
        // inserts it under a new key. The details are therefore linked through masterKey and not
        // through locateNo.
        masterKey = postRow(unit, tableMaster, master, 0, editor, keyFieldMaster, &key);
    } else {
        const TableColumns t = unit.table(tableMaster);
        masterKey = insertRow(unit, t, master, 0, t.required(keyFieldMaster));
    }

    const TableColumns t = unit.table(tableDetail);
    const db::ColumnInfo& key = t.required(keyFieldDetail);
    const db::ColumnInfo& link = t.required(linkField);
    const db::ResultSet stored = unit.query(
        "select " + key.name + " from " + t.name + " where " + link.name + " = :m", {{"m", db::Value(masterKey)}});
    // With 5, 6 and 7 stored under the master and 5, 7 and a keyless line sent, `kept` holds 0, 5
    // and 7. Row 6 is deleted, storedKeys becomes 5 and 7, which are updated, and the keyless line
    // is inserted.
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
        // Membership is tested against the rows stored under this master, not against the whole
        // table. A sent key that belongs to another master's detail is thus inserted here as a new
        // line, and the other master's row stays untouched.
        if (!storedKeys.count(sentKeys[r])) {
            insertRow(unit, t, detail, r, key, &link, masterKey);
            continue;
        }
        // The link is set first and then left out of the sent columns, so the update names it once
        // and the client's own link value is ignored. Unlike postRow, this writes every other sent
        // column without comparing, and writes no audit rows.
        Assignments values {{link.name, db::Value(masterKey)}};
        for (const SentColumn& sent : SentColumns(t, detail, {key.name, link.name}))
            values.emplace_back(sent.column->name,
                StoredForm(detail.cell(r, sent.field), detail.fields()[sent.field], sent.column->type));
        update(unit, t, values, key, sentKeys[r]);
    }
    unit.commit();
    return masterKey;
}

void TdmPosting::DoDeleteEx(const std::string& userName, const std::string& tableMaster, const std::string& tableDetail,
    const std::string& keyField, const std::string& linkField, std::int64_t keyValue)
{
    PostingUnit unit(dm_);
    const TableColumns master = unit.table(tableMaster);
    const db::ColumnInfo& key = master.required(keyField);
    // One bound value serves both tables: it is matched against the master's key column and
    // against the link column of the details.
    const db::NamedValues k {{"k", db::Value(keyValue)}};
    const db::ResultSet masterRows = unit.query("select * from " + master.name + " where " + key.name + " = :k", k);

    // "td" and "vd" stay NULL without a detail table. With one they are filled below by position,
    // as record[5] and record[6], so the order of this list matters.
    db::NamedValues record {{"t", db::Value(tableMaster)}, {"k", db::Value(keyValue)},
        {"v", db::Value(SnapshotJson(ToRemoteDataSet(masterRows)))}, {"u", db::Value(userName)}, {"d", StoredNow()},
        {"td", db::Value()}, {"vd", db::Value()}};
    // Declared outside the block because `link` is taken from it and both are needed again for the
    // delete at the end.
    std::optional<TableColumns> detail;
    const db::ColumnInfo* link = nullptr;
    if (!tableDetail.empty()) {
        detail = unit.table(tableDetail);
        link = &detail->required(linkField);
        const db::ResultSet detailRows
            = unit.query("select * from " + detail->name + " where " + link->name + " = :k", k);
        record[5].second = db::Value(tableDetail);
        record[6].second = db::Value(SnapshotJson(ToRemoteDataSet(detailRows)));
    }
    // The snapshots come from rows read before the deletes. This row is written even if the key
    // matched no master row; its snapshot is then built from an empty result.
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
            // Called before the dataset is read, so it takes effect even if the post then fails.
            dm.onlineUsers().SetOnlineUser(editor);
            const remote::DataSet data = p.dataSet("Dataset");
            // Without Multi at most the first row is posted. An empty dataset gives 0 in both
            // cases, and DoPost then answers false.
            const std::size_t rows = p.boolean("Multi") ? data.rowCount() : std::min<std::size_t>(1, data.rowCount());
            return posting.DoPost(data, rows, p.text("TableName"), editor, p.text("KeyField"));
        });
    group.add("DoPostWithIdentity", {"Dataset", "TableName", "KeyField"},
        [&posting](const Params& p, CallContext&) -> remote::Value {
            const remote::DataSet data = p.dataSet("Dataset");
            // DoPostWithIdentity reads row 0 without looking at the row count, so an empty dataset
            // has to be refused here.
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
            // Says that nothing was thrown, not that a row was found: a key that matches no record
            // also answers true.
            return true;
        });
}

} // namespace tarvix::server
