#include "platform/remote/remoteserver.h"

#include <malloc.h>
#include <sys/socket.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/remote/httpconnection.h"
#include "platform/remote/workerpool.h"
#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"

namespace tarvix::remote {

namespace {
constexpr std::size_t kTrimAfter = 1u << 20; // reply bytes as sent from which memory is given back
constexpr std::size_t kReserveBody = 64u << 10;

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// The media type of a Content-Type value, in lower case, without its parameters.
std::string mediaType(std::string_view contentType)
{
    std::string type(contentType.substr(0, contentType.find(';')));
    for (char& c : type)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    const auto first = type.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return type.substr(first, type.find_last_not_of(" \t") - first + 1);
}

// One of the calls worked on at once, held for the call's life.
class CallSlot {
public:
    explicit CallSlot(std::counting_semaphore<>& calls)
        : calls_(calls)
    {
        calls_.acquire();
    }
    ~CallSlot() { calls_.release(); }
    CallSlot(const CallSlot&) = delete;
    CallSlot& operator=(const CallSlot&) = delete;

private:
    std::counting_semaphore<>& calls_;
};

bool isXmlType(std::string_view type)
{
    return type == "text/xml" || type == "application/xml";
}

// The value of the session cookie in a Cookie header ("a=1; TarvixSession=…"), "" when absent.
std::string sessionCookie(std::string_view header)
{
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == kSessionCookie) {
            std::string_view value = pair.substr(eq + 1);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
    }
    return {};
}

// The caller's session token: the header, else the cookie; "" when it sent neither.
std::string sessionOf(const httplib::Request& req)
{
    std::string session = req.get_header_value(kSessionHeader);
    return session.empty() ? sessionCookie(req.get_header_value("Cookie")) : session;
}
} // namespace

RemoteServer::RemoteServer(const FunctionGroup& group, ServerOptions options)
    : group_(group)
    , options_(std::move(options))
    , largeReplies_(options_.largeReplies)
{
    // Large reply buffers straight from the system and back to it when freed. Left to itself,
    // glibc raises this threshold after the first large free, and every worker thread's arena then
    // keeps the memory of the largest reply it ever built.
    static const bool fixed = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    (void)fixed;
}

RemoteServer::~RemoteServer()
{
    stop();
}

void RemoteServer::setPageHandler(PageHandler handler)
{
    std::lock_guard lock(mutex_);
    pageHandler_ = std::move(handler);
}

void RemoteServer::setConnectionObserver(std::function<void(int)> observer)
{
    std::lock_guard calling(observerCall_);
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void RemoteServer::setListenerObserver(ListenerObserver observer)
{
    std::lock_guard lock(mutex_);
    listenerObserver_ = std::move(observer);
}

std::unique_ptr<httplib::Server> RemoteServer::makeServer()
{
    auto server = std::make_unique<HttpServer>();
    server->setHeadTimeout(options_.headTimeout);
    const auto handler
        = [this](const httplib::Request& req, httplib::Response& res) { route(req, res); };
    // Bodies are read here, not by the library, which would take a chunked or compressed body
    // whole whatever its size.
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) { readBodyThenRoute(req, res, reader); };
    server->Get(".*", handler);
    server->Post(".*", withBody);
    server->Put(".*", withBody);
    server->Patch(".*", withBody);
    server->Delete(".*", withBody);
    server->Options(".*", handler);
    server->set_payload_max_length(options_.limits.maxBody);
    // The library's default also sets SO_REUSEPORT, which lets a second server bind the same
    // port and silently take half of the calls. Address reuse alone still allows a quick restart.
    server->set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        boundSocket_ = sock;
    });
    server->set_keep_alive_max_count(1000);
    server->set_keep_alive_timeout(options_.keepAliveSeconds);
    // Replies are small and latency-bound; don't let Nagle wait for the peer's delayed ack.
    server->set_tcp_nodelay(true);
    const std::size_t connections = std::max(options_.maxConnections, options_.threads);
    server->new_task_queue = [this, connections, http = server.get()] {
        auto* pool = new WorkerPool(
            connections,
            [this](int n) {
                connections_ = n;
                std::lock_guard calling(observerCall_);
                std::function<void(int)> observer;
                {
                    std::lock_guard lock(mutex_);
                    observer = observer_;
                }
                if (observer)
                    observer(n);
            },
            std::max<std::size_t>(options_.threads, 1));
        // Asked only by the pool's own threads, which end before it does.
        http->setWaitingConnections([pool] { return pool->waiting(); });
        return pool;
    };
    return server;
}

// The library listens with a backlog of 5: clients connecting at once beyond that wait for their
// connection attempt to be repeated, a second or more. Listening again on the bound socket widens it,
// to the system's maximum (net.core.somaxconn), which the kernel puts in place of anything larger.
void RemoteServer::widenBacklog()
{
    if (boundSocket_ >= 0)
        ::listen(boundSocket_, std::numeric_limits<int>::max());
    boundSocket_ = -1;
}

int RemoteServer::start()
{
    std::unique_lock lock(mutex_);
    if (listener_.joinable())
        return port_;
    auto server = makeServer();
    int port = options_.port;
    if (port == 0) {
        port = server->bind_to_any_port(options_.host);
        if (port <= 0)
            throw std::runtime_error("cannot listen on " + options_.host);
    } else if (!server->bind_to_port(options_.host, port)) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port));
    }
    widenBacklog();
    calls_ = std::make_unique<std::counting_semaphore<>>(
        static_cast<std::ptrdiff_t>(std::max<std::size_t>(options_.threads, 1)));
    port_ = port;
    server_ = std::move(server);
    ++generation_;
    stopping_ = false;
    listenerEnded_ = false;
    listener_ = std::thread([this] { listen(); });
    // Listening from the first call on (a few microseconds).
    httplib::Server* first = server_.get();
    while (!first->is_running() && !listenerEnded_) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    return port_;
}

void RemoteServer::tell(ListenerEvent event, const std::string& detail)
{
    ListenerObserver observer;
    {
        std::lock_guard lock(mutex_);
        observer = listenerObserver_;
    }
    if (observer)
        observer(event, detail);
}

// The listener's thread: listens until stopped; a socket lost meanwhile is bound again on the same
// port every interval until that works or stop() comes.
void RemoteServer::listen()
{
    std::unique_lock lock(mutex_);
    while (true) {
        httplib::Server* server = server_.get();
        lock.unlock();
        server->listen_after_bind();
        lock.lock();
        if (stopping_)
            break;
        lock.unlock();
        tell(ListenerEvent::Lost, {});
        lock.lock();
        std::unique_ptr<httplib::Server> fresh;
        while (!fresh) {
            if (wake_.wait_for(lock, options_.relistenInterval, [this] { return stopping_; }))
                break;
            lock.unlock();
            auto candidate = makeServer();
            if (candidate->bind_to_port(options_.host, port_)) {
                widenBacklog();
                fresh = std::move(candidate);
            } else
                tell(ListenerEvent::RetryFailed, "cannot listen on " + options_.host + ":" + std::to_string(port_));
            lock.lock();
        }
        if (!fresh)
            break;
        // Listened on even when stop() came meanwhile: only a listening server lets go of its port.
        server_ = std::move(fresh);
        ++generation_;
        if (!stopping_) {
            lock.unlock();
            tell(ListenerEvent::Resumed, {});
            lock.lock();
        }
    }
    listenerEnded_ = true;
    wake_.notify_all();
}

void RemoteServer::stop()
{
    std::unique_lock lock(mutex_);
    if (!listener_.joinable())
        return;
    stopping_ = true;
    wake_.notify_all();
    // The listener may be about to listen on a socket it just bound: each server is stopped once it
    // runs, until the listener ends (after the calls in progress).
    std::uint64_t stopped = 0;
    while (!listenerEnded_) {
        if (stopped != generation_ && server_->is_running()) {
            server_->stop();
            stopped = generation_;
        }
        wake_.wait_for(lock, std::chrono::milliseconds(2));
    }
    std::thread listener = std::move(listener_);
    server_.reset();
    lock.unlock();
    listener.join();
    connections_ = 0;
}

bool RemoteServer::isListening() const
{
    std::lock_guard lock(mutex_);
    return listener_.joinable() && !stopping_;
}

void RemoteServer::readBodyThenRoute(
    const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
{
    const std::string type = mediaType(req.get_header_value("Content-Type"));
    const bool call = req.method == "POST" && upper(req.path) == kRemotePath;
    const bool xml = isXmlType(type);
    // Refused before a byte of the body is read: the rest of the connection is that body. Only
    // types a web page cannot send without asking first make calls: a form or a text/plain post
    // from any page a browser shows would otherwise run them here. Nothing here reads form files
    // (the library cannot read one as a plain body).
    if ((call && !xml && type != kMsgPackContentType) || req.is_multipart_form_data()) {
        res.status = 415;
        if (call)
            res.set_content("Content-Type must be application/x-msgpack, text/xml or application/xml",
                "text/plain; charset=utf-8");
        CloseAfterReply();
        return;
    }
    std::string session = call ? sessionOf(req) : std::string();
    const DecodeLimits& limits
        = call && options_.liveSession && !options_.liveSession(session) ? options_.sessionlessLimits : options_.limits;
    const std::size_t limit = xml ? std::min(limits.maxBody, limits.maxXmlBody) : limits.maxBody;
    const std::uint64_t declared
        = req.has_header("Content-Length") ? req.get_header_value<std::uint64_t>("Content-Length") : 0;
    if (declared > limit) {
        res.status = 413;
        CloseAfterReply();
        return;
    }
    std::string body;
    // Taken in one piece when small; a large declared length is not believed before it arrives.
    body.reserve(std::min<std::uint64_t>(declared, kReserveBody));
    bool tooLarge = false;
    // A request with neither a length nor chunks has no body (the library would read to the end of
    // the connection).
    const bool chunked = mediaType(req.get_header_value("Transfer-Encoding")).find("chunked") != std::string::npos;
    const bool read
        = !(chunked || req.has_header("Content-Length")) || reader([&](const char* data, std::size_t length) {
              if (length > limit - body.size()) {
                  tooLarge = true;
                  return false;
              }
              body.append(data, length);
              return true;
          });
    if (!read) {
        // The library names a content encoding it does not know (415); anything else is a broken body.
        res.status = tooLarge ? 413 : (res.status == 415 ? 415 : 400);
        CloseAfterReply();
        return;
    }
    if (call) {
        // The body goes to the call as it is: the request is not copied to carry it.
        const CallSlot slot(*calls_);
        remoteCall(req, body, std::move(session), res, limits);
        return;
    }
    httplib::Request whole = req;
    whole.body = std::move(body);
    if (type == "application/x-www-form-urlencoded")
        httplib::detail::parse_query_text(whole.body, whole.params);
    route(whole, res);
}

void RemoteServer::route(const httplib::Request& req, httplib::Response& res)
{
    const CallSlot slot(*calls_);
    const std::string path = upper(req.path);
    if (path == kRemotePath) {
        // Posts to it are calls, taken before they get here.
        res.status = 405;
        res.set_header("Allow", "POST");
        return;
    }
    if (req.path == "/" || path == "/QUERY") {
        PageHandler page;
        {
            std::lock_guard lock(mutex_);
            page = pageHandler_;
        }
        if (page) {
            page(req, res);
            return;
        }
    }
    res.status = 404;
}

void RemoteServer::remoteCall(
    const httplib::Request& req, const std::string& body, std::string session, httplib::Response& res,
    const DecodeLimits& limits)
{
    // The body's type was checked before it was read.
    const std::string contentType = req.get_header_value("Content-Type");
    const bool xml = isXmlType(mediaType(contentType));
    Call call;
    try {
        call = xml ? decodeXmlRpcCall(body, contentType, limits) : decodeMsgPackCall(body, limits);
    } catch (const DecodeError& e) {
        res.status = 400;
        res.set_content(e.what(), "text/plain; charset=utf-8");
        return;
    }
    CallContext context;
    context.encoding = xml ? Encoding::XmlRpc : Encoding::MsgPack;
    context.remoteAddress = req.remote_addr;
    context.session = std::move(session);
    LargeReplies::Call replyMemory(largeReplies_);
    std::vector<std::string> reply;
    std::size_t replySize = 0;
    {
        Value result = group_.execute(call, context);
        try {
            if (xml)
                reply.push_back(encodeXmlRpcResponse(result));
            else
                reply = encodeMsgPackPieces(std::move(result),
                    isLoopbackAddress(req.remote_addr) ? Compression::Never : Compression::FromThreshold);
        } catch (const std::exception& e) {
            // A handler produced something the wire cannot carry: the caller still gets one value.
            reply = {xml ? encodeXmlRpcResponse(Value::error(e.what())) : encodeMsgPackValue(Value::error(e.what()))};
        }
        for (const std::string& piece : reply)
            replySize += piece.size();
    }
    // The memory of a large reply was taken from this thread's arena, which glibc keeps for the
    // thread: given back now, so many threads that once built large replies do not pin it all.
    if (replySize >= kTrimAfter)
        malloc_trim(0);
    const std::string cookieTail = "; Path=/; HttpOnly; SameSite=Strict";
    if (!context.replySession.empty()) {
        res.set_header(kSessionHeader, context.replySession);
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + context.replySession + cookieTail);
    } else if (context.endSession) {
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "=; Max-Age=0" + cookieTail);
    }
    res.status = 200;
    const std::string replyType(xml ? kXmlContentType : kMsgPackContentType);
    if (reply.size() > 1 || replyMemory.slot()) {
        // A large reply is sent piece by piece from where it was written and keeps its slot until
        // it is sent and freed with the response.
        auto sent = std::make_shared<const std::vector<std::string>>(std::move(reply));
        res.set_content_provider(replySize, replyType,
            [sent, slot = replyMemory.slot(), piece = std::size_t {0}, start = std::size_t {0}](
                std::size_t offset, std::size_t length, httplib::DataSink& sink) mutable {
                while (piece < sent->size() && offset >= start + (*sent)[piece].size())
                    start += (*sent)[piece++].size();
                if (piece == sent->size() || offset < start)
                    return false;
                const std::string& from = (*sent)[piece];
                return sink.write(from.data() + (offset - start), std::min(length, from.size() - (offset - start)));
            });
        return;
    }
    res.set_content(std::move(reply.front()), replyType);
}

} // namespace tarvix::remote
