/*
 * Holds the results of the Cache folder's .sql files in memory and answers filtered copies of them
 * by name. RefreshGlobalDataset runs the files through TdmSrvr and swaps in a new map, from which
 * GetGlobalData picks a set. Each set keeps its rows twice: as remote rows for the reply, and as a
 * filterable copy that leads back to them by row number. One mutex guards the map, and each set
 * has its own for filtering.
 */
#include "server/core/globaldatasets.h"

#include "platform/text/encoding.h"
#include "platform/text/pathresolver.h"
#include "platform/text/textcompare.h"
#include "server/core/dmsrvr.h"
#include "server/core/namedsql.h"
#include "server/core/remotedataset.h"

#include <algorithm>
#include <vector>

namespace tarvix::server {

namespace fs = std::filesystem;

namespace {

dataset::Variant variantOf(const remote::Value& value)
{
    switch (value.kind()) {
    case remote::Kind::Boolean:
        return value.asBoolean();
    case remote::Kind::Integer:
    case remote::Kind::LargeInt:
        return value.asInteger();
    case remote::Kind::Float:
        return value.asFloat();
    case remote::Kind::Currency:
        return value.asCurrency();
    case remote::Kind::DateTime:
        return dataset::Variant::dateTime(value.asDateTime().toDays());
    case remote::Kind::Text:
        return value.asText();
    case remote::Kind::Bytes:
        return value.asBytes();
    default:
        return {};
    }
}

} // namespace

GlobalDatasets::Cached::Cached(remote::DataSet data)
    : rows(std::move(data))
{
    auto& defs = filterable.fieldDefs();
    for (const auto& f : rows.fields())
        defs.push_back({f.name, f.type, 0, false}); // no size: nothing is cut
    // Holds the row's index in rows. It must stay the last field, as GetGlobalData finds it by
    // position.
    defs.push_back({"\x01row", FieldType::Integer, 0, false});
    filterable.createDataSet();
    std::vector<dataset::Variant> record;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        record.clear();
        for (const auto& cell : rows.rows()[r])
            record.push_back(variantOf(cell));
        record.emplace_back(static_cast<std::int64_t>(r));
        filterable.appendRecord(record);
    }
}

GlobalDatasets::GlobalDatasets(TdmSrvr& dm)
    : dm_(dm)
{ }

void GlobalDatasets::RefreshGlobalDataset()
{
    fs::path folder;
    try {
        folder = text::PathResolver(dm_.programFolder()).resolve("Cache");
    } catch (const text::PathError&) {
        // The sets already loaded stay, whereas a folder without .sql files empties the map.
        return;
    }
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file(ec) && text::sameText(ext, ".sql"))
            files.push_back(entry.path());
    }
    // Of two files whose names TextLess holds equal, the later in this order replaces the earlier.
    std::sort(files.begin(), files.end());

    std::map<std::string, std::shared_ptr<Cached>, text::TextLess> loaded;
    for (const fs::path& file : files) {
        std::string statement;
        try {
            statement = NamedSqlCache::joinStatementLines(text::readGb18030File(file).text);
        } catch (const text::TextFileError& e) {
            dm_.log(e.what());
            continue;
        }
        // A failing statement is logged by Query and skipped, so it costs only its own set.
        auto rows = dm_.Query(statement, {.clientText = true, .nothingOnFailure = true});
        if (!rows)
            continue;
        try {
            loaded[file.stem().string()] = std::make_shared<Cached>(ToRemoteDataSet(*rows));
        } catch (const std::exception& e) {
            dm_.log("缓存数据集不能载入：" + file.filename().string() + "：" + e.what());
        }
    }
    // Locked only for the swap, so lookups go on while the queries run.
    std::lock_guard lock(mutex_);
    datasets_ = std::move(loaded);
}

void GlobalDatasets::ClearGlobalDataset()
{
    std::lock_guard lock(mutex_);
    datasets_.clear();
}

std::optional<remote::DataSet> GlobalDatasets::GetGlobalData(std::string_view name, std::string_view filter) const
{
    // Shared ownership keeps the set alive if a refresh or clear drops it from the map during
    // filtering.
    std::shared_ptr<Cached> cached;
    {
        std::lock_guard lock(mutex_);
        const auto it = datasets_.find(name);
        if (it == datasets_.end())
            return std::nullopt;
        cached = it->second;
    }
    // Filter and cursor belong to the shared set, so its callers take turns.
    std::lock_guard lock(cached->mutex);
    dataset::ClientDataSet& data = cached->filterable;
    data.setFilter(filter);
    data.setFiltered(true);
    remote::DataSet reply(cached->rows.fields());
    const dataset::Field& rowNo = data.field(data.fieldCount() - 1);
    // If the filter leaves rows 0 and 3, the original remote rows 0 and 3 are copied, with no
    // conversion back from variants.
    for (data.first(); !data.eof(); data.next())
        reply.appendRow(cached->rows.rows()[static_cast<std::size_t>(rowNo.asInteger())]);
    data.setFiltered(false);
    return reply;
}

} // namespace tarvix::server
