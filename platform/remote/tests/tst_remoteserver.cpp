/*
 * Runs a remote-call server and its client against each other over loopback sockets, in both wire
 * encodings. A fixture registers small handlers in a function group, starts the server and hands
 * out clients; the tests compare returned values, exact error texts, HTTP statuses and what
 * happens on time-outs. Handlers that have to block wait on gates which a test opens, so order
 * comes from events rather than from sleeps. Tests that need their own limits, thread counts or a
 * restart build a server locally, and those that need odd peers use raw sockets or a fake server.
 * The last test drives the worker pool by itself, without a network.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <thread>
#include <utility>

#include "platform/remote/datasetwriter.h"
#include "platform/remote/largereplies.h"
#include "platform/remote/msgpackcodec.h"
#include "platform/remote/remoteclient.h"
#include "platform/remote/remoteserver.h"
#include "platform/remote/workerpool.h"
#include "platform/remote/xmlrpccodec.h"
#include "tests/support/rawhttp.h"

using namespace tarvix::remote;
using namespace std::chrono_literals;
using tarvix::test::connectLoopback;
using tarvix::test::statusLine;
using tarvix::test::statusOf;

namespace {

constexpr auto kBound = 10s; // upper bound for any wait below; never reached when all is well

// Something handlers wait on until the test opens it.
class Gate {
public:
    // The flag stays set, so a waiter that arrives after open() goes straight through, and one
    // open() serves every later call of a test.
    void open()
    {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    // Returns false when the gate is still shut after kBound, so a forgotten open() shows up as a
    // wrong value instead of a hang. The flag is tested under the lock before sleeping, so an
    // open() that came first is not missed.
    bool waitOpen()
    {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, kBound, [&] { return open_; });
    }
    // Every caller waits until n of them arrived.
    bool meet(int n)
    {
        std::unique_lock lock(m_);
        // Counted before waiting, so the last caller satisfies the condition itself and its notify
        // wakes the rest: with n = 2 the first sleeps at 1, the second makes it 2 and both return
        // true. The count is not reset, so a gate can hold one meeting.
        ++arrived_;
        cv_.notify_all();
        return cv_.wait_for(lock, kBound, [&] { return arrived_ >= n; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    int arrived_ = 0;
};

// gtest builds a new fixture for each test, so a gate opened or a page handler set in one test
// does not show in another.
class Loopback : public ::testing::Test {
protected:
    Loopback()
    {
        // Reads the parameters by name and kind and returns what it read, so a test sees what
        // arrived after decoding. The dataset comes back as its row count.
        group.add("Echo", {"Qry", "StartID", "Multi", "Dataset"}, [](const Params& p, CallContext&) {
            return Value(Record {{"Qry", Value(p.text("Qry"))}, {"StartID", Value(p.integer("StartID"))},
                {"Multi", Value(p.boolean("Multi"))},
                {"Rows", Value(static_cast<std::int64_t>(p.dataSet("Dataset").rowCount()))}});
        });
        // The exception's text is what the caller must receive, non-ASCII characters included.
        group.add(
            "Fail", {}, [](const Params&, CallContext&) -> Value { throw std::runtime_error("对象名 'T' 无效。"); });
        // An empty Value stands for a handler that has no result; the call itself still succeeds.
        group.add("Nothing", {}, [](const Params&, CallContext&) { return Value(); });
        // Shows both directions at once: the value is the session that came in, and replySession
        // is the one that goes back.
        group.add("Session", {}, [](const Params&, CallContext& c) {
            c.replySession = "next-" + c.session;
            return Value(c.session);
        });
        // Returns true when the test opened the gate and false when the wait ran out, so a caller
        // can tell the two apart by the value.
        group.add("Slow", {}, [this](const Params&, CallContext&) { return Value(slow.waitOpen()); });
        // Gives true only if two of these calls are inside the handler at the same time.
        group.add("Meet", {}, [this](const Params&, CallContext&) { return Value(meeting.meet(2)); });
        // Several megabytes, written as a query's rows are.
        group.add("Rows", {}, [](const Params&, CallContext&) {
            // Rows are written before the columns are described: each row announces two fields and
            // writes them in the order that finish() lists the columns.
            auto writer = DataSetWriter::create(Encoding::MsgPack);
            for (int i = 0; i < 200'000; ++i) {
                writer->beginRow(2);
                writer->integer(i);
                writer->text("第" + std::to_string(i) + "行");
                writer->endRow();
            }
            return writer->finish({{"iNo", FieldType::Integer, 0, false}, {"vText", FieldType::String, 20, false}});
        });
        // The server member was built from the group before this body ran, so the handlers are
        // registered first and the port opens last.
        port = server.start();
    }
    ~Loopback() override
    {
        // Opened before stopping, so that a handler still waiting in Slow returns now rather than
        // after kBound.
        slow.open();
        server.stop();
    }

    // The default wait of 15 s is longer than kBound, so a gate that is never opened comes back as
    // the value false rather than as a client time-out.
    RemoteClient client(Encoding e = Encoding::MsgPack, std::chrono::milliseconds wait = 15s)
    {
        ClientOptions o;
        o.encoding = e;
        o.wait = wait;
        return RemoteClient("127.0.0.1", port, o);
    }

    // Declaration order matters: members are destroyed in reverse, so the server goes before the
    // gates and the group that its handlers and calls use.
    FunctionGroup group;
    Gate slow, meeting;
    RemoteServer server {group};
    int port = 0;
};

// Turns a failed call into its message so that tests can compare exact texts. Other exceptions
// than RemoteError pass through and fail the test, and a call that succeeds gives a marker that no
// test expects.
std::string raise(RemoteClient& c, const std::string& f, Kind expected, const Record& params = {})
{
    try {
        c.call(f, params, expected);
    } catch (const RemoteError& e) {
        return e.what();
    }
    return "(no error)";
}

// The encoding is chosen on the client's side alone; the same server answers either one without
// being told beforehand.
class LoopbackBoth : public Loopback, public ::testing::WithParamInterface<Encoding> { };

TEST_P(LoopbackBoth, CallsRunThroughTheGroup)
{
    RemoteClient c("127.0.0.1", port, ClientOptions {.encoding = GetParam()});
    DataSet rows({{"iNo", FieldType::Integer, 0, false}});
    rows.appendRow({Value(1)});
    rows.appendRow({Value(2)});
    const Value full = c.call("Echo",
        Record {
            {"Qry", Value("select '客户'")}, {"StartID", Value(20)}, {"Multi", Value(true)}, {"Dataset", Value(rows)}},
        Kind::Record);
    EXPECT_EQ(full.asRecord()["Qry"], Value("select '客户'"));
    EXPECT_EQ(full.asRecord()["StartID"], Value(20));
    EXPECT_EQ(full.asRecord()["Multi"], Value(true));
    EXPECT_EQ(full.asRecord()["Rows"], Value(2));

    // Missing parameters read as empty text, 0 and False.
    const Value empty = c.call("echo", {}, Kind::Record);
    // The call above spelled the name in lower case and still reached Echo, so function names
    // match whatever their case. A missing dataset counts as one without rows.
    EXPECT_EQ(empty.asRecord()["Qry"], Value(""));
    EXPECT_EQ(empty.asRecord()["StartID"], Value(0));
    EXPECT_EQ(empty.asRecord()["Multi"], Value(false));
    EXPECT_EQ(empty.asRecord()["Rows"], Value(0));
}

TEST_P(LoopbackBoth, FailuresReachTheCallerAsTheirTexts)
{
    RemoteClient c("127.0.0.1", port, ClientOptions {.encoding = GetParam()});
    // In the first two cases the call fails and the text arrives as it is. In the last two the
    // handler runs without failing, but its result does not fit the kind asked for, and the text
    // then starts with the function's name.
    const struct {
        const char* function;
        Kind expected;
        const char* text;
    } cases[] = {
        {"Fail", Kind::Boolean, "对象名 'T' 无效。"}, // the handler's message, unprefixed
        {"RemoteLogout", Kind::Boolean, "远程函数不存在：RemoteLogout"}, // unregistered name
        {"Nothing", Kind::DataSet, "Nothing: 无法返回数据."},
        {"Echo", Kind::Boolean, "Echo: 服务器返回错误的数据类型."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.function);
        EXPECT_EQ(raise(c, k.function, k.expected), k.text);
    }
    // A parameter that cannot stand for the kind asked is the handler's failure, not a crash.
    EXPECT_EQ(raise(c, "Echo", Kind::Record, Record {{"StartID", Value("twenty")}}), "参数类型不正确：StartID");
}

// The lambda supplies the suffix of the test names, so a failure names the encoding instead of an
// index.
INSTANTIATE_TEST_SUITE_P(BothEncodings, LoopbackBoth, ::testing::Values(Encoding::MsgPack, Encoding::XmlRpc),
    [](const auto& info) { return info.param == Encoding::MsgPack ? "MsgPack" : "XmlRpc"; });

TEST_F(Loopback, HttpStatusesFollowPathAndMethod)
{
    httplib::Client http("127.0.0.1", port);
    // A valid call whose handler returns nothing: it still counts as 200, so the other statuses in
    // the table come from the path, the method or the body.
    const std::string body = encodeMsgPackCall(Call {"Nothing", {}, {}, false});
    // The function path matches in any case. A wrong method there gives 405, an unknown path 404,
    // and a body that cannot be decoded 400. The requests are lambdas so that each is sent inside
    // the loop, under its own trace.
    const struct {
        const char* name;
        std::function<httplib::Result()> request;
        int status;
    } cases[] = {
        {"POST in lower case", [&] { return http.Post("/remotequery", body, "application/x-msgpack"); }, 200},
        {"GET of the function path", [&] { return http.Get("/REMOTEQUERY"); }, 405},
        {"PUT of the function path", [&] { return http.Put("/REMOTEQUERY", body, "application/x-msgpack"); }, 405},
        {"unknown path", [&] { return http.Post("/REMOTEQUERY/x", body, "application/x-msgpack"); }, 404},
        {"page without a page handler", [&] { return http.Get("/"); }, 404},
        {"undecodable body", [&] { return http.Post("/REMOTEQUERY", "\x13junk", "application/x-msgpack"); }, 400},
        {"malformed XML", [&] { return http.Post("/REMOTEQUERY", "<methodCall><x", "text/xml"); }, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = c.request();
        // An empty result means that no response came at all; the test stops here because res->
        // would have nothing to point at.
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status);
    }
    // Set while the server is already running, and it takes effect at once: the same GET of "/"
    // gave 404 in the table above.
    server.setPageHandler([](const httplib::Request& req, httplib::Response& res) {
        res.set_content("page " + req.path, "text/html; charset=utf-8");
    });
    // Both spellings of /query reach the handler, which sees the path as it was sent, not folded
    // to one case.
    for (const char* path : {"/", "/query", "/QUERY"}) {
        auto res = http.Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, std::string("page ") + path);
    }
    // Having a page handler does not open every path: anything below /query stays unknown.
    EXPECT_EQ(http.Get("/Query/x")->status, 404);
}

// Two calls written back to back in one packet, as a pipelining client sends them: both are
// answered, in order, on the one connection.
TEST_F(Loopback, CallsSentBackToBackOnOneConnectionAreBothAnswered)
{
    // The Content-Length of each call is the sole mark of where the first ends and the second
    // begins, since both sit in the same bytes.
    std::string twoCalls;
    for (const char* qry : {"first", "second"}) {
        const std::string body = encodeMsgPackCall(Call {"Echo", {{"Qry", Value(qry)}}, {}, false});
        twoCalls += "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-msgpack\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(sock, twoCalls.data(), twoCalls.size(), 0), static_cast<ssize_t>(twoCalls.size()));
    std::string replies;
    char buffer[4096];
    // TCP may deliver the replies in any number of pieces, so reading goes on until the second
    // call's text has appeared.
    while (replies.find("second") == std::string::npos) {
        timeval wait {10, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        // Zero means that the server closed the connection, a negative count an error or the 10 s
        // time-out. Either way the expectations below judge what has arrived so far.
        if (n <= 0)
            break;
        replies.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(sock);
    const auto first = replies.find("first");
    EXPECT_NE(first, std::string::npos) << replies;
    // Looks for a second status line after the first, which shows two responses rather than one.
    // If there were none at all, npos + 1 wraps to 0 and the second search fails as well.
    EXPECT_NE(replies.find("HTTP/1.1 200", replies.find("HTTP/1.1 200") + 1), std::string::npos) << replies;
    EXPECT_GT(replies.find("second"), first);
}

// A call whose reply grows large waits while the slots are taken, until one is given back (a
// slot goes back when its last holder lets go, as a reply being sent holds it); small replies and
// writers outside a call never wait.
TEST(LargeReplyLimit, ACallPastTheLimitWaitsForASlot)
{
    // With a single slot, one large reply that is still held is enough to make the next one wait.
    LargeReplies replies(1);
    std::shared_ptr<void> sending;
    {
        // grown() is static and is not told which call it serves: it acts on the Call living on
        // the current thread. Reaching kLargeReply takes the slot, and the copy in sending keeps
        // it after the Call is gone.
        LargeReplies::Call call(replies);
        LargeReplies::grown(LargeReplies::kLargeReply);
        sending = call.slot();
    }
    ASSERT_TRUE(sending);
    // The only slot is taken at this point, so this would block the test for good if growth
    // outside a call counted.
    LargeReplies::grown(LargeReplies::kLargeReply * 4); // no call on this thread
    {
        LargeReplies::Call small(replies);
        // One below the threshold, so no slot is asked for and slot() stays empty.
        LargeReplies::grown(LargeReplies::kLargeReply - 1);
        EXPECT_FALSE(small.slot());
    }

    std::atomic<bool> passed {false};
    std::thread other([&] {
        // Runs on a thread of its own because grown() blocks here until the slot comes back.
        LargeReplies::Call call(replies);
        LargeReplies::grown(LargeReplies::kLargeReply);
        passed = true;
    });
    // Polls until the other thread is known to be waiting; checking passed any earlier could find
    // it false merely because the thread had not started.
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (replies.waiting() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that is not joined,
    // which ends the process.
    EXPECT_EQ(replies.waiting(), 1u);
    EXPECT_FALSE(passed);
    // The last holder lets go, which frees the slot and lets the other thread finish; without it
    // join() would not return.
    sending.reset();
    other.join();
    EXPECT_TRUE(passed);
}

TEST(LoopbackLimits, OverSizeBodyIs413)
{
    FunctionGroup group;
    ServerOptions options;
    // The 5000 bytes sent below exceed this by 904. No function is registered, so the size alone
    // decides the answer.
    options.limits.maxBody = 4096;
    RemoteServer server(group, options);
    httplib::Client http("127.0.0.1", server.start());
    auto res = http.Post("/REMOTEQUERY", std::string(5000, '\x10'), "application/x-msgpack");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
}

// A web page can post a form or text/plain anywhere without asking first; calls come only in the
// types that need the browser to ask.
TEST_F(Loopback, CallsComeOnlyInTheirOwnContentTypes)
{
    httplib::Client http("127.0.0.1", port);
    const std::string msgpack = encodeMsgPackCall(Call {"Echo", {{"Qry", Value("x")}}, {}, false});
    const std::string xml = encodeXmlRpcCall(Call {"Echo", {{"Qry", Value("x")}}, {}, false});
    // Each type comes with a body that would decode, so a 415 is due to the type alone. Case and
    // anything after the semicolon do not matter, and an empty type is refused like a wrong one.
    const struct {
        const char* type;
        const std::string& body;
        int status;
    } cases[] = {
        {"application/x-msgpack", msgpack, 200},
        {"Application/X-MsgPack; charset=binary", msgpack, 200},
        {"text/xml", xml, 200},
        {"application/xml; charset=utf-8", xml, 200},
        {"text/plain", xml, 415},
        {"text/plain", msgpack, 415},
        {"application/x-www-form-urlencoded", msgpack, 415},
        {"", msgpack, 415},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto res = http.Post("/REMOTEQUERY", c.body, c.type);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status);
    }
}

// Compressing a large reply costs this machine more than sending it to itself: a caller on the
// loopback gets it as it is, which every reader of the framing takes.
TEST_F(Loopback, LargeRepliesToThisMachineGoAsTheyAre)
{
    httplib::Client http("127.0.0.1", port);
    const std::string text(5000, 'q');
    auto res = http.Post(
        "/REMOTEQUERY", encodeMsgPackCall(Call {"Echo", {{"Qry", Value(text)}}, {}, false}), "application/x-msgpack");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    // 5000 equal letters would shrink to a few bytes, so a body longer than the text cannot have
    // been compressed. The check also makes sure that body[0] exists.
    ASSERT_GT(res->body.size(), text.size());
    EXPECT_EQ(static_cast<std::uint8_t>(res->body[0]), kPlainHeader);
    EXPECT_EQ(decodeMsgPackValue(res->body).asRecord()["Qry"], Value(text));

    // A dataset of several megabytes goes out whole from the pieces it was written in.
    RemoteClient c = client();
    const Value rows = c.call("Rows", {}, Kind::DataSet);
    // ASSERT, because the loop below indexes rows up to 199,999.
    ASSERT_EQ(rows.asDataSet().rowCount(), 200'000u);
    // The first row, the last and one in between, so that a piece lost or swapped on the way would
    // shift at least one of them or change the count.
    for (std::size_t i : {std::size_t {0}, std::size_t {77'777}, std::size_t {199'999}})
        EXPECT_EQ(rows.asDataSet().rows()[i], (Row {Value(static_cast<std::int64_t>(i)), Value("第" + std::to_string(i) + "行")}));
}

// Bodies without a length, or compressed by HTTP, count against the limit as they arrive: the
// server holds no more than the limit of either.
TEST(LoopbackLimits, ChunkedAndHttpCompressedBodiesPastTheLimitAre413)
{
    FunctionGroup group;
    group.add("Echo", {"Qry"}, [](const Params& p, CallContext&) { return Value(p.text("Qry")); });
    ServerOptions options;
    options.limits.maxBody = 64u << 10;
    RemoteServer server(group, options);
    const int port = server.start();
    const std::string head = "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-msgpack\r\n";

    std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    // 16 KiB is 4000 in hexadecimal, the size written before each chunk. 64 of them make 1 MiB,
    // sixteen times the limit, without the request ever stating a total.
    const std::string chunk(16u << 10, '\x10');
    for (int i = 0; i < 64; ++i) // 1 MiB in all
        chunked += "4000\r\n" + chunk + "\r\n";
    chunked += "0\r\n\r\n";

    // Zeros deflate about a thousandfold, so these 8 MiB travel as some thousands of bytes. The
    // Content-Length is then within the 64 KiB limit, and only the inflated size goes past it.
    const std::string zeros(8u << 20, '\0');
    std::string deflated(compressBound(zeros.size()), '\0');
    // Goes in as the buffer's capacity and comes out as the number of bytes written, to which the
    // string is then cut.
    uLongf n = deflated.size();
    compress(reinterpret_cast<Bytef*>(deflated.data()), &n, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size());
    deflated.resize(n);
    const std::string bomb = head + "Content-Encoding: deflate\r\nContent-Length: " + std::to_string(deflated.size())
        + "\r\n\r\n" + deflated;
    // "zz" is not a hexadecimal number, so the chunk's size cannot be read: a malformed request,
    // not one that is too large.
    const std::string brokenChunks = head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n";

    const struct {
        const char* name;
        const std::string& request;
        const char* status;
    } cases[] = {
        {"1 MiB in chunks", chunked, "HTTP/1.1 413"},
        {"8 MiB deflated by HTTP", bomb, "HTTP/1.1 413"},
        {"broken chunks", brokenChunks, "HTTP/1.1 400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve characters cover "HTTP/1.1 413", so the words after the code are not compared.
        EXPECT_EQ(statusOf(port, c.request).substr(0, 12), c.status);
    }
    // Within the limit, chunks are one body.
    const std::string body = encodeMsgPackCall(Call {"Echo", {{"Qry", Value("chunks")}}, {}, false});
    std::string small = head + "Transfer-Encoding: chunked\r\n\r\n";
    // One byte per chunk puts a chunk border between any two bytes of the message, so it decodes
    // only if the chunks are joined first.
    for (char c : body) {
        small += "1\r\n";
        small += c;
        small += "\r\n";
    }
    small += "0\r\n\r\n";
    EXPECT_EQ(statusOf(port, small), "HTTP/1.1 200 OK");
}

// Clients that send their heads slowly hold a connection thread each; past the head's time they
// give it up, so a fresh client is served although they keep sending.
TEST(LoopbackServer, SlowHeadsGiveUpTheirThreadsAtTheirDeadline)
{
    FunctionGroup group;
    group.add("Echo", {"Qry"}, [](const Params& p, CallContext&) { return Value(p.text("Qry")); });
    ServerOptions options;
    // Two threads and two connections against four slow clients: without a deadline for the head
    // they would fill every place and the fresh client would wait behind them.
    options.threads = 2;
    options.maxConnections = 2;
    options.headTimeout = 200ms;
    RemoteServer server(group, options);
    const int port = server.start();
    std::vector<int> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(connectLoopback(port));
        ASSERT_GE(slow.back(), 0);
        // The blank line that ends a head is missing, so the server cannot start on the call.
        // MSG_NOSIGNAL matters because the server may hang up first, and a plain send would then
        // raise SIGPIPE and end the test process.
        const std::string start = "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\n";
        ::send(slow.back(), start.data(), start.size(), MSG_NOSIGNAL);
    }
    const int fresh = connectLoopback(port);
    ASSERT_GE(fresh, 0);
    const std::string body = encodeMsgPackCall(Call {"Echo", {{"Qry", Value("fresh")}}, {}, false});
    const std::string request = "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-msgpack\r\n"
                                "Content-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(::send(fresh, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // The slow ones send a header line every 20 ms, well within the read time-out of each read.
    EXPECT_TRUE(tarvix::test::answeredWhileOthersTrickle(slow, fresh, 20ms, kBound));
    EXPECT_EQ(statusLine(fresh), "HTTP/1.1 200 OK");
    for (int s : slow)
        ::close(s);
    ::close(fresh);
}

TEST_F(Loopback, XmlRpcClientsMayPassParametersByPosition)
{
    httplib::Client http("127.0.0.1", port);
    // The parameters carry no names; their places in the list registered for Echo supply them, so
    // the first becomes Qry and the second StartID. Multi and Dataset are simply left out.
    const std::string call
        = "<?xml version=\"1.0\"?><methodCall><methodName>Echo</methodName><params>"
          "<param><value><string>select 1</string></value></param><param><value><int>5</int></value></param>"
          "</params></methodCall>";
    auto res = http.Post("/REMOTEQUERY", call, "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Content-Type").find("text/xml"), std::string::npos);
    const Value v = decodeXmlRpcResponse(res->body);
    EXPECT_EQ(v.asRecord()["Qry"], Value("select 1"));
    EXPECT_EQ(v.asRecord()["StartID"], Value(5));

    // A handler's failure is a fault inside a normal 200 response, and it decodes to an error
    // value. The call also shows that the params element may be absent.
    auto fault = http.Post("/REMOTEQUERY", "<methodCall><methodName>Fail</methodName></methodCall>", "text/xml");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->status, 200);
    EXPECT_EQ(decodeXmlRpcResponse(fault->body), Value::error("对象名 'T' 无效。"));
}

TEST_F(Loopback, SessionHeaderTravelsBothWays)
{
    RemoteClient c = client();
    EXPECT_EQ(c.call("Session", {}, Kind::Text), Value(""));
    // Replaces what the first reply left behind: the handler had answered the empty session with
    // "next-".
    c.setSession("s1");
    EXPECT_EQ(c.call("Session", {}, Kind::Text), Value("s1"));
    // The client takes over the session of the reply, so the next call would send next-s1.
    EXPECT_EQ(c.session(), "next-s1");
}

TEST_F(Loopback, WorkersServeCallsInParallel)
{
    RemoteClient a = client(), b = client();
    // Written by the other thread and read after join(), so it needs no lock.
    Value fromA;
    // If the calls ran one after the other, the first would wait at the gate for kBound and return
    // false, so two values of true prove the overlap.
    std::thread t([&] { fromA = a.call("Meet", {}, Kind::Boolean); });
    const Value fromB = b.call("Meet", {}, Kind::Boolean);
    t.join();
    EXPECT_EQ(fromA, Value(true));
    EXPECT_EQ(fromB, Value(true));
}

// Idle keep-alive connections of other clients must not hold back a client beyond the number of
// call threads, and no more calls than that run at once.
TEST(LoopbackServer, MoreClientsThanCallThreadsAreServedAtOnce)
{
    FunctionGroup group;
    std::atomic<int> running {0}, highest {0};
    group.add("Count", {}, [&](const Params&, CallContext&) {
        const int now = ++running;
        int seen = highest.load();
        // Raises highest to now unless another thread got further. A failed exchange reloads seen:
        // with now = 2 and seen = 1, if someone else stores 2 first, seen becomes 2 and the loop
        // ends.
        while (now > seen && !highest.compare_exchange_weak(seen, now)) { }
        // Gives other calls a chance to enter while this one is still counted, which makes an
        // overlap easier to catch.
        std::this_thread::yield();
        --running;
        return Value(true);
    });
    ServerOptions options;
    options.threads = 2;
    RemoteServer server(group, options);
    const int port = server.start();
    ClientOptions o;
    o.wait = 2s; // well under the server's keep-alive time-out
    std::vector<std::unique_ptr<RemoteClient>> clients;
    // The clients stay connected after their first call. Were a call thread tied to its
    // connection, the two idle ones would hold both threads and the third client would time out
    // after 2 s.
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<RemoteClient>("127.0.0.1", port, o));
        EXPECT_EQ(clients.back()->call("Count", {}, Kind::Boolean), Value(true)) << "client " << i;
    }
    std::vector<std::thread> callers;
    // Each thread holds a reference to its element of clients, so the vector must not change until
    // all of them are joined.
    for (auto& c : clients)
        callers.emplace_back([&c] {
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(c->call("Count", {}, Kind::Boolean), Value(true));
        });
    for (auto& t : callers)
        t.join();
    EXPECT_LE(highest.load(), 2);
    clients.clear();
    server.stop();
}

TEST_F(Loopback, ConnectionCountFollowsConnectAndClose)
{
    std::mutex m;
    std::condition_variable cv;
    int count = 0, highest = 0;
    // The observer is called from the server's side while the test waits here, hence the mutex
    // around both counters.
    server.setConnectionObserver([&](int n) {
        std::lock_guard lock(m);
        count = n;
        // Keeps the peak as well, so that a count that briefly went past 2 is caught even if it
        // has dropped again.
        highest = std::max(highest, n);
        cv.notify_all();
    });
    {
        httplib::Client one("127.0.0.1", port), two("127.0.0.1", port);
        one.set_keep_alive(true);
        two.set_keep_alive(true);
        // A connection is opened by the first request, not by the constructor. The answer here is
        // a 404, but that is still a result, and keep-alive leaves the connection open.
        ASSERT_TRUE(one.Get("/"));
        ASSERT_TRUE(two.Get("/"));
        // Declared after the clients, so it is released before they close; otherwise the observer
        // could not take the mutex to report it.
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kBound, [&] { return count == 2; }));
        EXPECT_EQ(server.activeConnections(), 2);
    }
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, kBound, [&] { return count == 0; }));
    EXPECT_EQ(highest, 2);
}

TEST_F(Loopback, SlowReplyTimesOutWhileTheHookRuns)
{
    RemoteClient c = client(Encoding::MsgPack, 200ms);
    std::atomic<int> hookRuns {0};
    c.setWaitHook([&] { ++hookRuns; });
    EXPECT_EQ(raise(c, "Slow", Kind::Boolean), "Slow: 连接服务器超时或网络中断.");
    EXPECT_GT(hookRuns.load(), 0);
    // Lets the handler of the abandoned call finish, and since the gate stays open the next Slow
    // returns at once.
    slow.open();
    // The same client goes on with a fresh connection.
    EXPECT_EQ(c.call("Slow", {}, Kind::Boolean), Value(true));
}

TEST_F(Loopback, HookThatThrowsEndsTheCallCleanly)
{
    RemoteClient c = client();
    c.setWaitHook([] { throw std::runtime_error("window closed"); });
    // The gate is still shut, so the call can end here only through the hook, whose exception
    // leaves call() and abandons the reply.
    EXPECT_THROW(c.call("Slow", {}, Kind::Boolean), std::runtime_error);
    // Removed first, or it would throw again during the next call.
    c.setWaitHook(nullptr);
    slow.open();
    EXPECT_EQ(c.call("Slow", {}, Kind::Boolean), Value(true));
}

// A call on an open connection waits on its caller's thread: the hook runs there, a time-out, a
// hook that throws and a call made from the hook behave as they do while the worker waits.
TEST_F(Loopback, CallsOnAnOpenConnectionWaitAsTheWorkerDoes)
{
    RemoteClient c = client(Encoding::MsgPack, 300ms);
    // One good call leaves the connection open for the call that follows. Each block repeats it
    // because an abandoned call costs the client its connection. A failed ASSERT in here leaves
    // the lambda, not the test.
    const auto opened = [&] { ASSERT_EQ(c.call("Echo", {}, Kind::Record).kind(), Kind::Record); };
    {
        opened();
        std::atomic<int> hookRuns {0};
        c.setWaitHook([&] { ++hookRuns; });
        EXPECT_EQ(raise(c, "Slow", Kind::Boolean), "Slow: 连接服务器超时或网络中断.");
        EXPECT_GT(hookRuns.load(), 0);
        c.setWaitHook(nullptr); // it counts into this block's counter
    }
    {
        opened();
        c.setWaitHook([] { throw std::runtime_error("window closed"); });
        EXPECT_THROW(c.call("Slow", {}, Kind::Boolean), std::runtime_error);
        c.setWaitHook(nullptr);
    }
    {
        // The inner call is answered while the outer one still waits for the gate it opens.
        RemoteClient d = client();
        ASSERT_EQ(d.call("Echo", {}, Kind::Record).kind(), Kind::Record);
        // The inner call's own wait runs the hook too: only the first run calls.
        std::string inner;
        bool called = false;
        d.setWaitHook([&] {
            // exchange sets the flag before the inner call starts, so when that call's wait runs
            // the hook again it finds true and returns instead of nesting further.
            if (std::exchange(called, true))
                return;
            inner = d.call("Echo", {{"Qry", "inner"}}, Kind::Record).asRecord()["Qry"].asText();
            // Also releases the two handlers that the blocks above gave up on, if they are still
            // waiting at the gate.
            slow.open();
        });
        // True means that the gate was opened by the hook, not that the wait at it ran out.
        EXPECT_EQ(d.call("Slow", {}, Kind::Boolean), Value(true));
        EXPECT_EQ(inner, "inner");
    }
}

// A connection the server closed while it was idle is opened again for the next call.
TEST(LoopbackClient, ConnectionClosedByARestartedServerIsOpenedAgain)
{
    FunctionGroup group;
    group.add("ClearMem", {}, [](const Params&, CallContext&) { return Value(true); });
    auto first = std::make_unique<RemoteServer>(group);
    const int port = first->start();
    RemoteClient c("127.0.0.1", port);
    c.setWaitHook([] { });
    EXPECT_EQ(c.call("ClearMem", {}, Kind::Boolean), Value(true));
    // Ends the server while the client keeps its idle connection, which the client has no reason
    // to look at until the next call.
    first.reset();
    ServerOptions same;
    same.port = port;
    RemoteServer second(group, same);
    ASSERT_EQ(second.start(), port);
    // Finds the old connection closed and has to open one to the new server without reporting an
    // error; the call after it checks that the client carries on normally.
    EXPECT_EQ(c.call("ClearMem", {}, Kind::Boolean), Value(true));
    EXPECT_EQ(c.call("ClearMem", {}, Kind::Boolean), Value(true));
}

TEST(LoopbackClient, StoppedServerIsNotAnswered)
{
    FunctionGroup group;
    RemoteServer server(group);
    const int port = server.start();
    server.stop();
    RemoteClient c("127.0.0.1", port);
    // Nothing listens on the port any more, so the text is the one for a failed connection, not
    // the one for a time-out.
    EXPECT_EQ(raise(c, "GetRemoteCasher", Kind::Text), "GetRemoteCasher: 不能成功连接到服务器.");
}

TEST(LoopbackServer, ListensAgainOnTheSamePortAfterStop)
{
    FunctionGroup group;
    group.add("ClearMem", {}, [](const Params&, CallContext&) { return Value(true); });
    RemoteServer first(group);
    const int port = first.start();
    {
        RemoteClient c("127.0.0.1", port);
        EXPECT_EQ(c.call("ClearMem", {}, Kind::Boolean), Value(true));
    }
    // The object lives on, yet the port must be free again, because second binds it while first
    // still exists.
    first.stop();
    EXPECT_FALSE(first.isListening());
    ServerOptions same;
    same.port = port;
    RemoteServer second(group, same);
    ASSERT_EQ(second.start(), port);
    EXPECT_TRUE(second.isListening());
    RemoteClient c("127.0.0.1", port);
    EXPECT_EQ(c.call("ClearMem", {}, Kind::Boolean), Value(true));
    // A busy port is an error the caller sees, not a silent failure.
    RemoteServer third(group, same);
    // second still holds the port. Building third went through without trouble; start() is where
    // the failure appears.
    EXPECT_THROW(third.start(), std::runtime_error);
}

TEST(LoopbackClient, BadRepliesAreTheWrongDataType)
{
    // First an undecodable body, then a good body under a failure status.
    std::atomic<int> calls {0};
    httplib::Server fake;
    fake.Post("/REMOTEQUERY", [&](const httplib::Request&, httplib::Response& res) {
        // The old value is compared, so the first request sees 0 and gets the junk, and the second
        // gets a valid True under status 500, which must not be taken as a result.
        if (calls++ == 0) {
            res.set_content("not a reply", "application/x-msgpack");
        } else {
            res.status = 500;
            res.set_content(encodeMsgPackValue(Value(true)), "application/x-msgpack");
        }
    });
    // Binding comes before the thread starts, so the port is known and the client has something to
    // connect to.
    const int port = fake.bind_to_any_port("127.0.0.1");
    std::thread t([&] { fake.listen_after_bind(); });
    {
        RemoteClient c("127.0.0.1", port);
        EXPECT_EQ(raise(c, "ClearMem", Kind::Boolean), "ClearMem: 服务器返回错误的数据类型.");
        EXPECT_EQ(raise(c, "ClearMem", Kind::Boolean), "ClearMem: 服务器返回错误的数据类型.");
    }
    // Two calls made two requests: a bad reply is final and is not posted again, unlike a request
    // that was cut off.
    EXPECT_EQ(calls.load(), 2);
    // Makes listen_after_bind() return, so it has to come before the join.
    fake.stop();
    t.join();
}

// Accepts a fixed number of connections; hangs up on the first `drops` after reading the
// request, answers the rest with True.
class DroppingServer {
public:
    DroppingServer(int connections, int drops)
    {
        // The address leaves the port at 0, so the system picks a free one and getsockname() reads
        // it back. Binding and listening finish before the thread starts, so a client may connect
        // as soon as the constructor returns.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, connections, drops] {
            for (int i = 0; i < connections; ++i) {
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0)
                    return;
                readRequest(c);
                // Counted before the reply or the hang-up, so a test whose call has returned sees
                // that connection in seen().
                ++seen_;
                // With connections = 3 and drops = 2, connections 0 and 1 are closed without a
                // reply and connection 2 is answered.
                if (i >= drops) {
                    const std::string body = encodeMsgPackValue(Value(true));
                    const std::string reply
                        = "HTTP/1.1 200 OK\r\nContent-Type: application/x-msgpack\r\nConnection: close\r\n"
                          "Content-Length: "
                        + std::to_string(body.size()) + "\r\n\r\n" + body;
                    (void)!::write(c, reply.data(), reply.size());
                }
                ::close(c);
            }
        });
    }
    // Shutting the socket down makes an accept() that is still waiting return with an error, which
    // ends the loop; otherwise the join could wait for a connection that never comes.
    ~DroppingServer()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    int seen() const { return seen_; }

private:
    // Reads the whole request, since closing a socket with unread bytes may reset the connection.
    // need stays at npos until the head is complete, so the loop reads on, and then becomes the
    // full length.
    static void readRequest(int c)
    {
        std::string in;
        char buf[4096];
        std::size_t need = std::string::npos;
        while (in.size() < need) {
            const ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0)
                return;
            in.append(buf, static_cast<std::size_t>(n));
            const auto end = in.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                const auto cl = in.find("Content-Length: ");
                // The 4 is the blank line and the 16 the length of "Content-Length: ". A head
                // ending at offset 120 with a length of 30 gives 154 bytes in all; without the
                // header the body counts as empty.
                need = end + 4 + (cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16)));
            }
        }
    }

    int fd_;
    int port_ = 0;
    std::atomic<int> seen_ {0};
    std::thread thread_;
};

TEST(LoopbackClient, RequestCutOffIsPostedAgainTwice)
{
    {
        // Two hang-ups and then an answer: the caller sees a plain success, and three connections
        // show that the request was posted three times.
        DroppingServer s(3, 2);
        RemoteClient c("127.0.0.1", s.port());
        EXPECT_EQ(c.call("ClearMem", {}, Kind::Boolean), Value(true));
        EXPECT_EQ(s.seen(), 3);
    }
    {
        // All three attempts are cut off, so the client gives up. A fourth would find the accept
        // loop ended and get no answer, which would not give the text expected below.
        DroppingServer s(3, 3);
        RemoteClient c("127.0.0.1", s.port());
        EXPECT_EQ(raise(c, "ClearMem", Kind::Boolean), "ClearMem: 不能成功连接到服务器.");
        EXPECT_EQ(s.seen(), 3);
    }
}

} // namespace

namespace {

// Threads beyond those kept end once idle; the kept ones stay for the next connections.
TEST(WorkerPoolThreads, ThoseAboveTheKeptCountEndWhenIdle)
{
    std::atomic<int> open {0};
    Gate release;
    // Keeps two threads and lets the others go after 20 ms without work. The callback stores the
    // latest number it was given.
    WorkerPool pool(
        8, [&](int n) { open = n; }, 2, 20ms);
    for (int i = 0; i < 5; ++i)
        pool.enqueue([&] { release.waitOpen(); });
    // All five jobs are blocked at the gate, so none could share a thread with another.
    EXPECT_EQ(pool.threads(), 5u);
    release.open();
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    // Idle threads end in their own time, so the count is polled up to a deadline instead of being
    // read after a fixed sleep.
    while (pool.threads() > 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(pool.threads(), 2u);
    // Zero although two threads remain: the callback's number follows the jobs, not the threads.
    EXPECT_EQ(open.load(), 0);
    std::atomic<int> ran {0};
    for (int i = 0; i < 3; ++i)
        pool.enqueue([&] { ++ran; });
    // Must finish the queued jobs before it returns: ran is checked right after it, with no
    // further waiting.
    pool.shutdown();
    EXPECT_EQ(ran.load(), 3);
}

} // namespace
