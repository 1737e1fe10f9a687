#pragma once

#include "platform/remote/dataset.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

namespace tarvix::server {

class TdmSrvr;

// The pending user messages, read as one snapshot of
// " SELECT * FROM Msg_Message where bComplete = 0  AND (dTime is NULL OR GetDate() > dTime)"
// and served from it, so a new message (or one whose time came) shows after the next refresh.
// Safe from any thread; no statement stays open on a pooled connection.
class UserMessages {
public:
    explicit UserMessages(TdmSrvr& dm);

    // Reads the snapshot afresh; the database error is raised as DbError.
    void RefreshUserMsg();
    // The pending rows of that receiver (compared without regard to case) with iNo above the
    // given number; the snapshot is read first when it never was.
    remote::DataSet GetUserMsg(std::string_view userName, std::int64_t afterNo);
    // Deletes the message of that number from the database when it is pending; true also when
    // it is not.
    bool DelUserMsg(std::int64_t no);

private:
    std::shared_ptr<const remote::DataSet> snapshot();

    TdmSrvr& dm_;
    std::mutex mutex_;
    std::shared_ptr<const remote::DataSet> pending_;
};

} // namespace tarvix::server
