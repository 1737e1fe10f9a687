// The browser functions against a web server on loopback: the web-page window's GET, its POST
// with GB18030 bytes, app links taken out of the page, Refresh; the external browser through the
// desktop's URL handlers; and what a link's parameters become.

#include "client/browserrequest.h"
#include "client/webbrowserform.h"
#include "platform/text/encoding.h"
#include "tests/support/testapplication.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/global.h"
#include "zaru/core/tests/urlcatcher.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

// What app links handed to the registry reached: the parameters of each.
class TestLinkProbe : public TCountedLinkObject {
    Q_OBJECT
public:
    Q_INVOKABLE TestLinkProbe() = default;
    void ApplinkInit(TObject*, const char* Params, bool&) override { Calls().push_back(Params ? Params : ""); }
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
};

namespace {

// Before the application object exists.
const bool EnginePrepared = (PrepareWebEngine(), true);

// A page in the system's encoding that does not name it, with an app link.
const std::string PageBytes
    = tarvix::text::toGb18030("<html><head><title>测试页</title></head><body><p>你好，网页</p>"
                              "<a id=\"app\" href=\"app://Probe?Key=值\">链接</a></body></html>");

class WebServer {
public:
    WebServer()
    {
        server_.Get("/page", [this](const httplib::Request&, httplib::Response& res) {
            ++gets_;
            res.set_content(PageBytes, "text/html");
        });
        server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                posts_.push_back({req.get_header_value("Content-Type"), req.body});
            }
            res.set_content("<html><body>ok</body></html>", "text/html");
        });
        // One request a connection: a connection the engine keeps open would hold up the stop.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~WebServer()
    {
        server_.stop();
        thread_.join();
    }

    // An address as links write it, with "\" for "/".
    std::string address(const std::string& path) const
    {
        return "http:\\\\127.0.0.1:" + std::to_string(port_) + "\\" + path;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    int gets() const { return gets_; }
    struct Post {
        std::string ContentType;
        std::string Body;
    };
    std::vector<Post> posts()
    {
        std::lock_guard lock(mutex_);
        return posts_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> gets_ {0};
    std::mutex mutex_;
    std::vector<Post> posts_;
};

class WebBrowserTest : public testing::Test {
protected:
    WebBrowserTest()
    {
        tarvix::test::testApplication();
        TCRMFunctions& registry = *TCRMFunctions::GetInstance();
        registry.RegisterDLLClass("测试.链接", &TestLinkProbe::staticMetaObject, nullptr);
        registry.RegisterFunctionAttribute("测试.链接", "AppLink", "Probe");
        TestLinkProbe::Calls().clear();
        TGlobal::GetInstance()->GetProperties().add("代码=admin");
    }
    ~WebBrowserTest() override
    {
        TCRMFunctions::GetInstance()->UnRegisterFunction("测试.链接");
        for (const char* scheme : {"http", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
        TGlobal::ReleaseInstance();
    }

    void open(TFmWebBrowser& window, const std::string& params)
    {
        QSignalSpy loaded(window.EmbeddedWB1, &QWebEngineView::loadFinished);
        bool handled = true;
        window.ApplinkInit(nullptr, params.c_str(), handled);
        // A navigation the window took out of the page (an app link) may report its abandoned
        // load late, after this one started; what counts is that this one finishes well.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::any_of(loaded.begin(), loaded.end(),
                    [](const QList<QVariant>& args) { return args.first().toBool(); });
            },
            20000))
            << params;
    }

    static QString plainText(QWebEngineView* view)
    {
        QString text;
        bool done = false;
        view->page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
        return text;
    }

    WebServer web_;
    UrlCatcher desktop_;
};

} // namespace

TEST(BrowserRequest, ALinksParametersBecomeTheRequest)
{
    tarvix::test::testApplication();
    TGlobal::GetInstance()->GetProperties().add("代码=admin");
    const struct {
        const char* params;
        TBrowserRequest expected;
    } cases[] = {
        {"URL=http:\\\\h\\[%Properties.代码%]\\a#httpType=POST#DataString=u=[%PROPERTIES.代码%]&b=中文#Caption=标题",
            {"", "标题", "http://h/admin/a", "POST", "u=admin&b=中文"}},
        {"URL=a\\b", {"", "", "a/b", "GET", ""}},
        {"Action=Refresh", {"Refresh", "", "", "GET", ""}},
        // A placeholder of a property the user lacks stays as written.
        {"URL=[%Properties.没有%]", {"", "", "[%Properties.没有%]", "GET", ""}},
    };
    for (const auto& c : cases) {
        const TBrowserRequest request = ParseBrowserRequest(c.params);
        EXPECT_EQ(request.Action, c.expected.Action) << c.params;
        EXPECT_EQ(request.Caption, c.expected.Caption) << c.params;
        EXPECT_EQ(request.URL, c.expected.URL) << c.params;
        EXPECT_EQ(request.HttpType, c.expected.HttpType) << c.params;
        EXPECT_EQ(request.DataString, c.expected.DataString) << c.params;
    }
    EXPECT_EQ(PostFields("a=1&b=%D6%D0%CE%C4&c&&d=x+y&e=中"),
        (std::vector<std::pair<std::string, std::string>> {
            {"a", "1"}, {"b", "中文"}, {"c", ""}, {"d", "x y"}, {"e", "中"}}));
    TGlobal::ReleaseInstance();
}

TEST_F(WebBrowserTest, GetShowsThePageAndItsAppLinksGoToTheRegistry)
{
    TFmWebBrowser window;
    window.show();
    open(window, "URL=" + web_.address("page") + "#Caption=客户网站");
    EXPECT_EQ(window.windowTitle(), "客户网站");
    // Read as GB18030 though the page names no encoding.
    EXPECT_TRUE(plainText(window.EmbeddedWB1).contains("你好，网页"));
    EXPECT_EQ(web_.gets(), 1);

    // A link, and a script's navigation.
    window.EmbeddedWB1->page()->runJavaScript("document.getElementById('app').click()");
    ASSERT_TRUE(QTest::qWaitFor([] { return !TestLinkProbe::Calls().empty(); }, 10000));
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(TestLinkProbe::Calls()[0])).toStdString(), "Key=值");
    window.EmbeddedWB1->page()->runJavaScript("location.href = 'APP://Probe?Key=2'");
    ASSERT_TRUE(QTest::qWaitFor([] { return TestLinkProbe::Calls().size() == 2; }, 10000));
    EXPECT_EQ(TestLinkProbe::Calls()[1], "Key=2");
    // The link was taken out of the page: the page stays and nothing was fetched.
    EXPECT_EQ(window.EmbeddedWB1->url().toString().toStdString(), web_.url("page"));
    EXPECT_EQ(web_.gets(), 1);

    open(window, "Action=Refresh");
    EXPECT_EQ(web_.gets(), 2);
    EXPECT_EQ(window.windowTitle(), "客户网站");
}

TEST_F(WebBrowserTest, PostSendsTheDataStringAsGb18030WithTheFormHeader)
{
    TFmWebBrowser window;
    window.show();
    open(window, "URL=" + web_.address("form") + "#httpType=POST#DataString=user=[%Properties.代码%]&city=北京");
    const auto posts = web_.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].ContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].Body, tarvix::text::toGb18030("user=admin&city=北京"));
}

TEST_F(WebBrowserTest, TheExternalBrowserGetsTheAddressOrAPageThatPostsItself)
{
    for (const char* scheme : {"http", "file"})
        QDesktopServices::setUrlHandler(scheme, &desktop_, "open");
    TOpenBrowserClass browser;
    bool handled = true;
    browser.ApplinkInit(nullptr, ("URL=" + web_.address("page")).c_str(), handled);
    browser.ApplinkInit(nullptr, ("URL=" + web_.address("page") + "#httpType=PUT").c_str(), handled);
    ASSERT_EQ(desktop_.urls.size(), 1u);
    EXPECT_EQ(desktop_.urls[0].toString().toStdString(), web_.url("page"));

    browser.ApplinkInit(
        nullptr, ("URL=" + web_.address("form") + "#httpType=POST#DataString=name=张三&note=%22a%22").c_str(), handled);
    ASSERT_EQ(desktop_.urls.size(), 2u);
    ASSERT_TRUE(desktop_.urls[1].isLocalFile());
    const QString page = desktop_.urls[1].toLocalFile();
    EXPECT_EQ(
        QFile(page).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The page, opened as a desktop browser opens it, posts the fields to the address.
    QWebEngineView desktopBrowser;
    desktopBrowser.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    desktopBrowser.load(desktop_.urls[1]);
    const bool posted = QTest::qWaitFor([&] { return !web_.posts().empty(); }, 20000);
    QFile::remove(page);
    ASSERT_TRUE(posted);
    const auto posts = web_.posts();
    EXPECT_EQ(posts[0].ContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(PostFields(tarvix::text::fromGb18030(posts[0].Body)),
        (std::vector<std::pair<std::string, std::string>> {{"name", "张三"}, {"note", "\"a\""}}));
}

#include "tst_webbrowser.moc"
