/*
 * Ties each thread to the call it is serving, so a reply's writer deep in the encoding can take a
 * slot for that call without being handed it.
 */
#include "platform/remote/largereplies.h"

#include <algorithm>

namespace tarvix::remote {

namespace {
thread_local LargeReplies::Call* current = nullptr;
}

LargeReplies::LargeReplies(std::size_t slots)
    : free_(static_cast<std::ptrdiff_t>(std::max<std::size_t>(slots, 1)))
{ }

LargeReplies::Call::Call(LargeReplies& replies)
    : replies_(replies)
    , outer_(current)
{
    current = this;
}

LargeReplies::Call::~Call()
{
    current = outer_;
}

void LargeReplies::grown(std::size_t bytes)
{
    Call* call = current;
    if (!call || call->slot_ || bytes < kLargeReply)
        return;
    LargeReplies& replies = call->replies_;
    ++replies.waiting_;
    replies.free_.acquire();
    --replies.waiting_;
    // The pointer owns no object: its deleter only gives the slot back, on whichever thread drops
    // the last copy.
    call->slot_ = std::shared_ptr<void>(&replies, [](LargeReplies* r) { r->free_.release(); });
}

} // namespace tarvix::remote
