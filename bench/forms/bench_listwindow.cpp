// The list window's first page against the bare page request it makes. A function over the
// benchmarks' 1,000,000 customers in the server's database file (made once and kept); the floor is
// IConnection::OpenPageQueryEx through Brellin asking for the count and the first 20 rows, measured in the same run.
// The window is timed from its creation to its first page painted into an image, with the grid, the search bar and the
// bookmark tree filled, and the caches warm as in a running client (the dictionary, the function row, the options);
// "first_open_ms" is the very first opening, with cold caches. The window should stay within 1.3 times the bare call
// ("ratio").
#include "bench/server/keptdatabase.h"
#include "database/procedures.h"
#include "platform/dataset/clientdataset.h"
#include "server/testing/testserver.h"
#include "tests/support/brellinsession.h"
#include "tests/support/testapplication.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/global.h"
#include "zaru/core/systemoptions.h"
#include "zaru/forms/list/wlistfm.h"
#include "tests/support/testpaths.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFunction = "基准.客户列表";

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

class TBenchListFm : public TWListFm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TBenchListFm(QWidget* Parent = nullptr)
        : TWListFm(Parent)
    { }
    IConnection* GetFormConnection() override { return TGlobal::GetInstance()->GetConnection(); }
    IServicesInterface* GetFormServices() override { return TCRMFunctions::GetInstance(); }
    void InitData() override
    {
        FunctionName = kFunction;
        ReceiptType = "客户";
        TWListFm::InitData();
    }
};

struct TBench {
    TBench()
        : procedures(tarvix::database::systemProcedures({}))
        , database(tarvix::bench::customerDatabase())
        , server(&procedures, [this](tarvix::server::ServerCoreSettings& s) { s.database = database; })
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        tarvix::test::testApplication();
        root = std::filesystem::temp_directory_path() / ("tarvix_bench_list_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        sParDir = root.string() + "/";

        const std::string function = std::string("'") + kFunction + "'";
        const auto known = server.dm().Query("select count(*) from Sys_Functions where vFunctionName = " + function);
        if (known->rows.at(0).at(0).asInteger() == 0)
            server.exec("insert into Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField, vReceiptLink, "
                        "vOrderField, vOrderType) values ("
                + function + ", 'Cust_Customer', 'iCustomerNo', 'vCustomerName', 'Customer', 'iCustomerNo', ' DESC')");

        connection = tarvix::test::connectThroughBrellin(global, server.port(), TARVIX_CLIENT_BIN_DIR);
        if (!tarvix::test::loginThroughBrellin(global, connection, "admin", "admin"))
            throw std::runtime_error("login");
        TCRMFunctions::SetGetConnectionProc(GlobalConnectionProc());
        TCRMFunctions::SetGetOptionValueFunc(
            [](const std::string& Name) { return TSystemOptions::GetOptionValue(Name, ""); });
        // What a running client has loaded before any window opens.
        TSystemOptions::GetInstance();
        TDataEnvironment::GetInstance();
    }
    ~TBench()
    {
        TSystemOptions::ReleaseInstance();
        TDataEnvironment::ReleaseInstance();
        tarvix::test::dropKeptLink(global, connection);
        TCRMFunctions::SetGetConnectionProc({});
        TCRMFunctions::SetGetOptionValueFunc({});
        std::filesystem::remove_all(root);
    }

    // The bare request: the count and the first 20 rows.
    void BarePage()
    {
        std::unique_ptr<TClientDataSet> page(connection->NewClientDataSet(nullptr));
        std::int32_t total = 0;
        connection->OpenPageQueryEx(
            page.get(), kFunction, "Cust_Customer", "iCustomerNo", " DESC", " 1=1 ", 0, 20, total);
        benchmark::DoNotOptimize(total);
    }

    // The window from its creation to its first page on an image; answers that time. Closing the
    // window is not counted.
    Clock::duration WindowPage()
    {
        const auto start = Clock::now();
        auto window = std::make_unique<TBenchListFm>();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(1280, 800);
        window->show();
        bool handled = true;
        window->ApplinkInit(nullptr, "", handled);
        window->render(&image);
        const Clock::duration taken = Clock::now() - start;
        window.reset();
        return taken;
    }

    tarvix::db::ProcedureRegistry procedures;
    tarvix::db::ConnectionSettings database;
    tarvix::server::test::TestServer server;
    std::filesystem::path root;
    TGlobal& global = *TGlobal::GetInstance();
    IConnection* connection = nullptr;
    QImage image {1280, 800, QImage::Format_ARGB32_Premultiplied};
    double firstOpenMs = -1;
};

TBench& bench()
{
    static TBench instance;
    return instance;
}

void BM_ListWindowFirstPage(benchmark::State& state)
{
    TBench& b = bench();
    if (b.firstOpenMs < 0)
        b.firstOpenMs = Ms(b.WindowPage());
    b.WindowPage(); // the caches a running client has after one opening
    // Window and floor take turns, so both meet the server in the same state.
    Clock::duration own {}, floor {};
    for (auto _ : state) {
        own += b.WindowPage();
        const auto start = Clock::now();
        b.BarePage();
        floor += Clock::now() - start;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = Ms(own) / n;
    state.counters["floor_ms"] = Ms(floor) / n;
    state.counters["ratio"] = Ms(own) / Ms(floor);
    state.counters["overhead_ms"] = Ms(own - floor) / n;
    state.counters["first_open_ms"] = b.firstOpenMs;
}
BENCHMARK(BM_ListWindowFirstPage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

#include "bench_listwindow.moc"
