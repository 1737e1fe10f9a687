#pragma once

#include "server/app/listencontroller.h"
#include "server/app/modedecision.h"
#include "server/app/settingspage.h"
#include "server/core/servercore.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QWidget;
class QWindow;

namespace tarvix::server {

struct ServerWindowOptions {
    std::filesystem::path programFolder; // holds Setup.ini
    std::filesystem::path programFile; // run with /install and /uninstall
    ServiceIdentity service;
    QString systemctl = QStringLiteral("systemctl");
};

// The server's main window: settings and backup pages, the listen button, the status bar and
// the tray icon. The logic lives in SettingsPage and ListenController; this only wires it up.
class TFmDBServer : public QMainWindow, private ListenView {
    Q_OBJECT
public:
    // Backs the database up into the folder; false with the reason when it fails.
    using BackupHook = std::function<bool(const std::filesystem::path& folder, std::string& error)>;

    TFmDBServer(ServerCore& core, ServerWindowOptions options, QWidget* parent = nullptr);
    ~TFmDBServer() override;

    // "立即执行备份" stays disabled until a hook is set.
    void setBackupHook(BackupHook hook);

    void LoadSettings();
    bool SaveSettings();
    bool isListening() const { return controller_.isListening(); }
    // The program ends other than through "&退出服务" (the session ends): stop listening and
    // save the page.
    void releaseOnQuit();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ListenView
    void setListenCaption(const std::string& caption) override;
    void setStatus(const std::string& status) override;
    void setConnections(const std::string& connections) override;
    void setSettingsEnabled(bool enabled) override;
    void setTrayHint(const std::string& hint) override;
    void appendInfo(const std::string& line) override;
    void showMessage(const std::string& text) override;
    void connectionsChanged() override;

    QWidget* buildSettingsTab();
    QWidget* buildBackupTab();
    QWidget* buildAboutTab();
    void buildTray();

    SettingsPageTexts pageTexts() const;
    void showPageTexts(const SettingsPageTexts& page);

    void listenClicked();
    void testDatabaseClicked();
    void testPortClicked();
    void choosePathClicked();
    void backupClicked();
    void applyBackupSchedule();
    void exitService();
    // A program run without a window; its output and failure go to the info memo.
    void runHidden(const QString& program, const QStringList& arguments);
    // A window of this one's own (a message, the folder dialog): coming back from it is no new
    // activation.
    bool ownsWindow(const QWindow* window) const;

    ServerCore& core_;
    ServerWindowOptions options_;
    SettingsPage settingsPage_;
    BackupHook backupHook_;
    bool reloadOnActivation_ = true;
    bool exiting_ = false;

    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memoInfo_ = nullptr;
    QWidget* settingsTab_ = nullptr;
    QLineEdit* editServer_ = nullptr;
    QLineEdit* editPassword_ = nullptr;
    QLineEdit* editPort_ = nullptr;
    QLineEdit* editCasher_ = nullptr;
    QLineEdit* editPath_ = nullptr;
    QCheckBox* checkBackup_ = nullptr;
    QPlainTextEdit* memoBackupTime_ = nullptr;
    QPushButton* buttonBackup_ = nullptr;
    QPushButton* btnListen_ = nullptr;
    QLabel* statusState_ = nullptr;
    QLabel* statusConnections_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QAction* actShow_ = nullptr;
    QAction* actHide_ = nullptr;
    QAction* actExit_ = nullptr;

    // Declared last, so destroyed first: the server stops while the window it reports to is whole.
    ListenController controller_;
};

} // namespace tarvix::server
