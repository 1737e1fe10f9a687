#pragma once

#include "launcher/update/launcherconfig.h"
#include "launcher/update/updatetransfer.h"

#include <QPixmap>
#include <QProcessEnvironment>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;

namespace tarvix::launcher {

struct LauncherOptions {
    std::filesystem::path folder;      // the launcher's folder: setup.ini, WUPDATE.LOG, .wupdate
    std::filesystem::path programFile; // the running program, which a [Launcher] entry replaces
    bool restarted = false;            // started again after replacing itself: not a second time
    int transferTimeoutMs = TUpdateTransfer::DefaultTimeoutMs;
    QProcessEnvironment clientEnvironment = QProcessEnvironment::systemEnvironment();
    std::string searchPath;            // PATH, for an AppName without a folder
    // Shows an error to the user; empty: a message box, or standard error when no one can see one.
    std::function<void(const std::string&)> showMessage;
};

// "系统升级程序": reads setup.ini, brings the client files up to date and starts the client.
// Hidden until the first file that is not a control file arrives.
class TFmWebUpdate : public QWidget {
    Q_OBJECT
public:
    explicit TFmWebUpdate(LauncherOptions options, QWidget* parent = nullptr);

    // False when setup.ini is missing or unreadable: the message is shown, nothing is started.
    bool LoadSetupAndUpdate();
    // Only with an update address the connection check lets through.
    void DoWebUpdate();
    // An empty AppName starts nothing. False when the program could not be started (shown).
    bool StartMainApp();
    void WebUpdateTarvixFileProgress(const std::string& fileName, std::int64_t position, std::int64_t size);

    const TLauncherConfig& Config() const { return config_; }
    // The update replaced the running program: restart it instead of starting the client.
    bool LauncherReplaced() const { return launcherReplaced_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showMessage(const std::string& text) const;

    LauncherOptions options_;
    TLauncherConfig config_;
    bool launcherReplaced_ = false;
    QPixmap background_;
    QLabel* LabelProcess = nullptr;
    QLabel* LabelFileName = nullptr;
    QProgressBar* W7ProgressBar1 = nullptr;
};

} // namespace tarvix::launcher
