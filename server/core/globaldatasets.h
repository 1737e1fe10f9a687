#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/remote/dataset.h"
#include "platform/text/textcompare.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::server {

class TdmSrvr;

// Datasets read when listening starts from the statements of Cache/*.sql (one dataset per file,
// named after it without extension) and kept until listening stops. A call keeps its dataset
// alive while it reads, so freeing them never pulls one from under a running call.
class GlobalDatasets {
public:
    explicit GlobalDatasets(TdmSrvr& dm);

    // Reads every Cache/*.sql in name order: trimmed lines, "--" and empty lines dropped, joined
    // with blanks. A statement that cannot be opened is logged and left out.
    void RefreshGlobalDataset();
    void ClearGlobalDataset();

    // The rows of the dataset of that name (letter case not significant) that pass the filter
    // (the client dataset's filter syntax; empty passes all), or nothing when there is no such
    // dataset. A filter that does not parse raises the dataset's error naming the position.
    std::optional<remote::DataSet> GetGlobalData(std::string_view name, std::string_view filter) const;

private:
    // The rows as they travel, and the same rows as a client dataset the filter runs on; its
    // last field holds each record's row number in the travelling rows.
    struct Cached {
        explicit Cached(remote::DataSet rows);
        remote::DataSet rows;
        std::mutex mutex; // the filter is set on the one client dataset
        dataset::ClientDataSet filterable;
    };

    TdmSrvr& dm_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Cached>, text::TextLess> datasets_;
};

} // namespace tarvix::server
