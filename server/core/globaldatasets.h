#pragma once

#include "platform/remote/dataset.h"
#include "platform/text/textcompare.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tarvix::server {

class TdmSrvr;

// Datasets read when listening starts from the statements of Cache/*.sql (one dataset per file,
// named after it without extension) and kept until listening stops. Callers get shared,
// immutable datasets, so freeing them never pulls one from under a running call.
class GlobalDatasets {
public:
    explicit GlobalDatasets(TdmSrvr& dm);

    // Reads every Cache/*.sql in name order: trimmed lines, "--" and empty lines dropped, joined
    // with blanks. A statement that cannot be opened is logged and left out.
    void RefreshGlobalDataset();
    void ClearGlobalDataset();

    // The dataset of that name (letter case not significant), or null.
    std::shared_ptr<const remote::DataSet> GetGlobalDataset(std::string_view name) const;

private:

    TdmSrvr& dm_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const remote::DataSet>, text::TextLess> datasets_;
};

} // namespace tarvix::server
