/*
 * Builds and runs the server's main window: an information page, the settings, the backup
 * schedule, an about page and a tray icon. Texts travel from the editors through pageTexts to
 * settingsPage_, which saves them or turns them into the settings controller_ starts with, and
 * come back through showPageTexts. The controller is given the window at construction, and the
 * small setters near the end change what the window shows of the server's state. Edits on the
 * backup page go straight to the core, without a save. The flag exiting_ decides whether a close
 * ends the window or merely hides it, so a real exit has to set it before closing.
 */
#include "server/app/fmdbserver.h"

#include "platform/desktop/programicon.h"
#include "server/app/connectionsettings.h"
#include "server/app/portcheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

namespace tarvix::server {

namespace {

const char* const kCaption = "Tarvix_应用服务器精简版";

// Texts outside the widgets are UTF-8 in std::string; this and ss are the two crossings, so
// Chinese captions and paths survive the round trip.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string ss(const QString& text)
{
    return text.toStdString();
}

// The button comes back without a parent; the layout that takes it in hands it to its widget,
// which then owns it. The object name is what findChild goes by.
QPushButton* button(const char* caption, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(caption));
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

QLineEdit* edit(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromUtf8(name));
    return e;
}

} // namespace

TFmDBServer::TFmDBServer(ServerCore& core, ServerWindowOptions options, QWidget* parent)
    : QMainWindow(parent)
    , core_(core)
    , options_(std::move(options))
    , settingsPage_(options_.programFolder / kSetupIniName)
    , controller_(core, options_.programFolder, *this)
{
    setObjectName(QStringLiteral("FmDBServer"));
    setWindowTitle(QString::fromUtf8(kCaption));
    // Has to come before buildTray, which takes the tray's picture from windowIcon().
    setWindowIcon(desktop::ProgramIcon());

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* logo = new QLabel(QStringLiteral("Tarvix  应用服务器精简版"));
    logo->setObjectName(QStringLiteral("PanelLogo"));
    logo->setFixedHeight(56);
    logo->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 20px; font-weight: bold; padding-left: 18px;"
                                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                       " stop:0 #1f5fa8, stop:1 #7fb2e5); }"));
    layout->addWidget(logo);

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("PageControl"));
    memoInfo_ = new QPlainTextEdit;
    memoInfo_->setObjectName(QStringLiteral("MemoInfo"));
    memoInfo_->setReadOnly(true);
    pages_->addTab(memoInfo_, QStringLiteral("运行信息"));
    // The settings and backup builders create the editors that showPageTexts and pageTexts use, so
    // both must have run before the page is filled below.
    pages_->addTab(buildSettingsTab(), QStringLiteral("服务器设置"));
    pages_->addTab(buildBackupTab(), QStringLiteral("自动备份"));
    pages_->addTab(buildAboutTab(), QStringLiteral("关于Tarvix"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 0);
    body->addWidget(pages_);
    layout->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 8, 8, 8);
    btnListen_ = button("启动", "btnListen");
    auto* btnRefresh = button("刷新配置", "btnRefresh");
    auto* btnSave = button("保存设置", "btnSave");
    bottom->addStretch(1);
    for (auto* b : {btnListen_, btnRefresh, btnSave})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    setCentralWidget(central);

    statusState_ = new QLabel(QStringLiteral("状态：未启动"));
    statusState_->setObjectName(QStringLiteral("StatusState"));
    statusState_->setFixedWidth(120);
    statusConnections_ = new QLabel(QStringLiteral("活动连接数：0"));
    statusConnections_->setObjectName(QStringLiteral("StatusConnections"));
    statusConnections_->setFixedWidth(180);
    auto* statusRest = new QLabel;
    statusRest->setObjectName(QStringLiteral("StatusRest"));
    statusRest->setMinimumWidth(50);
    statusBar()->addWidget(statusState_);
    statusBar()->addWidget(statusConnections_);
    statusBar()->addWidget(statusRest, 1);

    buildTray();

    connect(btnListen_, &QPushButton::clicked, this, &TFmDBServer::listenClicked);
    // Neither changes what the window shows: each says it was done.
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        core_.clearCaches();
        showMessage("配置已刷新！");
    });
    // The success message depends on the result, because SaveSettings has already shown the reason
    // when it fails.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (SaveSettings())
            showMessage("设置已保存！");
    });
    // When focus leaves the program, the signal carries a null window, which ownsWindow answers
    // with false. The next activation then reloads the page. Focus moving to a message box or
    // dialog that belongs to this window leaves the flag alone, so typed text is not replaced on
    // the way back.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (!ownsWindow(window))
            reloadOnActivation_ = true;
    });

    // Filling the editors fires the change signals connected in buildBackupTab, and through them
    // the core receives the starting backup schedule.
    showPageTexts(InitialPageTexts());
    resize(826, 542);
    // Relies on the resize just before. At 826 by 542, rect().center() is (412, 270); on a free
    // area of 1920 by 1040 at the origin, whose center is (959, 519), the window moves to (547,
    // 249).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFmDBServer::~TFmDBServer()
{
    // Stopped here, while the members and child widgets still exist, so whatever the stop changes
    // in the window still finds its labels and buttons.
    controller_.stopListening();
}

QWidget* TFmDBServer::buildSettingsTab()
{
    // Kept as a member because setSettingsEnabled switches the page as a whole. It has no parent
    // until addTab takes it over.
    settingsTab_ = new QWidget;
    settingsTab_->setObjectName(QStringLiteral("TabSettings"));
    auto* grid = new QGridLayout(settingsTab_);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    editServer_ = edit("EditServer");
    auto* editDBName = edit("EditDBName");
    // Database name and user are constants shown for information. No member keeps these two
    // editors, and pageTexts does not read them back.
    editDBName->setText(QString::fromUtf8(kDatabaseName));
    editDBName->setReadOnly(true);
    auto* editDBUser = edit("EditDBUser");
    editDBUser->setText(QString::fromUtf8(kDatabaseUser));
    editDBUser->setReadOnly(true);
    editPassword_ = edit("EditDBPsd");
    editPassword_->setEchoMode(QLineEdit::Password);
    editPort_ = edit("EditPort");
    editCasher_ = edit("EditCasher");

    const std::pair<const char*, QLineEdit*> rows[] = {
        {"服务器", editServer_},
        {"数据库", editDBName},
        {"用  户", editDBUser},
        {"密  码", editPassword_},
        {"端  口", editPort_},
        {"账  套", editCasher_},
    };
    QPushButton* buttons[] = {
        button("测试数据库", "btnTestDB"),
        button("测试端口", "btnTestPort"),
        button("安装为服务", "btnInstall"),
        button("启动服务", "btnStartService"),
        button("停止服务", "btnStopService"),
        button("卸载服务", "btnUninstall"),
    };
    // Pairs editor and button by index, so rows, buttons and the bound of 6 must change together.
    // The connections below also address the buttons by position: a button inserted in the middle
    // shifts the ones after it.
    for (int row = 0; row < 6; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[row].first)), row, 0);
        grid->addWidget(rows[row].second, row, 1);
        grid->addWidget(buttons[row], row, 3);
    }
    // Column 2 stays empty as a gap between the editors and the buttons in column 3.
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(1, 1);
    // Row 6 is the empty one after rows 0 to 5; giving it the stretch keeps the fields together at
    // the top when the window grows.
    grid->setRowStretch(6, 1);

    connect(buttons[0], &QPushButton::clicked, this, &TFmDBServer::testDatabaseClicked);
    connect(buttons[1], &QPushButton::clicked, this, &TFmDBServer::testPortClicked);
    // Program and unit name are copied into the click handlers, since these locals are gone by the
    // time a button is pressed.
    const QString program = QString::fromStdString(options_.programFile.string());
    const QString unit = QString::fromStdString(options_.service.unitFileName());
    connect(buttons[2], &QPushButton::clicked, this, [this, program] { runHidden(program, {"/install"}); });
    connect(buttons[3], &QPushButton::clicked, this, [this, unit] { runHidden(options_.systemctl, {"start", unit}); });
    connect(buttons[4], &QPushButton::clicked, this, [this, unit] { runHidden(options_.systemctl, {"stop", unit}); });
    connect(buttons[5], &QPushButton::clicked, this, [this, program] { runHidden(program, {"/uninstall"}); });
    return settingsTab_;
}

QWidget* TFmDBServer::buildBackupTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabBackup"));
    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    editPath_ = edit("EditPath");
    auto* buttonPath = button("选择文件夹", "ButtonPath");
    checkBackup_ = new QCheckBox(QStringLiteral("开启自动备份"));
    checkBackup_->setObjectName(QStringLiteral("CheckBoxBackup"));
    memoBackupTime_ = new QPlainTextEdit;
    memoBackupTime_->setObjectName(QStringLiteral("MemoBackupTime"));
    memoBackupTime_->setMaximumWidth(160);
    buttonBackup_ = button("立即执行备份", "ButtonBackup");
    // Stays off until setBackupHook supplies a function, because backupClicked calls the hook
    // without testing it.
    buttonBackup_->setEnabled(false);

    grid->addWidget(new QLabel(QStringLiteral("保存位置")), 0, 0);
    grid->addWidget(editPath_, 0, 1, 1, 2);
    grid->addWidget(buttonPath, 0, 3);
    grid->addWidget(checkBackup_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("启动时间")), 2, 0, Qt::AlignTop);
    grid->addWidget(memoBackupTime_, 2, 1);
    grid->addWidget(buttonBackup_, 2, 3, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    connect(buttonPath, &QPushButton::clicked, this, &TFmDBServer::choosePathClicked);
    connect(buttonBackup_, &QPushButton::clicked, this, &TFmDBServer::backupClicked);
    // The minute's backup follows the page as it stands, as the timer read it.
    connect(editPath_, &QLineEdit::textChanged, this, &TFmDBServer::applyBackupSchedule);
    connect(checkBackup_, &QCheckBox::toggled, this, &TFmDBServer::applyBackupSchedule);
    connect(memoBackupTime_, &QPlainTextEdit::textChanged, this, &TFmDBServer::applyBackupSchedule);
    return tab;
}

QWidget* TFmDBServer::buildAboutTab()
{
    auto* about = new QTextBrowser;
    about->setObjectName(QStringLiteral("TabAbout"));
    about->setOpenExternalLinks(false);
    about->setHtml(QStringLiteral("<h2>Tarvix 应用服务器精简版</h2>"
                                  "<p>版本 %1</p>"
                                  "<p>Tarvix 是一套客户/服务器结构的企业管理平台：客户与供应商、联系人、跟进记录、"
                                  "记录共享、审批流程、统计报表与系统管理。</p>"
                                  "<p>本程序是它的应用服务器：在所设端口上以 HTTP 接受客户端的远程调用，"
                                  "按设置定时备份数据库。</p>")
                       .arg(QStringLiteral(TARVIX_VERSION)));
    return about;
}

void TFmDBServer::buildTray()
{
    actShow_ = new QAction(QStringLiteral("&显示窗口"), this);
    actShow_->setObjectName(QStringLiteral("actShow"));
    actHide_ = new QAction(QStringLiteral("&隐藏窗口"), this);
    actHide_->setObjectName(QStringLiteral("actHide"));
    actExit_ = new QAction(QStringLiteral("&退出服务"), this);
    actExit_->setObjectName(QStringLiteral("actExit"));
    connect(actShow_, &QAction::triggered, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    connect(actHide_, &QAction::triggered, this, &QWidget::hide);
    connect(actExit_, &QAction::triggered, this, &TFmDBServer::exitService);

    auto* menu = new QMenu(this);
    menu->addAction(actShow_);
    menu->addAction(actHide_);
    menu->addAction(actExit_);
    menu->setDefaultAction(actShow_);

    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName(QStringLiteral("TrayIcon"));
    tray_->setContextMenu(menu);
    tray_->setToolTip(QString::fromUtf8(kCaption));
    // A single or a double click brings the window up through the same action as the menu entry.
    // Other reasons, such as the right click that opens the menu, are passed over.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            actShow_->trigger();
    });
    // closeEvent later asks whether the icon is visible to choose between hiding the window and
    // asking about the exit, so the icon must stay hidden on a desktop without a tray.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        tray_->show();
}

void TFmDBServer::setBackupHook(BackupHook hook)
{
    backupHook_ = std::move(hook);
    // An empty hook turns the button off again, which keeps the rule that an enabled button has
    // something to call.
    buttonBackup_->setEnabled(static_cast<bool>(backupHook_));
}

// Hands out the texts as typed, neither trimmed nor checked. A port that is no number is therefore
// dealt with by whoever receives the page, not here.
SettingsPageTexts TFmDBServer::pageTexts() const
{
    SettingsPageTexts page;
    page.server = ss(editServer_->text());
    page.password = ss(editPassword_->text());
    page.port = ss(editPort_->text());
    page.casher = ss(editCasher_->text());
    page.backupPath = ss(editPath_->text());
    page.backupStart = checkBackup_->isChecked();
    page.backupTimes = ss(memoBackupTime_->toPlainText());
    return page;
}

// Setting a backup field to a new value runs applyBackupSchedule at once, so the core may be given
// a schedule between two of these lines; the last field to change hands over the final
// combination.
void TFmDBServer::showPageTexts(const SettingsPageTexts& page)
{
    editServer_->setText(qs(page.server));
    editPassword_->setText(qs(page.password));
    editPort_->setText(qs(page.port));
    editCasher_->setText(qs(page.casher));
    editPath_->setText(qs(page.backupPath));
    checkBackup_->setChecked(page.backupStart);
    memoBackupTime_->setPlainText(qs(page.backupTimes));
}

// Runs on a change of any of the three backup fields and sends them together, so the core gets a
// complete schedule rather than a difference. The folder is trimmed: " /srv/backup " becomes
// "/srv/backup".
void TFmDBServer::applyBackupSchedule()
{
    core_.setBackupSettings({checkBackup_->isChecked(), BackupTimesOf(ss(memoBackupTime_->toPlainText())),
        std::filesystem::path(ss(editPath_->text().trimmed()))});
}

void TFmDBServer::LoadSettings()
{
    // The loaded texts replace whatever the page held, unsaved typing included, which is why
    // changeEvent calls this only after the user has been in another program.
    showPageTexts(settingsPage_.LoadSettings());
}

bool TFmDBServer::SaveSettings()
{
    try {
        settingsPage_.SaveSettings(pageTexts());
        return true;
    } catch (const std::exception& e) {
        // The failure is shown here and also answered as false, so callers need not report it
        // again, just hold back their own success message.
        showMessage(e.what());
        return false;
    }
}

void TFmDBServer::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Qt sends this event for losing the activation as well as for gaining it, hence the test for
    // isActiveWindow. Clearing the flag before loading makes one absence cause one reload.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && reloadOnActivation_) {
        reloadOnActivation_ = false;
        LoadSettings();
    }
}

// Climbs the chain of transient parents, so a dialog opened from a dialog of this window still
// counts as its own. A null window skips the loop and is answered with false.
bool TFmDBServer::ownsWindow(const QWindow* window) const
{
    const QWindow* mine = windowHandle();
    for (; window; window = window->transientParent()) {
        if (window == mine)
            return true;
    }
    return false;
}

void TFmDBServer::closeEvent(QCloseEvent* event)
{
    // Set by exitService and releaseOnQuit; without this way out, the close in exitService would
    // be turned into hiding or a question.
    if (exiting_) {
        event->accept();
        return;
    }
    // Refused up front, since each path below keeps the window alive; the exit, if chosen, comes
    // later through exitService and a second close.
    event->ignore();
    if (tray_->isVisible()) {
        hide();
        return;
    }
    // Without a tray, a hidden window could neither be shown again nor the service ended but by a
    // signal: the close asks whether to end the service instead.
    if (auto* asked = findChild<QMessageBox*>(QStringLiteral("QuestionExit"))) {
        asked->raise();
        asked->activateWindow();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QString::fromUtf8(kCaption),
        QStringLiteral("桌面没有系统托盘，窗口关闭后无法再打开。是否退出服务？"), QMessageBox::Yes | QMessageBox::No,
        this);
    box->setObjectName(QStringLiteral("QuestionExit"));
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    connect(box, &QMessageBox::finished, this, [this, box] {
        box->setObjectName(QString()); // on its way out: a close from now on asks anew
        // Leaving the box in another way than by Yes, such as with Escape, keeps the server
        // running.
        if (box->clickedButton() == box->button(QMessageBox::Yes))
            exitService();
    });
    box->show();
}

void TFmDBServer::exitService()
{
    // Comes first, because close() runs closeEvent before it returns and would be refused there
    // without the flag. A releaseOnQuit that follows sees the flag too and does nothing more.
    exiting_ = true;
    controller_.stopListening();
    close();
    QCoreApplication::quit();
}

// Covers a quit that did not pass through exitService: it stops the server and saves the page. The
// flag makes a second call harmless and lets a close during the shutdown go through.
void TFmDBServer::releaseOnQuit()
{
    if (exiting_)
        return;
    exiting_ = true;
    controller_.stopListening();
    SaveSettings();
}

// One button for both directions: it stops a listening server and starts a stopped one.
void TFmDBServer::listenClicked()
{
    if (controller_.isListening()) {
        controller_.stopListening();
        return;
    }
    try {
        // Starts from the page as it stands, so a changed port takes effect even before it is
        // saved. Texts that make no valid settings raise std::invalid_argument, which is shown as
        // a message.
        controller_.startListening(settingsPage_.SettingsOf(pageTexts()));
    } catch (const std::invalid_argument& e) {
        showMessage(e.what());
    }
}

void TFmDBServer::testDatabaseClicked()
{
    // The page has no field for the database type the test goes by, so the settings are read from
    // the file first and the page's own entries laid over them. Nothing is written back.
    ServerSettings settings = ServerSettings::load(settingsPage_.file());
    settings.server = ss(editServer_->text());
    settings.dbPassword = ss(editPassword_->text());
    showMessage(TestDatabaseConnection(settings, options_.programFolder) ? "连接成功！" : "连接失败！");
}

void TFmDBServer::testPortClicked()
{
    // Tests the port in the editor, saved or not. Text that gives no port is quoted back to the
    // user, and the port is looked up only after it parsed.
    const auto port = ParsePort(ss(editPort_->text()));
    if (!port)
        showMessage("端口必须是 1 到 65535 之间的数字：" + ss(editPort_->text()));
    else
        showMessage(IsPortInUse(*port) ? "端口已经被占用！" : "端口允许使用！");
}

void TFmDBServer::choosePathClicked()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("选择文件夹"), editPath_->text());
    dialog->setObjectName(QStringLiteral("DialogPath"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    // Our own dialog, so coming back from it is no new activation that reloads the page.
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // open() returns at once and the choice arrives here later; a cancelled dialog leaves the path
    // as it was. Setting the text also fires textChanged, so the backup schedule follows the new
    // folder without a further call.
    connect(dialog, &QFileDialog::fileSelected, this,
        [this](const QString& folder) { editPath_->setText(QDir::toNativeSeparators(folder)); });
    dialog->open();
}

void TFmDBServer::backupClicked()
{
    const QString folder = editPath_->text().trimmed();
    if (folder.isEmpty()) {
        showMessage("请先选择保存位置！");
        return;
    }
    std::string error;
    // Runs within the click, so the window waits until the hook returns. On failure the details it
    // left in error go to the information page, and the message box shows a fixed text; an empty
    // error adds no line.
    if (backupHook_(std::filesystem::path(ss(folder)), error)) {
        showMessage("备份成功！");
    } else {
        if (!error.empty())
            appendInfo("备份失败：" + error);
        showMessage("连接失败！");
    }
}

// Starts a program without waiting for it and writes its outcome to the information page later.
// Each call has its own QProcess, so several can run side by side. The joined command serves the
// messages alone: the arguments go to the process as a list, so a space inside one does not split
// it.
void TFmDBServer::runHidden(const QString& program, const QStringList& arguments)
{
    const QString command = (QStringList {program} + arguments).join(QLatin1Char(' '));
    auto* process = new QProcess(this);
    // Joins error output to normal output, so the single readAll in the finished handler picks up
    // both.
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this, [this, process, command](int code, QProcess::ExitStatus status) {
        // Empty pieces are dropped: "a\n\nb\n" adds the two lines a and b.
        for (const QString& line : QString::fromUtf8(process->readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            memoInfo_->appendPlainText(line);
        // The exit code means nothing after a crash, so the exit status has to be tested along
        // with it.
        if (status != QProcess::NormalExit || code != 0)
            memoInfo_->appendPlainText(QStringLiteral("%1 失败（状态 %2）").arg(command).arg(code));
        process->deleteLater();
    });
    // A program that cannot be started never emits finished, so this handler must report it and
    // free the process itself. Other errors are left alone: after a crash finished still comes,
    // and its handler does both.
    connect(process, &QProcess::errorOccurred, this, [this, process, command](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        memoInfo_->appendPlainText(QStringLiteral("%1 无法运行：%2").arg(command, process->errorString()));
        process->deleteLater();
    });
    // Started after both handlers are connected, so even an immediate failure is reported.
    process->start(program, arguments);
}

void TFmDBServer::setListenCaption(const std::string& caption)
{
    btnListen_->setText(qs(caption));
}

void TFmDBServer::setStatus(const std::string& status)
{
    statusState_->setText(qs(status));
}

void TFmDBServer::setConnections(const std::string& connections)
{
    statusConnections_->setText(qs(connections));
}

// Switches the whole settings page, its test and service buttons included. The start and stop
// button sits below the tabs and stays usable.
void TFmDBServer::setSettingsEnabled(bool enabled)
{
    settingsTab_->setEnabled(enabled);
}

void TFmDBServer::setTrayHint(const std::string& hint)
{
    tray_->setToolTip(qs(hint));
}

// May be called from another thread: the line is then queued to the window's thread, while a call
// on that thread appends it at once. The text is converted and copied first, so the caller's
// string need not outlive the call.
void TFmDBServer::appendInfo(const std::string& line)
{
    QMetaObject::invokeMethod(
        this, [this, text = qs(line)] { memoInfo_->appendPlainText(text); }, Qt::AutoConnection);
}

void TFmDBServer::showMessage(const std::string& text)
{
    // Never modal: a message waiting for its OK must not hold up anything else.
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromUtf8(kCaption), qs(text), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("Message"));
    // Frees the box once it is closed. Since nothing waits for it, several messages can be open at
    // the same time.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// Queued even when called on the window's own thread, so the caller finishes its work before the
// count is read. A notice still waiting when the window is destroyed is dropped with it.
void TFmDBServer::connectionsChanged()
{
    // Asked afresh on this thread, so a late notice never shows a count from before a stop.
    QMetaObject::invokeMethod(
        this, [this] { controller_.showConnections(); }, Qt::QueuedConnection);
}

} // namespace tarvix::server
