/*
 * Posts one call at a time over HTTP and turns the reply into a value or an error. call() runs
 * post(), which encodes the request and sends it on the caller's own thread when no other call is
 * running and the kept connection is open. Otherwise the request is queued for a single worker
 * thread while the caller waits and runs its hook. Both ways go through exchange() and end in
 * finish(), which decodes the body. mutex_ guards the channel, queue, session, hook and busy
 * state; each queued call has its own mutex for the result.
 */
#include "platform/remote/remoteclient.h"

#include <httplib.h>

#include <condition_variable>

#include "platform/remote/datasetsink.h"
#include "platform/remote/httpconnection.h"
#include "platform/remote/msgpackcodec.h"
#include "platform/remote/remoteserver.h"
#include "platform/remote/xmlrpccodec.h"

namespace tarvix::remote {

namespace {
using Clock = std::chrono::steady_clock;
// Longest wait for a reply between two runs of the caller's hook.
constexpr auto kHookInterval = std::chrono::milliseconds(10);
// Room taken ahead for a reply on the word of its Content-Length.
constexpr std::uint64_t kReserveAtMost = std::uint64_t {256} << 20;

// A lost connection: the request may be posted again. A refused or timed-out connect is not.
bool connectionLost(httplib::Error e)
{
    return e == httplib::Error::Read || e == httplib::Error::Write || e == httplib::Error::Unknown;
}
} // namespace

// What one call's exchange with the server came to.
struct RemoteClient::Exchange {
    bool answered = false;
    int status = 0;
    std::string body;
    std::string contentType;
    std::string session;
    std::string error;
    int lost = 0; // connections lost mid-call, each followed by a re-post
    bool declinedConnect = false; // ended at a closed connection its thread would not reopen
};

// Shared by the waiting caller and the worker, so it outlives a caller that gives up early. The
// mutex guards done and result; cancelled is atomic because it is set and read without that mutex.
struct RemoteClient::Pending {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::atomic<bool> cancelled {false};
    Exchange result;
};

// Holds all the worker needs, copied or shared, so nothing in it refers to the stack of a caller
// that may have left.
struct RemoteClient::Job {
    std::shared_ptr<Pending> pending;
    std::shared_ptr<HttpClient> client;
    std::string body;
    httplib::Headers headers;
    std::string contentType;
    int reposts = 0;
    Clock::time_point deadline;
};

RemoteClient::RemoteClient(std::string host, int port, ClientOptions options)
    : host_(std::move(host))
    , port_(port)
    , options_(std::move(options))
{ }

// Jobs still queued are marked cancelled, not removed: the worker pops each one, skips its sending
// and ends once the queue is empty. The lock is released before the join because the worker needs
// mutex_ to drain the queue.
RemoteClient::~RemoteClient()
{
    std::shared_ptr<HttpClient> current;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (Job& job : jobs_)
            job.pending->cancelled = true;
        current = channel_;
    }
    jobReady_.notify_all();
    // A call still in flight belongs to a caller that gave up on it: cut it short.
    if (current)
        current->stop();
    if (worker_.joinable())
        worker_.join();
}

void RemoteClient::setServer(std::string host, int port)
{
    std::lock_guard lock(mutex_);
    // The same address again keeps the open connection and the session.
    if (host == host_ && port == port_)
        return;
    host_ = std::move(host);
    port_ = port;
    channel_.reset();
    session_.clear(); // a session belongs to the server that handed it out
}

void RemoteClient::setWaitHook(std::function<void()> hook)
{
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void RemoteClient::setSession(std::string session)
{
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
}

std::string RemoteClient::session() const
{
    std::lock_guard lock(mutex_);
    return session_;
}

// Reads host_ and port_, so the caller must hold mutex_.
std::shared_ptr<HttpClient> RemoteClient::newChannel() const
{
    auto c = std::make_shared<HttpClient>(host_, port_);
    c->set_connection_timeout(options_.connectTimeout);
    // Reads outlast the wait, so the waiting side always decides a time-out first.
    c->set_read_timeout(options_.wait + std::chrono::seconds(1));
    c->set_write_timeout(options_.wait + std::chrono::seconds(1));
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    return c;
}

std::shared_ptr<HttpClient> RemoteClient::channel()
{
    std::lock_guard lock(mutex_);
    if (!channel_)
        channel_ = newChannel();
    return channel_;
}

// Sends until a reply comes or the tries run out. With reposts at 2 a request goes out at most
// three times: attempts 0 and 1 may be followed by another, attempt 2 ends the loop. Any HTTP
// status counts as answered; finish() judges it. If cancelled is set before the first send, the
// result comes back unanswered with no error text.
RemoteClient::Exchange RemoteClient::exchange(HttpClient& client, const Job& job, const std::atomic<bool>& cancelled)
{
    Exchange out;
    httplib::Request request;
    request.method = "POST";
    request.path = kRemotePath;
    request.headers = job.headers;
    request.headers.emplace("Content-Type", job.contentType);
    request.body = job.body;
    // Into a body given its whole length at once: grown as bytes come, a large reply would be
    // copied over and over.
    request.content_receiver = [&out](const char* data, std::size_t size, std::uint64_t offset, std::uint64_t length) {
        // A stated length of 1 GiB reserves only 256 MiB; the rest grows as bytes really arrive.
        if (offset == 0)
            out.body.reserve(std::min<std::uint64_t>(length, kReserveAtMost));
        out.body.append(data, size);
        return true;
    };
    for (int attempt = 0; !cancelled; ++attempt) {
        // A connection lost midway may have left part of a reply here, which must not precede the
        // next one.
        out.body.clear();
        auto res = client.send(request);
        if (res) {
            out.answered = true;
            out.status = res->status;
            out.contentType = res->get_header_value("Content-Type");
            out.session = res->get_header_value(kSessionHeader);
            break;
        }
        out.error = httplib::to_string(res.error());
        out.declinedConnect = client.declinedConnect();
        if (!connectionLost(res.error()) || attempt >= job.reposts || cancelled || Clock::now() >= job.deadline)
            break;
        ++out.lost;
    }
    return out;
}

void RemoteClient::work()
{
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end the thread; jobs left in the queue are still completed
            // so that each Pending gets its result.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Pending& pending = *job.pending;
        Exchange result = exchange(*job.client, job, pending.cancelled);
        {
            std::lock_guard lock(pending.mutex);
            pending.result = std::move(result);
            pending.done = true;
        }
        // After the lock: the woken caller does not wait for it again.
        pending.done_cv.notify_all();
    }
}

Reply RemoteClient::post(const std::string& function, const Record& params, DataSetSink* rows)
{
    // Taken once, so encoding, the direct try and the worker's tries all share the same wait.
    const auto deadline = Clock::now() + options_.wait;
    Call call;
    call.function = function;
    call.params = params;
    const bool xml = options_.encoding == Encoding::XmlRpc;
    Job job;
    job.body = xml ? encodeXmlRpcCall(call) : encodeMsgPackCall(call);
    if (const std::string s = session(); !s.empty())
        job.headers.emplace(kSessionHeader, s);
    job.contentType = xml ? kXmlContentType : kMsgPackContentType;
    job.reposts = options_.reposts;
    job.deadline = deadline;

    std::function<void()> hook;
    std::shared_ptr<HttpClient> direct;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
        // The caller's thread sends only on a connection already open. The first call therefore
        // goes through the worker, and so does one made from inside another call's hook, since
        // busy_ is then above zero.
        if (busy_ == 0 && channel_ && channel_->is_socket_open()) {
            direct = channel_;
            direct_ = true;
        }
        ++busy_;
    }
    // Lowers busy_ on every way out, including an exception from the hook.
    struct Done {
        RemoteClient& self;
        ~Done()
        {
            std::lock_guard lock(self.mutex_);
            --self.busy_;
        }
    } done {*this};
    // Gives the call up: cuts the request in flight; the next call opens a fresh connection.
    const auto drop = [this](const std::shared_ptr<HttpClient>& client) {
        client->stop();
        std::lock_guard self(mutex_);
        // Another call or setServer() may have replaced the channel meanwhile; a newer one is left
        // in place.
        if (channel_ == client)
            channel_.reset();
    };

    if (direct) {
        std::atomic<bool> gaveUp {false};
        std::exception_ptr thrown;
        direct->setGoOn([&] {
            if (Clock::now() >= deadline) {
                gaveUp = true;
                return false;
            }
            if (hook) {
                try {
                    hook();
                } catch (...) {
                    // Taken past the library, then raised to the caller.
                    thrown = std::current_exception();
                    gaveUp = true;
                    return false;
                }
            }
            return true;
        });
        Exchange result = exchange(*direct, job, gaveUp);
        // The callback refers to locals of this call, so it must be gone before they are.
        direct->setGoOn(nullptr);
        {
            std::lock_guard lock(mutex_);
            direct_ = false;
        }
        // A failure that comes once the deadline has passed is reported as a time-out, not as a
        // lost connection.
        if (thrown || gaveUp || (!result.answered && Clock::now() >= deadline)) {
            drop(direct);
            if (thrown)
                std::rethrow_exception(thrown);
            Reply reply;
            reply.outcome = Outcome::TimedOut;
            reply.detail = "no reply within the wait";
            return reply;
        }
        if (!result.declinedConnect)
            return finish(result, rows);
        // The server had closed the connection: the worker opens it again and posts what is left.
        job.reposts -= result.lost;
    }

    job.pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(mutex_);
        // While another call is sending directly on the kept channel, this one gets a connection
        // of its own, which is not stored in channel_.
        job.client = direct_ ? newChannel() : nullptr;
    }
    // Outside the block above because channel() locks mutex_ itself.
    if (!job.client)
        job.client = channel();
    // Copies kept for waiting and giving up, since job is moved into the queue.
    const std::shared_ptr<Pending> pending = job.pending;
    const std::shared_ptr<HttpClient> client = job.client;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Started under the lock, so two calls cannot both start it. It finds the queued job by
        // its wait condition even if the notify comes before it waits.
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
    }
    jobReady_.notify_one();
    const auto abandon = [&] {
        pending->cancelled = true;
        drop(client);
    };
    std::unique_lock lock(pending->mutex);
    try {
        while (!pending->done && Clock::now() < deadline) {
            if (hook) {
                // A reply that comes within the interval is taken without running the caller's
                // events: a window repainting while a short call waits costs more than the call.
                pending->done_cv.wait_until(
                    lock, std::min(deadline, Clock::now() + kHookInterval), [&] { return pending->done; });
                if (pending->done || Clock::now() >= deadline)
                    break;
                // The hook runs unlocked, so the worker can deliver the result meanwhile and the
                // hook may make calls itself.
                lock.unlock();
                hook();
                lock.lock();
            } else {
                pending->done_cv.wait_until(lock, deadline, [&] { return pending->done; });
            }
        }
    } catch (...) {
        // The hook threw: the call is over for the caller, who gets the hook's exception.
        if (lock.owns_lock())
            lock.unlock();
        abandon();
        throw;
    }
    if (!pending->done) {
        lock.unlock();
        abandon();
        Reply reply;
        reply.outcome = Outcome::TimedOut;
        reply.detail = "no reply within the wait";
        return reply;
    }
    Exchange result = std::move(pending->result);
    lock.unlock();
    return finish(result, rows);
}

// Only a DecodeError becomes BadReply; other exceptions pass through to the caller.
Reply RemoteClient::finish(Exchange& result, DataSetSink* rows)
{
    Reply reply;
    if (!result.answered) {
        reply.outcome = Outcome::NotAnswered;
        reply.detail = result.error;
        return reply;
    }
    if (result.status != 200) {
        reply.outcome = Outcome::BadReply;
        reply.detail = "HTTP status " + std::to_string(result.status);
        return reply;
    }
    try {
        if (looksLikeXmlRpc(result.contentType, result.body)) {
            reply.value = decodeXmlRpcResponse(result.body, result.contentType, options_.limits);
            // XML-RPC is decoded whole before the sink sees a row, while MessagePack hands rows
            // over during decoding.
            if (rows)
                moveRowsToSink(reply.value, *rows);
        } else {
            reply.value = decodeMsgPackValue(result.body, options_.limits, rows);
        }
        reply.outcome = Outcome::Answered;
    } catch (const DecodeError& e) {
        reply.outcome = Outcome::BadReply;
        reply.detail = e.what();
        return reply;
    }
    // Reached only after a successful decode; a reply without the header leaves the current
    // session as it is.
    if (!result.session.empty())
        setSession(result.session);
    return reply;
}

// Returns only a value of the expected kind and throws RemoteError for every other outcome,
// including an error value or null sent by the server.
Value RemoteClient::call(const std::string& function, const Record& params, Kind expected, DataSetSink* rows)
{
    Reply reply = post(function, params, rows);
    switch (reply.outcome) {
    case Outcome::TimedOut:
        throw RemoteError(function + kTimeoutText);
    case Outcome::NotAnswered:
        throw RemoteError(function + kNotAnsweredText);
    case Outcome::BadReply:
        throw RemoteError(function + kWrongKindText);
    case Outcome::Answered:
        break;
    }
    if (reply.value.isError())
        throw RemoteError(reply.value.errorMessage());
    if (reply.value.isNull())
        throw RemoteError(function + kNullText);
    const Kind kind = reply.value.kind();
    // A LargeInt passes where Integer is expected, but an Integer does not pass for LargeInt.
    if (kind != expected && !(expected == Kind::Integer && kind == Kind::LargeInt))
        throw RemoteError(function + kWrongKindText);
    return std::move(reply.value);
}

} // namespace tarvix::remote
