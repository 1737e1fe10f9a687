/*
 * Serves pending messages from a shared, unchanging copy of the query's result. RefreshUserMsg and
 * DelUserMsg put a new copy in place of the old one and do not alter it, so a reader holding the
 * old pointer can finish its loop without the lock. The mutex guards the pointer alone, not the
 * rows.
 */
#include "server/core/usermessages.h"

#include "platform/text/textcompare.h"
#include "server/core/dmsrvr.h"
#include "server/core/remotedataset.h"
#include "server/core/servererror.h"

namespace tarvix::server {

namespace {

constexpr std::string_view kPendingMessages
    = " SELECT * FROM Msg_Message where bComplete = 0  AND (dTime is NULL OR GetDate() > dTime)";

// Turns a missing column into a ServerError, so callers can use the index unchecked.
int requiredField(const remote::DataSet& data, std::string_view name)
{
    const int index = data.fieldIndex(name);
    if (index < 0)
        throw ServerError("消息表缺少字段：" + std::string(name));
    return index;
}

} // namespace

UserMessages::UserMessages(TdmSrvr& dm)
    : dm_(dm)
{ }

void UserMessages::RefreshUserMsg()
{
    // Queried before locking, so readers do not wait for the database and a failed query leaves
    // the former copy in place.
    auto fresh = std::make_shared<const remote::DataSet>(ToRemoteDataSet(*dm_.Query(kPendingMessages)));
    std::lock_guard lock(mutex_);
    pending_ = std::move(fresh);
}

std::shared_ptr<const remote::DataSet> UserMessages::snapshot()
{
    {
        std::lock_guard lock(mutex_);
        if (pending_)
            return pending_;
    }
    // Called with the lock released: RefreshUserMsg takes the same mutex, which is not recursive.
    RefreshUserMsg();
    std::lock_guard lock(mutex_);
    return pending_;
}

remote::DataSet UserMessages::GetUserMsg(std::string_view userName, std::int64_t afterNo)
{
    const auto pending = snapshot();
    const int no = requiredField(*pending, "iNo");
    const int receiver = requiredField(*pending, "vReceiver");
    remote::DataSet reply(pending->fields());
    for (const auto& row : pending->rows()) {
        const remote::Value& to = row[receiver];
        // The kind checks come before the reads, so a NULL number or receiver skips the row.
        if (row[no].isInteger() && row[no].asInteger() > afterNo && to.kind() == remote::Kind::Text
            && text::sameText(to.asText(), userName))
            reply.appendRow(row);
    }
    return reply;
}

bool UserMessages::DelUserMsg(std::int64_t no)
{
    const auto pending = snapshot();
    const int noField = requiredField(*pending, "iNo");
    bool found = false;
    for (const auto& row : pending->rows())
        found = found || (row[noField].isInteger() && row[noField].asInteger() == no);
    if (!found)
        return true;
    dm_.Execute("delete from Msg_Message where iNo = " + std::to_string(no));

    // The deleted row leaves the snapshot at once, as it left the open query.
    std::lock_guard lock(mutex_);
    if (pending_) {
        auto rest = std::make_shared<remote::DataSet>(pending_->fields());
        // Rows whose number is no integer cannot be the deleted one and are kept.
        for (const auto& row : pending_->rows())
            if (!row[noField].isInteger() || row[noField].asInteger() != no)
                rest->appendRow(row);
        pending_ = std::move(rest);
    }
    return true;
}

} // namespace tarvix::server
