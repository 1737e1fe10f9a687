#pragma once

// The client's remote call: connect on demand, post one call, wait for its one value while the
// caller's event loop keeps running, and turn every failure into the texts the user sees.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/remote/limits.h"
#include "platform/remote/remotecall.h"
#include "platform/remote/value.h"

namespace tarvix::remote {

class HttpClient;
class DataSetSink;

// Appended to the function name; an Error value's own message is raised unchanged.
inline constexpr char kTimeoutText[] = ": 连接服务器超时或网络中断.";
inline constexpr char kNotAnsweredText[] = ": 不能成功连接到服务器.";
inline constexpr char kNullText[] = ": 无法返回数据.";
inline constexpr char kWrongKindText[] = ": 服务器返回错误的数据类型.";

class RemoteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ClientOptions {
    std::chrono::milliseconds connectTimeout {10'000};
    std::chrono::milliseconds wait {15'000}; // the whole call, re-posts included
    int reposts = 2; // after a connection lost mid-call
    Encoding encoding = Encoding::MsgPack;
    // Its own server's replies: large results compress well and are trusted to decode.
    DecodeLimits limits {.maxBody = std::size_t {1} << 30,
        .decodedPerBodyByte = std::size_t {1} << 12,
        .xmlPerBodyByte = std::size_t {1} << 12,
        .maxXmlBody = std::size_t {1} << 30};
};

enum class Outcome {
    Answered, // a value arrived (it may be Null or an Error)
    TimedOut, // no reply within the wait
    NotAnswered, // no connection, or it was lost more often than re-posting allows
    BadReply, // a reply that is not 200 or does not decode
};

struct Reply {
    Outcome outcome = Outcome::NotAnswered;
    Value value;
    std::string detail; // what went wrong, for logs
};

class RemoteClient {
public:
    RemoteClient(std::string host, int port, ClientOptions options = {});
    ~RemoteClient();
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    // Takes effect with the next call; another server forgets the session.
    void setServer(std::string host, int port);
    // Called again and again while a call waits, so the caller can keep its event loop running.
    void setWaitHook(std::function<void()> hook);
    // The token sent with every call; a reply that carries one replaces it.
    void setSession(std::string session);
    std::string session() const;

    // With rows, the reply's datasets give their rows to it as they are decoded and keep their
    // fields alone (DataSetSink); what it received is void unless the reply is Answered.
    Reply post(const std::string& function, const Record& params, DataSetSink* rows = nullptr);
    // Returns the reply value when it has the expected kind (Integer also takes LargeInt);
    // otherwise throws RemoteError with the user's text.
    Value call(const std::string& function, const Record& params, Kind expected, DataSetSink* rows = nullptr);

private:
    struct Exchange;
    struct Pending;
    struct Job;
    std::shared_ptr<HttpClient> channel();
    std::shared_ptr<HttpClient> newChannel() const;
    static Exchange exchange(HttpClient& client, const Job& job, const std::atomic<bool>& cancelled);
    Reply finish(Exchange& result, DataSetSink* rows);
    void work();

    mutable std::mutex mutex_;
    std::string host_;
    int port_;
    ClientOptions options_;
    std::function<void()> hook_;
    std::string session_;
    std::shared_ptr<HttpClient> channel_;
    // A call on an open connection while no other call is under way is sent and answered on the
    // caller's thread, which runs its event loop between short waits. Otherwise one thread sends
    // the calls, one at a time, for the life of the client: it connects, so the caller's event
    // loop runs through a connect too. A call started during another's wait on the worker queues
    // behind it, as it would on the one connection anyway; one started while the caller's thread
    // waits for its own goes to the worker over a connection of its own.
    int busy_ = 0; // calls under way
    bool direct_ = false; // one of them on its caller's thread
    std::condition_variable jobReady_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace tarvix::remote
