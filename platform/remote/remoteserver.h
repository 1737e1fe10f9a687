#pragma once

// The HTTP side of the application server: "/REMOTEQUERY" (any letter case) runs remote
// functions in either encoding; "/" and "/QUERY" go to a page handler when one is set.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "platform/remote/functiongroup.h"
#include "platform/remote/largereplies.h"
#include "platform/remote/limits.h"

// The HTTP library stays out of this header: every part of the server includes it.
namespace httplib {
class ContentReader;
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace tarvix::remote {

// The session token: sent by a client in this header, or as this cookie; handed out by a handler
// in both.
inline constexpr char kSessionHeader[] = "X-Tarvix-Session";
inline constexpr char kSessionCookie[] = "TarvixSession";
inline constexpr char kRemotePath[] = "/REMOTEQUERY";

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::size_t threads = 16; // calls worked on at once; the others wait their turn
    std::size_t maxConnections = 1024; // connections served at once, each on a thread of its own
    std::size_t largeReplies = 2; // large replies built and sent at once (LargeReplies)
    // How long an idle connection is kept; stop() waits at most this long for idle callers.
    int keepAliveSeconds = 5;
    // How long a request's head may take in all: clients sending it slowly give up their thread.
    std::chrono::milliseconds headTimeout {10'000};
    // A listening socket lost without stop() is bound again on the same port this often.
    std::chrono::milliseconds relistenInterval {10'000};
    DecodeLimits limits;
    // Whether a session token (header or cookie, "" when the caller sent none) names a live
    // session. Unset: every caller counts as having one. The calls of a caller without one are
    // read and decoded within sessionlessLimits.
    std::function<bool(const std::string& token)> liveSession;
    DecodeLimits sessionlessLimits = DecodeLimits::withoutSession();
};

using PageHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// What happens to the listening socket between start() and stop().
enum class ListenerEvent {
    Lost, // it ended without stop(); binding again after the interval
    RetryFailed, // binding again failed (detail: why); tried again after the interval
    Resumed, // listening again
};
using ListenerObserver = std::function<void(ListenerEvent, const std::string& detail)>;

class RemoteServer {
public:
    // The group must outlive the server.
    explicit RemoteServer(const FunctionGroup& group, ServerOptions options = {});
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    void setPageHandler(PageHandler handler);
    // Told the number of open connections after every change, from the worker threads.
    void setConnectionObserver(std::function<void(int)> observer);
    // Told of a lost listening socket and of listening again, from the listener's thread.
    void setListenerObserver(ListenerObserver observer);

    // Binds and starts listening; returns the port. Throws std::runtime_error when it cannot bind.
    int start();
    // Stops listening (or trying to listen again) and waits for the calls in progress.
    void stop();
    // Between start() and stop(), also while a lost socket waits to be bound again.
    bool isListening() const;
    int port() const { return port_; }
    int activeConnections() const { return connections_.load(); }

private:
    std::unique_ptr<httplib::Server> makeServer();
    void widenBacklog();
    void listen();
    void tell(ListenerEvent event, const std::string& detail);
    void readBodyThenRoute(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
    void route(const httplib::Request& req, httplib::Response& res);
    void remoteCall(const httplib::Request& req, const std::string& body, std::string session, httplib::Response& res,
        const DecodeLimits& limits);

    const FunctionGroup& group_;
    ServerOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_; // stopping_ or listenerEnded_ changed
    PageHandler pageHandler_;
    std::function<void(int)> observer_;
    // Held while the observer runs, so one replaced or cleared is not running any more.
    std::mutex observerCall_;
    ListenerObserver listenerObserver_;
    std::unique_ptr<httplib::Server> server_; // the one listening or about to
    std::uint64_t generation_ = 0; // counts the servers made, so stop() stops each one
    bool stopping_ = false;
    bool listenerEnded_ = true;
    std::thread listener_;
    std::atomic<int> connections_ {0};
    std::unique_ptr<std::counting_semaphore<>> calls_;
    LargeReplies largeReplies_;
    int port_ = 0;
    int boundSocket_ = -1; // the socket the latest bind made, until its backlog is widened
};

} // namespace tarvix::remote
