// The server window, headless: what it shows, the enable rule, reload on activation, the
// listen sequence, the settings and backup pages, messages and the service buttons.

#include "database/databasefile.h"
#include "platform/remote/remoteclient.h"
#include "platform/text/encoding.h"
#include "server/app/connectionsettings.h"
#include "server/app/fmdbserver.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testapplication.h"
#include "tests/support/windowinput.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>

#include <fstream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// GoogleTest finds PrintTo through the argument's namespace, so it stands in the global one, as
// QString does. The list is joined into one line in place of an element by element dump.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << list.join(" | ").toStdString();
}

using namespace tarvix;
using namespace tarvix::server;
using tarvix::test::ScratchFolder;
using tarvix::test::TakenPort;

namespace {

// The number is read while the probe still holds the port. Nothing reserves it after the return,
// so the tests put it to use right away.
int freePort()
{
    TakenPort probe;
    return probe.port;
}

// A server window over a scratch folder of its own. The order of the members at the end matters:
// the application must exist before any widget, core takes its settings from folder, and window
// works on core; destruction runs the other way round. By default echo stands in for both the
// program and systemctl, so the service buttons change nothing on the machine.
struct Window {
    explicit Window(QString systemctl = QStringLiteral("echo"), std::filesystem::path program = "/bin/echo")
        : core(CoreSettingsOf(ServerSettings {}, folder.path))
        , window(core, {folder.path, std::move(program), ServiceIdentityOf("TarvixServiceExpress"), systemctl})
    { }
    // The destructor's body runs before the members go, so the boxes are deleted while the window
    // is still whole. findChildren answers a list of its own, which deleting the children does not
    // disturb.
    ~Window()
    {
        for (auto* box : window.findChildren<QMessageBox*>())
            delete box;
    }

    // Looks a widget up by its object name, which the window must therefore keep stable. The
    // default type serves tests that only need what every QWidget has, such as isEnabled.
    template <typename T = QWidget> T* child(const char* name)
    {
        auto* w = window.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    QString status() { return child<QLabel>("StatusState")->text(); }
    QString connections() { return child<QLabel>("StatusConnections")->text(); }
    // Skipping empty parts makes an empty memo an empty list instead of a list with one empty
    // text, so the size counts real lines.
    QStringList memo() { return child<QPlainTextEdit>("MemoInfo")->toPlainText().split('\n', Qt::SkipEmptyParts); }
    bool memoHas(const QString& line) { return memo().contains(line); }
    // Goes the user's way, through the page and the button. Call activate() first: the first
    // activation loads Setup.ini over the page and would replace the port typed here.
    bool listenOnAFreePort()
    {
        edit("EditPort")->setText(QString::number(freePort()));
        click("btnListen");
        return window.isListening();
    }

    // Waits for the focus itself: a dialog counts as active while its parent is.
    void activate(QWidget& w)
    {
        w.show();
        w.activateWindow();
        // qWaitFor keeps the event loop running, since the focus change arrives as an event and
        // not as part of activateWindow.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }));
    }
    void activate() { activate(window); }
    // Another program's window takes the focus, then ours gets it back.
    void switchAwayAndBack()
    {
        // other lives until the end of the function, so the focus comes back by activating our
        // window and not because the other one was destroyed.
        QWidget other;
        activate(other);
        activate();
    }

    // The texts of the messages on screen, oldest first; none of them modal.
    QStringList messages()
    {
        QStringList texts;
        // A closed box can still be a child of the window, so only the visible ones count as
        // messages on screen.
        for (auto* box : window.findChildren<QMessageBox*>()) {
            if (!box->isVisible())
                continue;
            EXPECT_EQ(box->windowModality(), Qt::NonModal);
            texts << box->text();
        }
        return texts;
    }
    void closeMessages()
    {
        for (auto* box : window.findChildren<QMessageBox*>())
            box->close();
        // Lets the window handle what the closing has posted before the test looks at it again.
        QApplication::processEvents();
    }

    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test goes on.
    void writeSetupIni(const std::string& text)
    {
        ASSERT_TRUE(text::writeGb18030File(folder.path / "Setup.ini", text));
    }
    std::string setupIni() { return text::readGb18030File(folder.path / "Setup.ini").text; }

    QApplication& application = tarvix::test::testApplication(); // before any widget
    ScratchFolder folder;
    ServerCore core;
    TFmDBServer window;
};

// The widgets locked while the server listens. The tests check them enabled before the start,
// after a stop and after a failed start, so a widget joining the enable rule belongs in this list.
const char* const kSettingsWidgets[] = {"EditServer", "EditDBName", "EditDBUser", "EditDBPsd", "EditPort", "EditCasher",
    "btnTestDB", "btnTestPort", "btnInstall", "btnStartService", "btnStopService", "btnUninstall"};

} // namespace

// The window is never activated here, so nothing has read Setup.ini and the texts are those of
// InitialPageTexts.
TEST(ServerWindow, WhatANewWindowShows)
{
    Window w;
    EXPECT_EQ(w.window.windowTitle(), "Tarvix_应用服务器精简版");
    EXPECT_EQ(w.window.size(), QSize(826, 542));
    EXPECT_EQ(w.status(), "状态：未启动");
    EXPECT_EQ(w.connections(), "活动连接数：0");
    EXPECT_EQ(w.child<QLabel>("StatusState")->width(), 120);
    EXPECT_EQ(w.child<QLabel>("StatusConnections")->width(), 180);
    EXPECT_EQ(w.child<QLabel>("StatusRest")->text(), "");
    EXPECT_GE(w.child<QLabel>("StatusRest")->minimumWidth(), 50);

    auto* pages = w.child<QTabWidget>("PageControl");
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        tabs << pages->tabText(i);
    EXPECT_EQ(tabs, (QStringList {"运行信息", "服务器设置", "自动备份", "关于Tarvix"}));

    // The form's initial texts, before an activation loads Setup.ini.
    const struct {
        const char* name;
        const char* text;
        bool readOnly;
    } edits[] = {
        {"EditServer", "127.0.0.1", false},
        {"EditDBName", "Tarvix_Express", true},
        {"EditDBUser", "sa", true},
        {"EditDBPsd", "", false},
        {"EditPort", "20800", false},
        {"EditCasher", "Tarvix精简版", false},
        {"EditPath", "", false},
    };
    for (const auto& e : edits) {
        EXPECT_EQ(w.edit(e.name)->text(), QString::fromUtf8(e.text)) << e.name;
        EXPECT_EQ(w.edit(e.name)->isReadOnly(), e.readOnly) << e.name;
    }
    EXPECT_EQ(w.edit("EditDBPsd")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.child<QPlainTextEdit>("MemoBackupTime")->toPlainText(), "01:00\n02:00");
    EXPECT_FALSE(w.child<QCheckBox>("CheckBoxBackup")->isChecked());
    EXPECT_EQ(w.child<QCheckBox>("CheckBoxBackup")->text(), "开启自动备份");

    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"btnTestDB", "测试数据库"},
        {"btnTestPort", "测试端口"},
        {"btnInstall", "安装为服务"},
        {"btnStartService", "启动服务"},
        {"btnStopService", "停止服务"},
        {"btnUninstall", "卸载服务"},
        {"ButtonBackup", "立即执行备份"},
        {"ButtonPath", "选择文件夹"},
        {"btnListen", "启动"},
        {"btnRefresh", "刷新配置"},
        {"btnSave", "保存设置"},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(w.child<QPushButton>(b.name)->text(), QString::fromUtf8(b.caption)) << b.name;

    // findChildren answers the labels in child order, so the comparison fixes their order along
    // with their texts.
    QStringList labels;
    for (auto* label : w.child("TabSettings")->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList {"服务器", "数据库", "用  户", "密  码", "端  口", "账  套"}));
    labels.clear();
    for (auto* label : w.child("TabBackup")->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList {"保存位置", "启动时间"}));

    // The tray icon is looked up as a child of the window, so it must be there even on a desktop
    // without a tray. The ampersands in the menu texts mark the keyboard shortcuts.
    auto* tray = w.window.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    QStringList menu;
    for (auto* action : tray->contextMenu()->actions())
        menu << action->text();
    EXPECT_EQ(menu, (QStringList {"&显示窗口", "&隐藏窗口", "&退出服务"}));
    EXPECT_EQ(tray->contextMenu()->defaultAction()->text(), "&显示窗口");
}

// Even without a file the activation replaces the initial texts by the defaults of ServerSettings:
// the casher becomes empty and the two backup times become one, while the port happens to be the
// same in both. Of the password only the length is compared.
TEST(ServerWindow, ActivationWithoutSetupIniShowsTheDefaults)
{
    Window w;
    w.activate();
    EXPECT_EQ(w.edit("EditCasher")->text(), "");
    EXPECT_EQ(w.edit("EditDBPsd")->text().size(), 1);
    EXPECT_EQ(w.edit("EditPort")->text(), "20800");
    EXPECT_EQ(w.child<QPlainTextEdit>("MemoBackupTime")->toPlainText(), "01:00");
}

TEST(ServerWindow, ActivationLoadsSetupIni)
{
    Window w;
    // TIME ends in a semicolon, yet the page must show two lines and no blank third one; START=1
    // has to arrive as a ticked box.
    w.writeSetupIni("[CONN]\r\nSERVER=db.local\r\nDBPSD=secret\r\nSERVERPORT=20900\r\nCASHER=演示账套\r\n"
                    "[BACKUP]\r\nSTART=1\r\nTIME=01:00;02:00;\r\nPATH=/srv/bak\r\n");
    w.activate();
    const std::pair<const char*, const char*> expected[] = {
        {"EditServer", "db.local"},
        {"EditDBPsd", "secret"},
        {"EditPort", "20900"},
        {"EditCasher", "演示账套"},
        {"EditPath", "/srv/bak"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(w.edit(name)->text(), QString::fromUtf8(text)) << name;
    EXPECT_TRUE(w.child<QCheckBox>("CheckBoxBackup")->isChecked());
    EXPECT_EQ(w.child<QPlainTextEdit>("MemoBackupTime")->toPlainText(), "01:00\n02:00");
}

// Coming back from another program loads Setup.ini again, so an unsaved 21000 gives way to the
// file's 20900. Once saved, the same reload brings 21000 back.
TEST(ServerWindow, SwitchingAwayAndBackRestoresTheSavedValue)
{
    Window w;
    w.writeSetupIni("[CONN]\r\nSERVERPORT=20900\r\n");
    w.activate();
    w.edit("EditPort")->setText("21000");
    w.switchAwayAndBack();
    EXPECT_EQ(w.edit("EditPort")->text(), "20900");

    // Saved, it stays.
    w.edit("EditPort")->setText("21000");
    w.click("btnSave");
    w.switchAwayAndBack();
    EXPECT_EQ(w.edit("EditPort")->text(), "21000");
}

// The counterpart to the reload on activation: focus returning from the window's own message must
// not load the file. If it did, "abc" would turn into the default port and the user would lose the
// text the message is about.
TEST(ServerWindow, ComingBackFromItsOwnMessageKeepsWhatWasTyped)
{
    Window w;
    w.activate();
    w.edit("EditPort")->setText("abc");
    w.click("btnTestPort");
    ASSERT_EQ(w.messages(), QStringList {"端口必须是 1 到 65535 之间的数字：abc"});
    auto* box = w.window.findChild<QMessageBox*>();
    // The box has to hold the focus for real, or the later activation would not be a return from
    // it.
    w.activate(*box);
    box->close();
    w.activate();
    EXPECT_EQ(w.edit("EditPort")->text(), "abc");
}

TEST(ServerWindow, SaveWritesBothPages)
{
    Window w;
    w.activate();
    w.edit("EditCasher")->setText("演示账套");
    w.edit("EditPort")->setText("20901");
    w.edit("EditPath")->setText("/srv/备份");
    w.child<QCheckBox>("CheckBoxBackup")->setChecked(true);
    // The newline at the end must not become an empty time: the file is expected to hold exactly
    // two entries, each closed by a semicolon.
    w.child<QPlainTextEdit>("MemoBackupTime")->setPlainText("01:00\n02:00\n");
    w.click("btnSave");
    EXPECT_EQ(w.messages(), QStringList {"设置已保存！"});
    w.closeMessages();
    const std::string ini = w.setupIni();
    for (const char* line : {"CASHER=演示账套", "SERVERPORT=20901", "PATH=/srv/备份", "START=1", "TIME=01:00;02:00;"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;

    // Port 0 lies just below the range. The refusal comes before anything is written, so the file
    // still has the port saved above.
    w.edit("EditPort")->setText("0");
    w.click("btnSave");
    EXPECT_EQ(w.messages(), QStringList {"端口必须是 1 到 65535 之间的数字：0"});
    EXPECT_NE(w.setupIni().find("SERVERPORT=20901"), std::string::npos);
}

// "保存设置" rewrites Setup.ini in the mode the administrator gave it.
TEST(ServerWindow, SaveKeepsTheModeOfSetupIni)
{
    using P = std::filesystem::perms;
    // Two modes, 0644 and 0640, because a file created anew could match one of them through the
    // umask alone; matching both takes a save that carries the mode over.
    for (const P mode : {P::owner_read | P::owner_write | P::group_read | P::others_read,
             P::owner_read | P::owner_write | P::group_read}) {
        Window w;
        w.writeSetupIni("[CONN]\r\nSERVERPORT=20900\r\n");
        // Set after the file is written and before the save, replace giving exactly these bits
        // whatever the umask made of the new file.
        std::filesystem::permissions(w.folder.path / "Setup.ini", mode, std::filesystem::perm_options::replace);
        w.activate();
        w.edit("EditPort")->setText("20901");
        w.click("btnSave");
        EXPECT_NE(w.setupIni().find("SERVERPORT=20901"), std::string::npos);
        EXPECT_EQ(std::filesystem::status(w.folder.path / "Setup.ini").permissions(), mode);
    }
}

// One full round by the same button: start, then stop. Each step checks the status texts, the
// caption of the button, the memo and which widgets are locked.
TEST(ServerWindow, StartAndStopTextsAndTheEnableRule)
{
    Window w;
    w.activate();
    const int port = freePort();
    w.edit("EditPort")->setText(QString::number(port));
    w.edit("EditCasher")->setText("演示账套");
    for (const char* name : kSettingsWidgets)
        EXPECT_TRUE(w.child(name)->isEnabled()) << name;

    w.click("btnListen");
    ASSERT_TRUE(w.window.isListening());
    EXPECT_EQ(w.core.port(), port);
    EXPECT_EQ(w.status(), "状态：已启动");
    EXPECT_EQ(w.connections(), "活动连接数：0");
    EXPECT_EQ(w.child<QPushButton>("btnListen")->text(), "停止");
    EXPECT_EQ(w.window.findChild<QSystemTrayIcon*>()->toolTip(), QString("演示账套 on %1").arg(port));
    QStringList memo = w.memo();
    // An ASSERT, since the lines below index into the list. The scratch folder is new, so the
    // first start also creates the database and reports it ahead of the start and the casher.
    ASSERT_EQ(memo.size(), 3);
    EXPECT_TRUE(memo[0].startsWith("新建数据库："));
    EXPECT_TRUE(memo[1].startsWith("启动：")) << memo[1].toStdString();
    EXPECT_EQ(memo[2], "账套：演示账套");
    for (const char* name : kSettingsWidgets)
        EXPECT_FALSE(w.child(name)->isEnabled()) << name;
    // Only the server's settings are locked.
    for (const char* name : {"EditPath", "ButtonPath", "btnListen", "btnSave", "btnRefresh"})
        EXPECT_TRUE(w.child(name)->isEnabled()) << name;

    w.click("btnListen");
    EXPECT_FALSE(w.window.isListening());
    EXPECT_EQ(w.status(), "状态：未启动");
    EXPECT_EQ(w.connections(), "活动连接数：0");
    EXPECT_EQ(w.child<QPushButton>("btnListen")->text(), "启动");
    memo = w.memo();
    // The memo is added to and not cleared: the stop is the fourth line, after the three of the
    // start.
    ASSERT_EQ(memo.size(), 4);
    EXPECT_TRUE(memo[3].startsWith("停止：")) << memo[3].toStdString();
    for (const char* name : kSettingsWidgets)
        EXPECT_TRUE(w.child(name)->isEnabled()) << name;
    // A start and stop without trouble report through the memo and the status bar alone.
    EXPECT_TRUE(w.messages().isEmpty());
}

TEST(ServerWindow, APortInUseLeavesItStoppedWithThePageEnabled)
{
    Window w;
    w.activate();
    // Holds the port until the end of the test, so the listen attempt has to fail.
    TakenPort taken;
    w.edit("EditPort")->setText(QString::number(taken.port));
    w.click("btnListen");
    EXPECT_FALSE(w.window.isListening());
    const QString failure = QString("启动失败：端口 %1 已经被占用！").arg(taken.port);
    // The same text must reach the user as a message and stay in the memo, and the window must be
    // back in its stopped state, with the settings open to correct the port.
    EXPECT_EQ(w.messages(), QStringList {failure});
    EXPECT_TRUE(w.memoHas(failure));
    EXPECT_EQ(w.status(), "状态：未启动");
    EXPECT_EQ(w.child<QPushButton>("btnListen")->text(), "启动");
    for (const char* name : kSettingsWidgets)
        EXPECT_TRUE(w.child(name)->isEnabled()) << name;
}

TEST(ServerWindow, ABadPortDoesNotStart)
{
    Window w;
    w.activate();
    // 70000 fits an int and is all digits, so it is the upper bound of 65535 that refuses it.
    w.edit("EditPort")->setText("70000");
    w.click("btnListen");
    EXPECT_FALSE(w.window.isListening());
    EXPECT_EQ(w.messages(), QStringList {"端口必须是 1 到 65535 之间的数字：70000"});
}

TEST(ServerWindow, ConnectionPanelFollowsClients)
{
    Window w;
    w.activate();
    ASSERT_TRUE(w.listenOnAFreePort());
    // Held by pointer so that the client can be dropped in the middle of the test, which ends its
    // connection.
    auto client = std::make_unique<remote::RemoteClient>("127.0.0.1", w.core.port());
    // The answer to this call proves the connection stands before the panel is checked. The label
    // may follow a little later, hence the waiting.
    client->call("GetServerDate", {}, remote::Kind::DateTime);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.connections() == "活动连接数：1"; }));
    client.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.connections() == "活动连接数：0"; }));
}

TEST(ServerWindow, TestPortTexts)
{
    Window w;
    w.activate();
    TakenPort taken;
    const struct {
        QString port;
        QString message;
    } rows[] = {
        {QString::number(taken.port), "端口已经被占用！"},
        {QString::number(freePort()), "端口允许使用！"},
        {"", "端口必须是 1 到 65535 之间的数字："},
    };
    for (const auto& row : rows) {
        w.edit("EditPort")->setText(row.port);
        w.click("btnTestPort");
        EXPECT_EQ(w.messages(), QStringList {row.message}) << row.port.toStdString();
        // messages() lists every visible box, so one left open would show up in the next row's
        // result.
        w.closeMessages();
    }
}

// The first click must fail because the folder holds no database yet, and it must not create one.
// After the database is created in that same folder, the same button succeeds.
TEST(ServerWindow, TestDatabaseTexts)
{
    Window w;
    w.activate();
    w.click("btnTestDB");
    EXPECT_EQ(w.messages(), QStringList {"连接失败！"});
    w.closeMessages();
    database::createDatabaseIfMissing(database::databaseSettings(w.folder.path));
    w.click("btnTestDB");
    EXPECT_EQ(w.messages(), QStringList {"连接成功！"});
}

TEST(ServerWindow, RefreshEmptiesTheNamedSqlCache)
{
    Window w;
    std::filesystem::create_directories(w.folder.path / "SQL");
    std::ofstream(w.folder.path / "SQL" / "Func.sql") << "SELECT 1\n";
    // Fills the cache with one entry from the file written above; the ASSERT after it makes sure
    // there is something for the refresh to drop.
    w.core.dm().namedSql().GetGlobalSQL("Func", "");
    ASSERT_EQ(w.core.dm().namedSql().size(), 1u);
    w.click("btnRefresh");
    EXPECT_EQ(w.core.dm().namedSql().size(), 0u);
    EXPECT_EQ(w.messages(), QStringList {"配置已刷新！"});
}

// echo prints the arguments it is given, and the window copies a command's output to the memo, so
// the line found there is what the program or systemctl would have been called with.
TEST(ServerWindow, ServiceButtonsRunTheirCommands)
{
    const struct {
        const char* button;
        QString line;
    } rows[] = {
        {"btnInstall", "/install"},
        {"btnUninstall", "/uninstall"},
        {"btnStartService", "start TarvixServiceExpress.service"},
        {"btnStopService", "stop TarvixServiceExpress.service"},
    };
    for (const auto& row : rows) {
        // A new window for each row, so a line in the memo can only come from the button just
        // clicked.
        Window w; // echo stands in for the program and for systemctl
        // The command's output reaches the memo only after the click has returned, so the line is
        // waited for.
        w.click(row.button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.memoHas(row.line); })) << row.button;
    }
}

TEST(ServerWindow, AFailingServiceCommandIsReported)
{
    {
        // false runs and exits with 1, so the report names the whole command line and the status.
        Window w(QStringLiteral("false"));
        w.click("btnStartService");
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return w.memoHas("false start TarvixServiceExpress.service 失败（状态 1）"); }));
    }
    {
        // A command that cannot be started has no exit status and gets a text of its own. The
        // reason after the colon depends on the system, so only the beginning is compared.
        Window w(QStringLiteral("tarvix-no-such-program"));
        w.click("btnStopService");
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !w.memo().isEmpty()
                && w.memo().back().startsWith("tarvix-no-such-program stop TarvixServiceExpress.service 无法运行：");
        }));
    }
}

// Closed through the window system where the desktop offers a tray, the window only hides and the
// server goes on listening, to be shown again from the tray.
TEST(ServerWindow, CloseHidesIntoTheTray)
{
    Window w;
    w.activate();
    ASSERT_TRUE(w.listenOnAFreePort());
    w.window.findChild<QSystemTrayIcon*>()->show(); // as where the desktop has a tray
    // Closes the native window, so the request arrives as one from the title bar would.
    w.window.windowHandle()->close();
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_TRUE(w.window.isListening());
    EXPECT_EQ(w.messages(), QStringList {});
}

// Without a tray nothing could show the hidden window again nor end the service: the close asks.
// "否" keeps the window and the server as they were; "是" ends the service as "&退出服务" does.
TEST(ServerWindow, CloseWithoutATrayAsksWhetherToEndTheService)
{
    Window w;
    w.activate();
    // With a tray on offer the close would merely hide the window and ask nothing, so the rest of
    // the test needs this to hold.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    ASSERT_TRUE(w.listenOnAFreePort());
    const QString question = "桌面没有系统托盘，窗口关闭后无法再打开。是否退出服务？";
    // "否" has to come first: it leaves the server listening for the second round, while "是" ends
    // it.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        w.window.windowHandle()->close();
        w.window.windowHandle()->close(); // a second close asks no second time
        ASSERT_EQ(w.messages(), QStringList {question});
        auto* box = w.window.findChild<QMessageBox*>("QuestionExit");
        w.activate(*box);
        tarvix::test::clickThroughWindow(box->button(answer));
        QApplication::processEvents();
        EXPECT_EQ(w.messages(), QStringList {});
        if (answer == QMessageBox::No) {
            // Being visible is not enough, as a minimized window counts as visible too.
            EXPECT_TRUE(w.window.isVisible());
            EXPECT_FALSE(w.window.isMinimized());
            EXPECT_TRUE(w.window.isListening());
        }
    }
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_FALSE(w.window.isListening());
    EXPECT_TRUE(w.memo().back().startsWith("停止："));
}

// The actions are triggered directly, as a headless run has no tray menu to click. Hiding and
// showing leave the server listening; the exit stops it and hides the window as well.
TEST(ServerWindow, TrayMenuShowsHidesAndExits)
{
    Window w;
    w.activate();
    ASSERT_TRUE(w.listenOnAFreePort());
    auto* hide = w.window.findChild<QAction*>("actHide");
    auto* show = w.window.findChild<QAction*>("actShow");
    auto* exit = w.window.findChild<QAction*>("actExit");
    hide->trigger();
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_TRUE(w.window.isListening());
    show->trigger();
    EXPECT_TRUE(w.window.isVisible());
    exit->trigger();
    EXPECT_FALSE(w.window.isListening());
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_TRUE(w.memo().back().startsWith("停止："));
}

TEST(ServerWindow, QuittingOtherwiseStopsAndSaves)
{
    Window w;
    w.activate();
    const int port = freePort();
    w.edit("EditPort")->setText(QString::number(port));
    w.click("btnListen");
    ASSERT_TRUE(w.window.isListening());
    // Called directly in place of a real quit, which would end the test program. The server must
    // stop, and the port typed on the page must be in Setup.ini although btnSave was never
    // clicked.
    w.window.releaseOnQuit();
    EXPECT_FALSE(w.window.isListening());
    EXPECT_NE(w.setupIni().find("SERVERPORT=" + std::to_string(port)), std::string::npos);
}

TEST(ServerWindow, BackupNowCallsTheHook)
{
    Window w;
    w.activate();
    // Until a hook is set there is nothing to run a backup with, so the button stays disabled.
    EXPECT_FALSE(w.child("ButtonBackup")->isEnabled());

    std::vector<std::filesystem::path> asked;
    bool succeed = true;
    // Records each folder it is asked for and answers as succeed says, so one hook serves both the
    // good and the failing backup.
    w.window.setBackupHook([&](const std::filesystem::path& folder, std::string& error) {
        asked.push_back(folder);
        if (!succeed)
            error = "磁盘已满";
        return succeed;
    });
    EXPECT_TRUE(w.child("ButtonBackup")->isEnabled());

    w.click("ButtonBackup");
    // With no folder on the page the window has to stop before the hook, so nothing was asked for.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(w.messages(), QStringList {"请先选择保存位置！"});
    w.closeMessages();

    // The folder the page shows counts, saved or not.
    w.edit("EditPath")->setText("/srv/备份");
    w.click("ButtonBackup");
    EXPECT_EQ(asked, std::vector<std::filesystem::path> {"/srv/备份"});
    EXPECT_EQ(w.messages(), QStringList {"备份成功！"});
    w.closeMessages();

    succeed = false;
    w.click("ButtonBackup");
    // The message gives only the general text; the hook's own reason goes to the memo.
    EXPECT_EQ(w.messages(), QStringList {"连接失败！"});
    EXPECT_TRUE(w.memoHas("备份失败：磁盘已满"));
}

TEST(ServerWindow, ChooseFolderFillsThePathAndSurvivesComingBack)
{
    Window w;
    w.activate();
    w.click("ButtonPath");
    auto* dialog = w.window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "选择文件夹");
    EXPECT_FALSE(dialog->isModal() && dialog->windowModality() == Qt::ApplicationModal);
    const auto chosen = w.folder.path / "备份";
    // The folder must exist before the dialog can go into it.
    std::filesystem::create_directories(chosen);
    w.activate(*dialog);
    dialog->setDirectory(QString::fromStdString(chosen.string())); // gone into it, as a user would
    // QFileDialog makes accept protected while QDialog has it public; the call is virtual, so it
    // still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept(); // as its OK button does
    // Back from the window's own dialog, the page must not be loaded again, or the path just
    // chosen would be lost.
    w.activate();
    EXPECT_EQ(w.edit("EditPath")->text(), QString::fromStdString(chosen.string()));
}

// The backup tab drives the real backup: at once by its button, and at the listed minute as
// the page stands, saved or not.
TEST(ServerWindow, BackupTabDrivesRealBackups)
{
    Window w;
    // A backup needs a database to copy, and the server is never started here, so it is created by
    // hand with the settings the pool uses.
    database::createDatabaseIfMissing(w.core.dm().pool().settings());
    w.window.setBackupHook(
        [&](const std::filesystem::path& folder, std::string& error) { return w.core.backupNow(folder, error); });
    w.activate();
    const std::filesystem::path folder = w.folder.path / "备份";
    std::filesystem::create_directories(folder);
    w.edit("EditPath")->setText(QString::fromStdString(folder.string()));
    w.click("ButtonBackup");
    EXPECT_EQ(w.messages(), QStringList {"备份成功！"});
    w.closeMessages();
    // Lists the folder afresh at each call, so the counts before and after a backup can be
    // compared.
    auto backups = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            found.push_back(e.path());
        return found;
    };
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(backups()[0].extension(), ".bak");

    // With the first backup out of the way, a count of one at the end can only be the scheduled
    // one.
    std::filesystem::remove(backups()[0]);
    w.child<QCheckBox>("CheckBoxBackup")->setChecked(true);
    w.child<QPlainTextEdit>("MemoBackupTime")->setPlainText("03:00\n04:30");
    auto& tasks = w.core.minuteTasks();
    // The clock is fed by hand, so the test does not wait: it starts at 04:29:30 and the tick at
    // 04:30:00.100 enters the listed 04:30. The earlier 03:00 has passed and must not add a second
    // file.
    tasks.start(text::encodeDateTime({2026, 5, 1, 4, 29, 30, 0}));
    tasks.tick(text::encodeDateTime({2026, 5, 1, 4, 30, 0, 100}));
    // Read straight after the tick, so the backup has to be complete by the time tick returns.
    EXPECT_EQ(backups().size(), 1u);
}
