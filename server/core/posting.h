#pragma once

#include "platform/remote/dataset.h"
#include "platform/remote/functiongroup.h"

#include <cstdint>
#include <string>

namespace tarvix::server {

class TdmSrvr;

// Writing edited records for the clients, with audit rows for watched fields and snapshots before
// deletions. Each logical unit (one posted row with its audit rows, a whole master with its
// details, a deletion with its snapshot) runs in one transaction on one lent connection behind
// the write gate: a failure takes all of it back and is raised with the database's message.
// Table and field names must be plain names of the database; values are always bound.
class TdmPosting {
public:
    explicit TdmPosting(TdmSrvr& dm)
        : dm_(dm)
    { }

    // The first `rows` rows, all in one unit: a failing row takes the earlier ones back. Per row:
    // an empty key inserts it; a key no row has inserts it without the key; otherwise the changed
    // fields are written, audited when Sys_CheckInput watches them, dEditDate set to now when
    // sent, blobs always replaced. True when at least one row was posted.
    bool DoPost(const remote::DataSet& data, std::size_t rows, const std::string& table, const std::string& editor,
        const std::string& keyField);
    // Inserts the row (dCreateDate set to now when sent, the key left to the database) and
    // answers its new key.
    std::int64_t DoPostWithIdentity(
        const remote::DataSet& data, std::size_t row, const std::string& table, const std::string& keyField);
    // The master (updated under locateNo, or inserted when it is 0) and its details: stored
    // details not sent are deleted, sent ones updated when stored under this master or else
    // appended, each linked to the master. Answers the master key.
    std::int64_t DoPostMasterDetail(const remote::DataSet& master, const remote::DataSet& detail,
        const std::string& tableMaster, const std::string& tableDetail, const std::string& keyFieldMaster,
        const std::string& keyFieldDetail, const std::string& linkField, std::int64_t locateNo,
        const std::string& editor);
    // A snapshot row in Sys_RecordDelete, then the master row and (with a detail table) its
    // detail rows deleted.
    void DoDeleteEx(const std::string& userName, const std::string& tableMaster, const std::string& tableDetail,
        const std::string& keyField, const std::string& linkField, std::int64_t keyValue);

private:
    TdmSrvr& dm_;
};

// Adds DoPost, DoPostWithIdentity, DoPostMasterDetail and DoDeleteEx to the function group;
// the posting object must outlive the group.
void RegisterPostingFunctions(remote::FunctionGroup& group, TdmPosting& posting, TdmSrvr& dm);

} // namespace tarvix::server
