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

GlobalDatasets::GlobalDatasets(TdmSrvr& dm)
    : dm_(dm)
{
}

void GlobalDatasets::RefreshGlobalDataset()
{
    fs::path folder;
    try {
        folder = text::PathResolver(dm_.programFolder()).resolve("Cache");
    } catch (const text::PathError&) {
        return;
    }
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file(ec) && text::sameText(ext, ".sql"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::map<std::string, std::shared_ptr<const remote::DataSet>, text::TextLess> loaded;
    for (const fs::path& file : files) {
        const auto source = text::readGb18030File(file);
        const std::string statement = NamedSqlCache::joinStatementLines(source.text);
        if (auto rows = dm_.OpenQuery(statement))
            loaded[file.stem().string()] = std::make_shared<const remote::DataSet>(ToRemoteDataSet(*rows));
    }
    std::lock_guard lock(mutex_);
    datasets_ = std::move(loaded);
}

void GlobalDatasets::ClearGlobalDataset()
{
    std::lock_guard lock(mutex_);
    datasets_.clear();
}

std::shared_ptr<const remote::DataSet> GlobalDatasets::GetGlobalDataset(std::string_view name) const
{
    std::lock_guard lock(mutex_);
    const auto it = datasets_.find(name);
    return it == datasets_.end() ? nullptr : it->second;
}

} // namespace tarvix::server
