// The list window's first page against the bare page request it makes. A function over the
// benchmarks' 1,000,000 customers in the server's database file (made once and kept); the floor is
// IConnection::OpenPageQueryEx through Brellin asking for the count and the first 20 rows, measured in the same run.
// The window is timed from its creation to its first page painted into an image, with the grid, the search bar and the
// bookmark tree filled, and the caches warm as in a running client (the dictionary, the function row, the options);
// "first_open_ms" is the very first opening, with cold caches. The window should stay within 1.3 times the bare call
// ("ratio"). Its parts: "create_ms" (made and shown, without data), "open_ms" (its link opened: the page call, the
// bookmark tree's query, the grid and the search bar filled) and "paint_ms" (painted), beside "bookmarks_ms" (the
// bookmark tree's query alone). "least_ratio" is that of a window that did nothing but show the page: the same call
// and a bare data-aware grid over its rows, made and painted at the window's size.
#include "bench/server/keptdatabase.h"
#include "database/procedures.h"
#include "platform/dataset/clientdataset.h"
#include "server/testing/testserver.h"
#include "tests/support/brellinsession.h"
#include "tests/support/testapplication.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/applicationstyle.h"
#include "zaru/core/global.h"
#include "zaru/core/paintthreads.h"
#include "zaru/core/systemoptions.h"
#include "zaru/forms/list/wlistfm.h"
#include "tests/support/testpaths.h"
#include "zaru/controls/dbgrid/kvbdbgrid.h"
#include "zaru/forms/search/bookmarkqueries.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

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
        // As the client's application starts.
        KeepPaintFillsOnOneHelperThread();
        QApplication::setStyle(new TApplicationStyle());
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
        host.reset();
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

    // What the windows open in, made once as the client's main window is: a window of its own
    // would be charged for a fresh backing store, 4 MB of new memory, which a child window does
    // not have.
    QWidget& Host()
    {
        if (!host) {
            host = std::make_unique<QWidget>();
            host->setAttribute(Qt::WA_DontShowOnScreen);
            host->resize(1280, 800);
            host->show();
        }
        return *host;
    }

    // The times of the window's parts, from its creation to its first page on an image.
    struct WindowTimes {
        Clock::duration create {}, open {}, paint {};
        Clock::duration total() const { return create + open + paint; }
        WindowTimes& operator+=(const WindowTimes& other)
        {
            create += other.create;
            open += other.open;
            paint += other.paint;
            return *this;
        }
    };

    // Closing the window is not counted.
    WindowTimes WindowPage()
    {
        WindowTimes times;
        auto start = Clock::now();
        auto window = std::make_unique<TBenchListFm>(&Host());
        window->resize(1280, 800);
        window->show();
        times.create = Clock::now() - start;
        start = Clock::now();
        bool handled = true;
        window->ApplinkInit(nullptr, "", handled);
        times.open = Clock::now() - start;
        start = Clock::now();
        window->render(&image);
        times.paint = Clock::now() - start;
        window.reset();
        return times;
    }

    // The page call, then a bare grid over its rows made and painted at the window's size.
    Clock::duration GridPage()
    {
        const auto start = Clock::now();
        std::unique_ptr<TClientDataSet> page(connection->NewClientDataSet(nullptr));
        std::int32_t total = 0;
        connection->OpenPageQueryEx(
            page.get(), kFunction, "Cust_Customer", "iCustomerNo", " DESC", " 1=1 ", 0, 20, total);
        tarvix::dataset::DataSource source(page.get());
        auto grid = std::make_unique<TKVBDBGrid>(&Host());
        grid->resize(1280, 800);
        grid->SetDataSource(&source);
        grid->show();
        grid->render(&image);
        const Clock::duration taken = Clock::now() - start;
        grid->SetDataSource(nullptr);
        return taken;
    }

    // The bookmark tree's query of the window, alone.
    Clock::duration Bookmarks()
    {
        const auto start = Clock::now();
        std::unique_ptr<TClientDataSet> rows(connection->NewClientDataSet(nullptr));
        connection->RefreshQuery(rows.get(), TBookmarkQueries::VisibilitySQL(".st_Customer", "admin"));
        return Clock::now() - start;
    }

    tarvix::db::ProcedureRegistry procedures;
    tarvix::db::ConnectionSettings database;
    tarvix::server::test::TestServer server;
    std::filesystem::path root;
    TGlobal& global = *TGlobal::GetInstance();
    IConnection* connection = nullptr;
    QImage image {1280, 800, QImage::Format_ARGB32_Premultiplied};
    std::unique_ptr<QWidget> host;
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
        b.firstOpenMs = Ms(b.WindowPage().total());
    b.WindowPage(); // the caches a running client has after one opening
    b.GridPage();
    // Window, floor and the parts alone take turns, so all meet the server in the same state.
    TBench::WindowTimes own;
    Clock::duration floor {}, grid {}, bookmarks {};
    for (auto _ : state) {
        own += b.WindowPage();
        const auto start = Clock::now();
        b.BarePage();
        floor += Clock::now() - start;
        grid += b.GridPage();
        bookmarks += b.Bookmarks();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = Ms(own.total()) / n;
    state.counters["floor_ms"] = Ms(floor) / n;
    state.counters["ratio"] = Ms(own.total()) / Ms(floor);
    state.counters["overhead_ms"] = Ms(own.total() - floor) / n;
    state.counters["first_open_ms"] = b.firstOpenMs;
    state.counters["create_ms"] = Ms(own.create) / n;
    state.counters["open_ms"] = Ms(own.open) / n;
    state.counters["paint_ms"] = Ms(own.paint) / n;
    state.counters["bookmarks_ms"] = Ms(bookmarks) / n;
    state.counters["grid_page_ms"] = Ms(grid) / n;
    state.counters["least_ratio"] = Ms(grid) / Ms(floor);
}
BENCHMARK(BM_ListWindowFirstPage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

#include "bench_listwindow.moc"
