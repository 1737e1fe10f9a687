#pragma once

// The client's MDI main window: it loads the plug-ins the server lists, builds the menus from the
// registered functions and the user's rights, the toolbar and the default links from the
// server's setting.ini, and installs the host callbacks once it is shown, so plug-ins get no
// connection while they register.

#include "client/desktopsettings.h"
#include "client/globalrecordset.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class TAlertMsg;
class TMainMenuManage;
class TMessagePoller;
class TMyToolButton;

namespace tarvix::text {
class IniFile;
}

class TfmMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfmMainForm(QWidget* parent = nullptr);
  // Clears every host callback the window installed.
  ~TfmMainForm() override;

  // The data-rights condition of the current user, for the lookup lists.
  static std::string GetAuthorityString();

  void CallFunction(const std::string& FunctionName);
  // The host's navigation: the default navigation page rebuilt and shown.
  void Navigate();
  // Ends the client and starts the program setting.ini names for a re-login, without asking.
  void Relogin();
  // "帮助": the help page in the desktop's browser, or where it lies when there is none.
  void ShowHelp();

  QMdiArea* MdiArea() const { return FMdiArea; }
  QWidget* PanelToolBar() const { return FPanelToolBar; }
  QMenu* HelpMenu() const { return FHelpMenu; }
  QLabel* StatusPanel(int Index) const { return FStatusPanels[Index]; }
  // The desktop picture shows while no MDI child is open.
  bool PanelDesktopVisible() const;
  const std::vector<std::string>& DefaultLinks() const { return FDefaultLinks; }
  TMainMenuManage* MenuManage() const { return FMenuManage.get(); }
  const std::string& ReStartApp() const { return FReStartApp; }
  // The global recordsets could not be loaded: the program ends without showing the window.
  bool Terminated() const { return FTerminated; }
  const TGlobalRecordsets& GlobalRecordsets() const { return FGlobalRecordsets; }

  // One poll for new messages; also run after the default links and by a double click on the
  // toolbar panel.
  void TimerGetMsgTimer();
  QTimer* TimerGetMsg() const { return FTimerGetMsg; }
  TAlertMsg* AlertMsg() const { return FAlertMsg; }
  TMessagePoller* MessagePoller() const { return FMessagePoller.get(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void ReceiveMessage();
  void FormClose();
  bool CloseModalWindows();
  void CreateMenus();

  void RegisterBuiltIns();
  void LoadGlobalRecordsets();
  void AlertMsgAlertClick();
  void AlertMsgCanDeleteMessage(int Index, bool& CanDelete);
  void TimerCloseTimer();
  void LoadPackages();
  void BuildMainMenu();
  void AddGroupMenus(int Position);
  void AddCustomMenus();
  void MenuItemClick(QAction* Item);
  void ToolButtonClick(TMyToolButton* Button);
  void LoadDesktopSettings();
  void CreateToolButtons(const tarvix::text::StringList& Lines);
  void AddToolButton(const TToolButtonPlan& Button);
  void LoadDefaultAppLinks(const tarvix::text::StringList& Lines);
  void HelpDemoKey();
  void UpdateDesktop();

  QMdiArea* FMdiArea = nullptr;
  QWidget* FPanelToolBar = nullptr;
  QLabel* FStatusPanels[3] = {};
  QMenu* FHelpMenu = nullptr;
  QAction* FToolBarItem = nullptr;

  tarvix::text::IniFile* FSetting = nullptr;  // TGlobal's
  std::unique_ptr<TMainMenuManage> FMenuManage;
  std::string FReStartApp = "..\\Tarvix.exe";
  std::vector<std::string> FDefaultLinks;
  TGlobalRecordsets FGlobalRecordsets;
  QTimer* FTimerGetMsg = nullptr;
  QTimer* FTimerClose = nullptr;
  TAlertMsg* FAlertMsg = nullptr;
  std::unique_ptr<TMessagePoller> FMessagePoller;
  bool FTerminated = false;
  bool FShown = false;
  bool FRelogin = false;
  bool FClosing = false;
};
