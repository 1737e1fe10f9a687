// The server under hostile load, on loopback: endless statements, bombs, slow and many clients,
// cross-site posts, huge names. Bounded and quick as the test suite runs it; with
// TARVIX_RELIABILITY=long (server/testing/reliability-long.sh) the same cases run at the sizes
// seen in the field.

#include "platform/remote/msgpackcodec.h"
#include "platform/remote/xmlrpccodec.h"
#include "server/testing/testserver.h"
#include "tests/support/rawhttp.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

using namespace tarvix;
using namespace std::chrono_literals;
using remote::Call;
using remote::DataSet;
using remote::FieldType;
using remote::Outcome;
using remote::Record;
using remote::Value;
using server::ServerCoreSettings;
using server::test::TestServer;

namespace {

bool longRun()
{
    const char* mode = std::getenv("TARVIX_RELIABILITY");
    return mode && std::string(mode) == "long";
}

// Short form, long form.
std::size_t scaled(std::size_t quick, std::size_t full)
{
    return longRun() ? full : quick;
}

// The process's peak resident memory since the last reset, in bytes; the reset is asked of the
// kernel and may not be granted, leaving the peak since the start (an upper bound).
std::size_t peakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string post(
    const std::string& session, const std::string& type, const std::string& body, const std::string& extraHeaders = {})
{
    return "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\nContent-Type: " + type + "\r\nX-Tarvix-Session: " + session
        + "\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string deflate(const std::string& bytes)
{
    std::string out(compressBound(bytes.size()), '\0');
    uLongf n = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
    out.resize(n);
    return out;
}

// A DoPost whose dataset holds `rows` rows of one Null, deflated into our framing: two bytes a
// row on the wire before compression, almost nothing after.
std::string datasetBomb(std::uint32_t rows)
{
    std::string payload("\x82\xa1"
                        "f\xa6"
                        "DoPost\xa1p\x81\xa7"
                        "Dataset\x92\x91\x94\xa1n\xa6String\x00\xc2\xdd",
        36);
    for (int i = 3; i >= 0; --i)
        payload.push_back(static_cast<char>(rows >> (8 * i)));
    payload.reserve(payload.size() + 2 * std::size_t {rows});
    for (std::uint32_t r = 0; r < rows; ++r)
        payload += "\x91\xc0";
    std::string body(1, '\x11');
    for (int i = 3; i >= 0; --i)
        body.push_back(static_cast<char>(payload.size() >> (8 * i)));
    return body + deflate(payload);
}

Value answerOf(remote::RemoteClient& client, const std::string& function, const Record& params)
{
    const remote::Reply reply = client.post(function, params);
    EXPECT_EQ(reply.outcome, Outcome::Answered) << function << ": " << reply.detail;
    return reply.value;
}

DataSet logRow(const std::string& user)
{
    DataSet row({{"iNo", FieldType::AutoInc}, {"vLogUserName", FieldType::String, 50}});
    row.appendRow({Value(), user});
    return row;
}

const char kEndlessRead[] = "with r(n) as (select 1 union all select n + 1 from r) select count(*) from r";
// Counts for ever, then would write the count.
const char kEndlessWrite[] = "insert into Sys_Log (vLogUserName) select count(*) from (with r(n) as (select 1 union "
                             "all select n + 1 from r) select n from r) a";

// A session's call of GetRemoteExec on a connection of its own, left waiting for its reply.
int startExec(int port, const std::string& session, const std::string& statement)
{
    const std::string body = remote::encodeMsgPackCall(Call {"GetRemoteExec", {{"Qry", statement}}, {}, false});
    const int sock = test::connectLoopback(port);
    if (sock >= 0 && !test::sendAll(sock, post(session, "application/x-msgpack", body))) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// Whether the condition came true within 10 s.
bool within10s(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!condition())
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::yield();
    return true;
}

// The endless writer holds the write gate until its limit stops it; the posts waiting behind
// it then go through, and the caller hears why its statement ended.
TEST(Reliability, EndlessStatementsStopAtTheirLimitWhilePostsGoOn)
{
    TestServer server(nullptr, [](ServerCoreSettings& s) { s.statementTimeLimit = 500ms; });
    const std::size_t endless = scaled(1, 4), posts = scaled(4, 40);
    std::vector<std::future<Value>> running;
    for (std::size_t i = 0; i < endless; ++i)
        running.push_back(std::async(std::launch::async, [&] {
            remote::RemoteClient client("127.0.0.1", server.port());
            EXPECT_TRUE(TestServer::logIn(client));
            return answerOf(client, "GetRemoteExec", {{"Qry", kEndlessWrite}});
        }));
    std::vector<std::future<Value>> posted;
    for (std::size_t i = 0; i < posts; ++i)
        posted.push_back(std::async(std::launch::async, [&, i] {
            remote::RemoteClient client("127.0.0.1", server.port(), {.wait = 10s});
            EXPECT_TRUE(TestServer::logIn(client));
            return answerOf(client, "DoPost",
                {{"Dataset", logRow("写入" + std::to_string(i))}, {"TableName", "Sys_Log"}, {"KeyField", "iNo"},
                    {"Editor", "admin"}});
        }));
    for (auto& p : posted)
        EXPECT_EQ(p.get(), Value(true));
    for (auto& r : running) {
        const Value reply = r.get();
        ASSERT_TRUE(reply.isError());
        EXPECT_EQ(reply.errorMessage(), "语句运行超过1秒，已被终止");
    }
    EXPECT_EQ(server.call("GetText", {{"Qry", "select count(*) from Sys_Log where vLogUserName like '写入%'"}}).value,
        Value(std::to_string(posts)));
}

// A caller that gives up takes its statement, and its hold on the write gate, with it, long
// before the statement's own limit.
TEST(Reliability, ACallerThatGoesAwayStopsItsStatement)
{
    TestServer server;
    const int sock = startExec(server.port(), server.client().session(), kEndlessWrite);
    ASSERT_GE(sock, 0);
    ASSERT_TRUE(within10s([&] { return server.dm().pool().lentCount() > 0; }));
    ::close(sock);
    remote::RemoteClient writer("127.0.0.1", server.port(), {.wait = 10s});
    ASSERT_TRUE(TestServer::logIn(writer));
    EXPECT_EQ(answerOf(writer, "GetRemoteExec", {{"Qry", "insert into Sys_Log (vLogUserName) values ('之后')"}}),
        Value(true));
}

// Statements that only read hold no save up, however long they run: one endless query, or a
// batch of queries, sent where writes go. Their own limit (a minute) still ends them.
TEST(Reliability, EndlessReadsHoldNoSaveUp)
{
    TestServer server;
    const std::string session = server.client().session();
    const std::size_t readers = scaled(1, 4);
    remote::RemoteClient writer("127.0.0.1", server.port(), {.wait = 10s});
    ASSERT_TRUE(TestServer::logIn(writer));
    for (const std::string& read : {std::string(kEndlessRead), "select 1; " + std::string(kEndlessRead)}) {
        SCOPED_TRACE(read);
        std::vector<int> running;
        for (std::size_t i = 0; i < readers; ++i) {
            running.push_back(startExec(server.port(), session, read));
            ASSERT_GE(running.back(), 0);
        }
        ASSERT_TRUE(within10s([&] { return server.dm().pool().lentCount() > 0; }));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(answerOf(writer, "DoPost",
                      {{"Dataset", logRow("读时写入")}, {"TableName", "Sys_Log"}, {"KeyField", "iNo"},
                          {"Editor", "admin"}}),
            Value(true));
        const auto waited
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        RecordProperty("save_wait_ms", static_cast<int>(waited.count()));
        EXPECT_GT(server.dm().pool().lentCount(), 0) << "the reads still run";
        for (int s : running)
            ::close(s);
        ASSERT_TRUE(within10s([&] { return server.dm().pool().lentCount() == 0; }));
    }
}

// A compressed dataset of empty rows, a body deflated by HTTP and an endless chunked body: each
// refused with the server's memory growing by less than the stated bound.
TEST(Reliability, BombsAndEndlessBodiesAreRefusedWithinBoundedMemory)
{
    constexpr std::size_t kBound = 256u << 20;
    TestServer server;
    const std::string session = server.client().session();
    const std::string bomb = datasetBomb(static_cast<std::uint32_t>(scaled(7'500'000, 15'000'000)));
    EXPECT_LT(bomb.size(), 64u << 10);
    std::string zeros(scaled(256u << 20, 1u << 30), '\0');
    const std::string httpBomb = deflate(zeros);
    std::string().swap(zeros);
    const std::size_t chunked = scaled(100u << 20, 400u << 20);
    resetPeakMemory();
    const std::size_t before = peakMemory();

    EXPECT_EQ(
        test::statusOf(server.port(), post(session, "application/x-msgpack", bomb)).substr(0, 12), "HTTP/1.1 400");
    EXPECT_EQ(
        test::statusOf(server.port(), post(session, "application/x-msgpack", httpBomb, "Content-Encoding: deflate\r\n"))
            .substr(0, 12),
        "HTTP/1.1 413");

    const int sock = test::connectLoopback(server.port());
    ASSERT_GE(sock, 0);
    ASSERT_TRUE(test::sendAll(sock,
        "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-msgpack\r\nTransfer-Encoding: "
        "chunked\r\n\r\n"));
    const std::string chunk = "100000\r\n" + std::string(1u << 20, '\x10') + "\r\n";
    bool answered = false;
    for (std::size_t sent = 0; sent < chunked && !answered; sent += 1u << 20) {
        pollfd p {sock, POLLIN, 0};
        answered = ::poll(&p, 1, 0) > 0;
        if (!answered && !test::sendAll(sock, chunk))
            break;
    }
    EXPECT_EQ(test::statusLine(sock).substr(0, 12), "HTTP/1.1 413");
    ::close(sock);

    const std::size_t grown = peakMemory() - std::min(before, peakMemory());
    EXPECT_LT(grown, kBound) << "peak grew by " << (grown >> 20) << " MiB";
    RecordProperty("peak_growth_mib", static_cast<int>(grown >> 20));
    EXPECT_EQ(server.call("GetServerDate").outcome, Outcome::Answered);
}

// A caller without a session may call only the login, the account set and the date, whose
// parameters fit in a few KiB. Sixteen compressed bombs at once, each a DoPost a logged-in caller
// could send, are refused before they are read, a small one before it is inflated, and the
// server's memory hardly moves.
TEST(Reliability, CallersWithoutASessionCannotMakeTheServerDecodeMuch)
{
    constexpr std::size_t kBound = 64u << 20;
    TestServer server;
    const std::string bomb = datasetBomb(16'000'000);
    const std::string small = datasetBomb(3'000'000);
    ASSERT_GT(bomb.size(), 16u << 10);
    ASSERT_LT(small.size(), 8u << 10);
    const std::string chunked = "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-msgpack\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n10000\r\n"
        + std::string(1u << 16, '\x10') + "\r\n10000\r\n" + std::string(1u << 16, '\x10') + "\r\n0\r\n\r\n";
    resetPeakMemory();
    const std::size_t before = peakMemory();

    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 16; ++i)
        answers.push_back(std::async(std::launch::async,
            [&] { return test::statusOf(server.port(), post("", "application/x-msgpack", bomb)).substr(0, 12); }));
    for (auto& a : answers)
        EXPECT_EQ(a.get(), "HTTP/1.1 413");
    EXPECT_EQ(test::statusOf(server.port(), chunked).substr(0, 12), "HTTP/1.1 413");
    EXPECT_EQ(test::statusOf(server.port(), post("", "application/x-msgpack", small)).substr(0, 12), "HTTP/1.1 400");
    // A session that ended counts as none.
    EXPECT_EQ(test::statusOf(server.port(), post(std::string(64, 'a'), "application/x-msgpack", bomb)).substr(0, 12),
        "HTTP/1.1 413");

    const std::size_t grown = peakMemory() - std::min(before, peakMemory());
    EXPECT_LT(grown, kBound) << "peak grew by " << (grown >> 20) << " MiB";
    RecordProperty("peak_growth_mib", static_cast<int>(grown >> 20));
    // The same bomb from a caller with a session is read and decoded (and refused on its budget).
    EXPECT_EQ(test::statusOf(server.port(), post(server.client().session(), "application/x-msgpack", bomb))
                  .substr(0, 12),
        "HTTP/1.1 400");
}

// An XML body as large as XML bodies may be, all tiny elements: its tree alone would take some
// twenty-five times the body. It is refused within the body's budget, and XML-RPC calls of
// ordinary data go on.
TEST(Reliability, HostileXmlBodiesAreRefusedWithinBoundedMemory)
{
    constexpr std::size_t kBound = 352u << 20;
    TestServer server;
    const std::string session = server.client().session();
    const std::size_t size = remote::DecodeLimits {}.maxXmlBody;
    const std::string head = "<?xml version=\"1.0\"?><methodCall><methodName>GetText</methodName><params><param>"
                             "<value><string>";
    const std::string tail = "</string></value></param></params></methodCall>";
    std::string tiny = head;
    tiny.reserve(size);
    while (tiny.size() + 5 + tail.size() <= size)
        tiny += "<b/>x";
    tiny += tail;
    resetPeakMemory();
    const std::size_t before = peakMemory();

    const std::string answer = test::statusOf(server.port(), post(session, "text/xml", tiny));
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 400") << answer;
    std::string().swap(tiny);
    const std::size_t grown = peakMemory() - std::min(before, peakMemory());
    EXPECT_LT(grown, kBound) << "peak grew by " << (grown >> 20) << " MiB";
    RecordProperty("peak_growth_mib", static_cast<int>(grown >> 20));

    // One byte over the XML limit is refused before the body is read.
    EXPECT_EQ(test::statusOf(server.port(), post(session, "text/xml", std::string(size + 1, ' '))).substr(0, 12),
        "HTTP/1.1 413");

    remote::RemoteClient client("127.0.0.1", server.port(), {.encoding = remote::Encoding::XmlRpc});
    ASSERT_TRUE(TestServer::logIn(client));
    DataSet rows({{"iNo", FieldType::AutoInc}, {"vLogUserName", FieldType::String, 50}});
    for (int i = 0; i < 2000; ++i)
        rows.appendRow({Value(), "XML写入"});
    EXPECT_EQ(
        answerOf(client, "DoPost",
            {{"Dataset", rows}, {"TableName", "Sys_Log"}, {"KeyField", "iNo"}, {"Multi", true}, {"Editor", "admin"}}),
        Value(true));
    EXPECT_EQ(answerOf(client, "GetText", {{"Qry", "select count(*) from Sys_Log where vLogUserName = 'XML写入'"}}),
        Value("2000"));
}

// Rows 1 and 2 are fine, row 3 breaks a check: again and again, nothing of any batch stays.
TEST(Reliability, FailedMultiRowPostsLeaveNothing)
{
    TestServer server;
    const std::string count = "select count(*) from Cust_Customer";
    const Value before = server.call("GetText", {{"Qry", count}}).value;
    for (std::size_t i = 0; i < scaled(5, 200); ++i) {
        DataSet data({{"iCustomerNo", FieldType::AutoInc}, {"vCustomerName", FieldType::String, 200},
            {"bShare", FieldType::Integer}});
        data.appendRow({Value(), "批量一", 0});
        data.appendRow({Value(), "批量二", 0});
        data.appendRow({Value(), "批量三", 7});
        const Value reply = server
                                .call("DoPost",
                                    {{"Dataset", data}, {"TableName", "Cust_Customer"}, {"KeyField", "iCustomerNo"},
                                        {"Multi", true}, {"Editor", "admin"}})
                                .value;
        ASSERT_TRUE(reply.isError());
    }
    EXPECT_EQ(server.call("GetText", {{"Qry", count}}).value, before);
}

// Clients connecting all at once are each answered, none left unanswered by a short backlog.
TEST(Reliability, ManySimultaneousConnectsAreAllAnswered)
{
    const std::size_t clients = scaled(300, 900);
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * clients + 64) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2 * clients + 64);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    TestServer server;
    const std::string body = remote::encodeMsgPackCall(Call {"GetServerDate", {}, {}, false});
    const std::string request = post("", "application/x-msgpack", body);
    std::vector<int> socks;
    for (std::size_t i = 0; i < clients; ++i) {
        socks.push_back(test::connectLoopback(server.port()));
        ASSERT_GE(socks.back(), 0) << "connect " << i;
    }
    for (int s : socks)
        ASSERT_TRUE(test::sendAll(s, request));
    std::size_t answered = 0;
    for (int s : socks) {
        answered += test::statusLine(s) == "HTTP/1.1 200 OK";
        ::close(s);
    }
    EXPECT_EQ(answered, clients);
}

// Slow clients trickling header lines fill every connection thread; once a fresh client waits
// for one, heads older than a second give their threads up, however steadily they trickle.
TEST(Reliability, SlowHeadClientsDoNotLockOutAFreshOne)
{
    const bool full = longRun();
    const std::size_t slowClients = full ? 1100 : 8;
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * slowClients + 64) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2 * slowClients + 64);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    TestServer server(nullptr, [full](ServerCoreSettings& s) {
        if (!full) {
            s.threads = 4;
            s.maxConnections = 4;
        }
    });
    std::vector<int> slow;
    for (std::size_t i = 0; i < slowClients; ++i) {
        slow.push_back(test::connectLoopback(server.port()));
        ASSERT_GE(slow.back(), 0);
        test::sendAll(slow.back(), "POST /REMOTEQUERY HTTP/1.1\r\nHost: x\r\n");
    }
    const int fresh = test::connectLoopback(server.port());
    ASSERT_GE(fresh, 0);
    const std::string body = remote::encodeMsgPackCall(Call {"GetServerDate", {}, {}, false});
    ASSERT_TRUE(test::sendAll(fresh, post("", "application/x-msgpack", body)));
    // Well before any head's own 10 s are up.
    EXPECT_TRUE(test::answeredWhileOthersTrickle(slow, fresh, 50ms, 5s));
    EXPECT_EQ(test::statusLine(fresh), "HTTP/1.1 200 OK");
    for (int s : slow)
        ::close(s);
    ::close(fresh);
}

// A page in a browser can post text/plain, forms and form files anywhere without asking first:
// such calls do not run.
TEST(Reliability, CallsAWebPageCouldPostAreRefused)
{
    TestServer server;
    const std::string session = server.client().session();
    const std::string exec
        = remote::encodeXmlRpcCall(Call {"GetRemoteExec", {{"Qry", "delete from Sys_SystemUser"}}, {}, false});
    const std::string multipart = "--b0undary\r\nContent-Disposition: form-data; name=\"call\"\r\n\r\n" + exec
        + "\r\n--b0undary--\r\n";
    const struct {
        const char* path;
        const char* type;
        std::string body;
    } posts[] = {
        {"/REMOTEQUERY", "text/plain", exec},
        {"/REMOTEQUERY", "application/x-www-form-urlencoded", "call=" + exec},
        {"/REMOTEQUERY", "multipart/form-data; boundary=b0undary", multipart},
        // Nothing here reads form files: the query page takes its statement from the address or a form.
        {"/QUERY", "multipart/form-data; boundary=b0undary", multipart},
    };
    for (const auto& p : posts) {
        std::string request = post(session, p.type, p.body);
        request.replace(request.find("/REMOTEQUERY"), std::strlen("/REMOTEQUERY"), p.path);
        EXPECT_EQ(test::statusOf(server.port(), request).substr(0, 12), "HTTP/1.1 415") << p.path << " " << p.type;
    }
    EXPECT_NE(server.call("GetText", {{"Qry", "select count(*) from Sys_SystemUser"}}).value, Value("0"));
}

// A number no integer holds, as a procedure's argument: the caller hears which argument and where.
TEST(Reliability, ProcedureArgumentsBeyondAnyIntegerAreNamed)
{
    TestServer server;
    const remote::Reply reply
        = server.call("GetRemoteExec", {{"Qry", "exec CheckCanDelete '客户', 123456789012345678901"}});
    ASSERT_TRUE(reply.value.isError());
    const std::string message = reply.value.errorMessage();
    EXPECT_NE(message.find("argument 2"), std::string::npos) << message;
    EXPECT_NE(message.find("offset 30"), std::string::npos) << message;
}

// Names as long as a body may be are refused before anything keeps them; the login refuses any
// name longer than a user's may be at once, quoting nothing of it.
TEST(Reliability, HugeUserNamesAreRefused)
{
    TestServer server;
    const std::string name(40u << 20, 'u');
    for (const char* function : {"GetUserMsg", "GetPageQueryEx"}) {
        SCOPED_TRACE(function);
        const remote::Reply reply = server.call(function,
            {{"UserName", name}, {"iNo", 0}, {"TableName", "Sys_Log"}, {"OrderField", "iNo"}, {"RecordCount", 1}});
        ASSERT_EQ(reply.outcome, Outcome::Answered) << reply.detail;
        ASSERT_TRUE(reply.value.isError());
        EXPECT_EQ(reply.value.errorMessage(), "用户名超过50个字符，不能使用");
    }
    EXPECT_TRUE(server.dm().onlineUsers().empty());

    std::string longest;
    for (int i = 0; i < 50; ++i)
        longest += "名";
    const auto login = [&](const std::string& user) {
        const remote::Reply reply = server.call("RemoteLogin", {{"UserName", user}, {"Password", "x"}});
        EXPECT_EQ(reply.outcome, Outcome::Answered) << reply.detail;
        return reply.value.kind() == remote::Kind::Record ? reply.value.asRecord() : Record();
    };
    const auto start = std::chrono::steady_clock::now();
    const Record huge = login(name);
    RecordProperty("login_ms",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));
    for (const Record& refused : {huge, login(longest + "x")}) {
        EXPECT_EQ(refused["1"], Value(false));
        EXPECT_EQ(refused["2"], Value("用户名超过50个字符，不能使用"));
    }
    EXPECT_EQ(login(longest)["2"], Value("用户 " + longest + " 不存在！"));
}

} // namespace
