// Query cost over loopback HTTP against a database file, each against its floor in the same run:
// a one-row query against the empty round trip, many clients against one, a large result into a
// client dataset against the sqlite3 shell, and the server's memory after many large results
// against its memory after one.

#include "bench/server/benchfloor.h"
#include "database/databasefile.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/framing.h"
#include "platform/remote/httpconnection.h"
#include "platform/remote/msgpackcodec.h"
#include "platform/remote/remoteclient.h"
#include "provider/datasetconversion.h"
#include "server/testing/testserver.h"

#include <httplib.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string_view>
#include <memory>
#include <thread>
#include <vector>

using namespace tarvix;
using remote::Kind;
using tarvix::bench::againstFloor;
using tarvix::bench::Clock;

namespace {

constexpr int kLargeRows = 100'000;
// Customers looked up by key, more than the server keeps translations and statements of.
constexpr int kCustomers = 20'000;

// One server for the whole run, with a table of 100,000 rows of 20 columns (ten numbers, ten texts).
server::test::TestServer& sharedServer()
{
    static server::test::TestServer server;
    static const bool filled = [] {
        std::string columns, values;
        for (int i = 0; i < 10; ++i) {
            columns += ", iN" + std::to_string(i) + " int, vT" + std::to_string(i) + " varchar(40)";
            values += ", n * " + std::to_string(i + 1) + ", 'text ' + cast(n as varchar(10)) + ' col "
                + std::to_string(i) + "'";
        }
        server.exec("create table BenchRows (iId int primary key" + columns + ")");
        // Five tables of the ten digits joined give the numbers 1 to 100,000.
        const std::string digits = "(select 0 d union all select 1 union all select 2 union all select 3 union all "
                                   "select 4 union all select 5 union all select 6 union all select 7 union all "
                                   "select 8 union all select 9)";
        server.exec("insert into BenchRows select n" + values
            + " from (select 1 + a.d + 10 * b.d + 100 * c.d + "
              "1000 * e.d + 10000 * f.d as n from "
            + digits + " a, " + digits + " b, " + digits + " c, " + digits + " e, " + digits + " f) g");
        // Customers to look up one by one, each by a key of its own.
        server.exec("insert into Cust_Customer (vCustomerName, vShortName, vTel, vCity, vOwner) select 'customer ' + "
                    "cast(iId as varchar(10)), vT0, vT1, '北京', 'sales' from BenchRows where iId <= "
            + std::to_string(kCustomers));
        return true;
    }();
    (void)filled;
    return server;
}

// The reply's value encoded, framed as for a peer on this machine, opened and decoded again in
// this process, per call: what the wire's format asks of both ends for these bytes, whatever the
// server does besides.
double codecSeconds(const remote::Value& value, int calls)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) {
        remote::FrameWriter writer(remote::Compression::Never);
        const std::string body = remote::encodeMsgPackValue(value);
        writer.write(body.data(), body.size());
        const std::string framed = writer.finish();
        std::string storage;
        benchmark::DoNotOptimize(remote::decodeMsgPackValue(remote::openFrame(framed, storage, {})));
    }
    return bench::seconds(Clock::now() - t0) / calls;
}

// "least_ratio": the empty round trip plus the same row read by SQLite itself in this process,
// its statement prepared once, over the empty round trip: what a server that added nothing to
// the database's own work would reach. "codec_us": the reply's encoding and decoding alone;
// "least_codec_ratio" counts it on that floor too.
void BM_OneRowByKeyAgainstServerDate(benchmark::State& state)
{
    auto& server = sharedServer();
    const std::string sql = "select * from Cust_Customer where iCustomerNo = 1";
    const remote::Record query {{"Qry", sql}};
    const auto direct = db::openConnection(database::databaseSettings(server.folder()));
    const auto statement = direct->prepare(sql);
    const double codec = codecSeconds(*server.dm().QueryToRemote(sql, remote::Encoding::MsgPack), 2000);
    againstFloor(
        state,
        [&] {
            if (server.call("GetRemoteQuery", query).value.kind() != Kind::DataSet)
                state.SkipWithError("GetRemoteQuery failed");
        },
        [&] { server.call("GetServerDate"); }, false,
        [&] {
            statement->reset();
            while (statement->step())
                for (int i = 0; i < statement->columnCount(); ++i)
                    benchmark::DoNotOptimize(statement->cell(i));
        });
    state.counters["codec_us"] = codec * 1e6;
    state.counters["least_codec_ratio"] = state.counters["least_ratio"] + codec * 1e6 / state.counters["floor_us"];
}
BENCHMARK(BM_OneRowByKeyAgainstServerDate)->Unit(benchmark::kMicrosecond);

// The text a window sends for a record: its key written in, so each call's text is new.
std::string customerByKey()
{
    static int key = 0;
    key = key % kCustomers + 1;
    return "select * from Cust_Customer where iCustomerNo = " + std::to_string(key);
}

void BM_OneRowByNewKeyAgainstServerDate(benchmark::State& state)
{
    auto& server = sharedServer();
    againstFloor(
        state,
        [&] {
            const auto reply = server.call("GetRemoteQuery", {{"Qry", customerByKey()}});
            if (reply.value.kind() != Kind::DataSet || reply.value.asDataSet().rowCount() != 1)
                state.SkipWithError("GetRemoteQuery failed");
        },
        [&] { server.call("GetServerDate"); });
}
BENCHMARK(BM_OneRowByNewKeyAgainstServerDate)->Unit(benchmark::kMicrosecond);

// CPU seconds of the process and of the calling thread.
double cpuSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The server's CPU per call: the process's CPU less the calling thread's, the calls sent from
// this thread on one keep-alive connection (each in one write, as the client sends them), so no
// other thread of the process works for them.
class ServerCpu {
public:
    ServerCpu()
        : http_("127.0.0.1", sharedServer().port())
    {
        http_.set_keep_alive(true);
        http_.set_tcp_nodelay(true);
        headers_ = {{remote::kSessionHeader, sharedServer().client().session()}};
    }
    double perCall(const std::function<remote::Call()>& next, int calls)
    {
        std::vector<std::string> bodies;
        for (int i = 0; i < calls; ++i)
            bodies.push_back(remote::encodeMsgPackCall(next()));
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (const std::string& body : bodies) {
            const auto res = http_.Post(remote::kRemotePath, headers_, body, "application/x-msgpack");
            if (!res || res->status != 200)
                throw std::runtime_error("call failed");
        }
        return ((cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread))
            / calls;
    }

private:
    remote::HttpClient http_;
    httplib::Headers headers_;
};

// "ratio": the server's CPU per one-row GetRemoteQuery by a new key over its CPU per GetServerDate,
// turn about in batches on the same connection.
void BM_ServerCpuOfOneRowAgainstServerDate(benchmark::State& state)
{
    ServerCpu cpu;
    const auto query = [] {
        remote::Call call;
        call.function = "GetRemoteQuery";
        call.params = {{"Qry", customerByKey()}};
        return call;
    };
    const auto date = [] {
        remote::Call call;
        call.function = "GetServerDate";
        return call;
    };
    constexpr int kBatch = 200;
    cpu.perCall(query, kBatch); // connected and warm
    double measured = 0, floor = 0;
    for (auto _ : state) {
        measured += cpu.perCall(query, kBatch);
        floor += cpu.perCall(date, kBatch);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us"] = measured / n * 1e6;
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["ratio"] = measured / floor;
}
BENCHMARK(BM_ServerCpuOfOneRowAgainstServerDate)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// Calls per second of `clients` keep-alive clients at once, each with its own connection.
double readRate(int clients, int callsEach)
{
    const int port = sharedServer().port();
    std::vector<std::unique_ptr<remote::RemoteClient>> connections;
    for (int i = 0; i < clients; ++i) {
        connections.push_back(std::make_unique<remote::RemoteClient>("127.0.0.1", port));
        server::test::TestServer::logIn(*connections.back());
    }
    const remote::Record query {{"Qry", "select * from Cust_Customer where iCustomerNo = 1"}};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (auto& c : connections)
        threads.emplace_back([&c, &query, callsEach] {
            for (int i = 0; i < callsEach; ++i)
                c->post("GetRemoteQuery", query);
        });
    for (auto& t : threads)
        t.join();
    return clients * callsEach / bench::seconds(Clock::now() - start);
}

// "ratio": 32 clients' rate over one client's; "per_core": that over the machine's cores.
void BM_ThirtyTwoClientsAgainstOne(benchmark::State& state)
{
    double one = 0, many = 0;
    for (auto _ : state) {
        one = readRate(1, 2000);
        many = readRate(32, 300);
    }
    state.counters["one_per_s"] = one;
    state.counters["32_per_s"] = many;
    state.counters["ratio"] = many / one;
    state.counters["per_core"] = many / one / std::thread::hardware_concurrency();
}
BENCHMARK(BM_ThirtyTwoClientsAgainstOne)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// 100,000 rows of 20 columns read, encoded, sent, decoded and made a client dataset as the
// client's queries make one, against the sqlite3 shell writing the same rows as CSV.
// "large_pages": 1 when run as the programs run (./tarvix bench), with the allocator asking for
// transparent huge pages; the shell then runs so too.
void BM_LargeResultAgainstShell(benchmark::State& state)
{
    const std::string_view tunables = std::getenv("GLIBC_TUNABLES") ? std::getenv("GLIBC_TUNABLES") : "";
    state.counters["large_pages"] = tunables.find("glibc.malloc.hugetlb=1") != std::string_view::npos;
    auto& server = sharedServer();
    const std::string shell = "sqlite3 -csv '" + (server.folder() / "Data" / "Tarvix_Express.db").string()
        + "' 'select * from BenchRows' > /dev/null";
    againstFloor(
        state,
        [&] {
            ClientDataSetRows rows;
            server.client().call("GetRemoteQuery", {{"Qry", "select * from BenchRows"}}, Kind::DataSet, &rows);
            TClientDataSet data;
            rows.fill(data);
            if (data.recordCount() != kLargeRows)
                state.SkipWithError("large GetRemoteQuery failed");
        },
        [&] {
            if (std::system(shell.c_str()) != 0)
                state.SkipWithError("sqlite3 shell failed");
        });
}
BENCHMARK(BM_LargeResultAgainstShell)->Iterations(10)->Unit(benchmark::kMillisecond);

// Fetches the large result on `clients` connections at once, reading and dropping the replies,
// so the memory measured is the server's.
void fetchLarge(int clients)
{
    auto& server = sharedServer();
    const std::string session = server.client().session();
    remote::Call call;
    call.function = "GetRemoteQuery";
    call.params = {{"Qry", "select * from BenchRows"}};
    const std::string body = remote::encodeMsgPackCall(call);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", server.port());
            c.set_read_timeout(std::chrono::seconds(120));
            httplib::Request request;
            request.method = "POST";
            request.path = remote::kRemotePath;
            request.headers = {{remote::kSessionHeader, session}, {"Content-Type", "application/x-msgpack"}};
            request.body = body;
            request.content_receiver = [](const char*, size_t, uint64_t, uint64_t) { return true; };
            c.send(request);
        });
    for (auto& t : threads)
        t.join();
}

// "ratio": the process's peak resident memory while 32 clients fetch the large result at once
// over its peak while one fetches it; "after_ratio": what stays resident afterwards, the same way.
void BM_MemoryOfThirtyTwoLargeResults(benchmark::State& state)
{
    sharedServer();
    long peakOne = 0, peakMany = 0, afterOne = 0, afterMany = 0;
    for (auto _ : state) {
        bench::resetPeak();
        fetchLarge(1);
        peakOne = bench::peakKb();
        afterOne = bench::residentKb();
        bench::resetPeak();
        fetchLarge(32);
        peakMany = bench::peakKb();
        afterMany = bench::residentKb();
    }
    state.counters["peak_one_MB"] = peakOne / 1024.0;
    state.counters["peak_32_MB"] = peakMany / 1024.0;
    state.counters["ratio"] = static_cast<double>(peakMany) / peakOne;
    state.counters["after_ratio"] = static_cast<double>(afterMany) / afterOne;
}
BENCHMARK(BM_MemoryOfThirtyTwoLargeResults)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
