/*
 * Runs the launcher's window and its two steps, updating the client and then starting it.
 * LoadSetupAndUpdate has to come first: it fills config_, from which DoWebUpdate takes the update
 * address and StartMainApp the program and its parameters. While the update runs, the updater
 * calls back into the window, which shows itself and moves its bar. Between the steps the caller
 * reads the flag DoWebUpdate sets to learn whether the launcher itself was replaced.
 */
#include "launcher/fmwebupdate.h"

#include "launcher/update/connectioncheck.h"
#include "launcher/update/progressrule.h"
#include "launcher/update/startcommand.h"
#include "launcher/update/updatelog.h"
#include "launcher/update/updater.h"
#include "platform/sysinfo/largepages.h"
#include "platform/sysinfo/runlock.h"
#include "platform/text/encoding.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <iostream>

// The resources live in a static library: nothing would pull them in otherwise.
static void initLauncherResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, hence a global function.
    Q_INIT_RESOURCE(launcher);
}

namespace tarvix::launcher {

TFmWebUpdate::TFmWebUpdate(LauncherOptions options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    // Has to precede background_.load, whose ":/" path is looked up in these resources.
    initLauncherResources();
    setObjectName(QStringLiteral("FmWebUpdate"));
    setWindowTitle(QStringLiteral("系统升级程序"));
    setFixedSize(676, 338);
    background_.load(QStringLiteral(":/launcher/background.png"));

    QPalette light = palette();
    light.setColor(QPalette::WindowText, QColor(0xF4, 0xF8, 0xFC));

    LabelProcess = new QLabel(QStringLiteral("正在升级客户端 ..."), this);
    LabelProcess->setObjectName(QStringLiteral("LabelProcess"));
    QFont big = LabelProcess->font();
    big.setPointSize(24);
    big.setBold(true);
    LabelProcess->setFont(big);
    LabelProcess->setPalette(light);
    LabelProcess->setGeometry(65, 96, 545, 48);

    LabelFileName = new QLabel(QStringLiteral("文件名"), this);
    LabelFileName->setObjectName(QStringLiteral("LabelFileName"));
    QFont medium = LabelFileName->font();
    medium.setPointSize(16);
    LabelFileName->setFont(medium);
    LabelFileName->setPalette(light);
    LabelFileName->setGeometry(65, 170, 545, 32);

    W7ProgressBar1 = new QProgressBar(this);
    W7ProgressBar1->setObjectName(QStringLiteral("W7ProgressBar1"));
    W7ProgressBar1->setRange(0, 100);
    W7ProgressBar1->setValue(0);
    W7ProgressBar1->setTextVisible(false);
    W7ProgressBar1->setGeometry(65, 226, 545, 22);
}

bool TFmWebUpdate::LoadSetupAndUpdate()
{
    try {
        config_ = TLauncherConfig::Load(options_.folder);
    } catch (const text::TextFileError& e) {
        showMessage(e.what());
        return false;
    }
    if (!config_.Exists) {
        showMessage("未找到配置文件 setup.ini");
        return false;
    }
    // The outcome of the update does not reach the caller: with no connection, for example, the
    // result is still true and the installed client can be started.
    DoWebUpdate();
    return true;
}

void TFmWebUpdate::DoWebUpdate()
{
    TUpdateLog log(options_.folder);
    UpdaterOptions updaterOptions{options_.folder, options_.programFile, !options_.restarted,
                                  options_.transferTimeoutMs};
    TUpdater updater(updaterOptions, log);
    // A swap cut short is undone whether or not an update is configured now.
    if (!updater.Recover() || config_.URL.empty())
        return;
    const QUrl address = TUpdater::ControlUrl(config_.URL);
    if (!TConnectionCheck().Passes(address.toString())) {
        log.Add("没有到 " + config_.URL + " 的网络连接，本次不升级");
        return;
    }
    // Set before Run so that the first file is reported too. The callback holds this, which
    // outlives the local updater.
    updater.SetProgress([this](const std::string& file, std::int64_t position, std::int64_t size) {
        WebUpdateTarvixFileProgress(file, position, size);
    });
    launcherReplaced_ = updater.Run(address) == UpdateOutcome::LauncherReplaced;
    hide();
}

bool TFmWebUpdate::StartMainApp()
{
    // An empty command returns before the run lock is lent, so the lock is not given away when
    // nothing will start.
    const TStartCommand command(options_.folder, config_.AppName, config_.Param, options_.searchPath);
    if (command.Empty())
        return true;
    // The client holds the run lock from the moment the launcher lets go of it.
    QProcessEnvironment environment = options_.clientEnvironment;
    // The value already in the client's environment is handed to withLargePages, and its result
    // takes that value's place. The changes go into a copy, leaving options_ as it was.
    const QString tunables = QString::fromLatin1(tarvix::sysinfo::kTunablesVariable);
    environment.insert(tunables,
        QString::fromStdString(tarvix::sysinfo::withLargePages(environment.value(tunables).toStdString())));
    if (const std::string lent = tarvix::sysinfo::lendRunLockToNextProgram(); !lent.empty())
        environment.insert(QString::fromLatin1(tarvix::sysinfo::kRunLockLentVariable), QString::fromStdString(lent));
    std::string error;
    if (command.Start(environment, error))
        return true;
    showMessage(error);
    return false;
}

// Ignored steps return before show(), which keeps the window hidden for them. A step without a
// position changes the file name and leaves the bar where it was.
void TFmWebUpdate::WebUpdateTarvixFileProgress(const std::string& fileName, std::int64_t position, std::int64_t size)
{
    const TProgressRule::Step step = TProgressRule::Apply(fileName, position, size);
    if (step.ignored)
        return;
    if (!isVisible())
        show();
    LabelFileName->setText(QString::fromStdString(step.fileName));
    if (step.position)
        W7ProgressBar1->setValue(*step.position);
    // main does not enter an event loop of its own, so pending repaints are handled here, during
    // the update. User input is handled too: if the window is closed, the next step that is not
    // ignored shows it again.
    QCoreApplication::processEvents();
}

void TFmWebUpdate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), background_);
}

void TFmWebUpdate::showEvent(QShowEvent* event)
{
    // Centres on the screen area left free by panels: with 1920 x 1080 available from 0,0 the
    // centres are 959,539 and 337,168, which puts the window at 622,371.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

void TFmWebUpdate::showMessage(const std::string& text) const
{
    if (options_.showMessage)
        return options_.showMessage(text);
    std::cerr << text << '\n';
    const QString platform = QGuiApplication::platformName();
    // The box waits until someone closes it, which nobody could do on these two platforms; the
    // text on standard error has to do there.
    if (platform != u"offscreen" && platform != u"minimal")
        QMessageBox::warning(nullptr, QStringLiteral("错误提示"), QString::fromStdString(text));
}

} // namespace tarvix::launcher
