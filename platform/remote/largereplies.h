#pragma once

// How many large replies a server builds and sends at once. A reply of a hundred thousand rows
// holds tens of megabytes until it is sent; many clients asking for such replies together would
// each hold that much. A call whose reply grows past kLargeReply waits for one of a few slots
// and keeps it until the reply is sent, so memory stays bounded however many ask; small replies
// never wait. A call waiting for a slot may hold the database's write gate, so a call holding a
// slot must not wait for that gate.

#include <atomic>
#include <cstddef>
#include <memory>
#include <semaphore>

namespace tarvix::remote {

class LargeReplies {
public:
    static constexpr std::size_t kLargeReply = 128u << 10;

    explicit LargeReplies(std::size_t slots);

    // One call's stay on its thread: writers that grow past kLargeReply take a slot for it.
    class Call {
    public:
        explicit Call(LargeReplies& replies);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        // The slot the call took, if it took one; it is given back when the last copy goes.
        std::shared_ptr<void> slot() const { return slot_; }

    private:
        friend class LargeReplies;
        LargeReplies& replies_;
        Call* outer_;
        std::shared_ptr<void> slot_;
    };

    // Told by a reply's writer how large it has grown; waits for a slot when that is large and the
    // call on this thread holds none yet. Outside a call it does nothing.
    static void grown(std::size_t bytes);

    // Calls waiting for a slot now.
    std::size_t waiting() const { return waiting_.load(); }

private:
    std::counting_semaphore<> free_;
    std::atomic<std::size_t> waiting_ {0};
};

} // namespace tarvix::remote
