/*
 * Builds the client's main window (menus, tool panel, MDI area, status bar) and ties the
 * process-wide function registry to it. The constructor ends in FormCreate, which registers the
 * built-in functions, loads the shared recordsets and the packages and then builds the menus; the
 * first show runs FormShow, which installs further hooks and queues the opening of the default
 * links. Function menu items, tool buttons and alerts lead to TCRMFunctions, by function name or
 * by link. Closing asks first, then FormClose releases the menu manager and the singletons; the
 * destructor empties the hooks, many of which hold this window.
 */
#include "client/mainform.h"

#include "client/aboutform.h"
#include "client/alertwindow.h"
#include "client/clientapplication.h"
#include "client/errordialog.h"
#include "client/exportlinks.h"
#include "client/menumanageform.h"
#include "client/menumodel.h"
#include "client/messagepoller.h"
#include "client/mytoolbutton.h"
#include "client/navigationform.h"
#include "client/packageloader.h"
#include "client/subjects.h"
#include "client/tcpchannel.h"
#include "client/webbrowserform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/sysinfo/runlock.h"
#include "platform/text/pathresolver.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/edits/kvbsuperedit.h"
#include "zaru/controls/images/formimages.h"
#include "zaru/core/crmfunctions.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/mainmenumanage.h"
#include "zaru/core/remotewait.h"
#include "zaru/core/systemoptions.h"
#include "zaru/core/utils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// A group menu action carries its TMenuAttrib pointer under the first name, a custom menu action
// its row's iNo under the second. MenuItemClick reads one or the other, so the two names must stay
// different and the pointer must be cast back to the type it was stored from.
constexpr const char* EntryProperty = "MenuEntry";
constexpr const char* CustomNoProperty = "MenuNo";
// Both paths are written the Windows way and relative; they go through PathResolver with sParDir
// before use.
constexpr const char* HelpPage = "help\\index.html";
constexpr const char* GlobalRecordsetFile = "REDav\\GlobRS.ini";

// The shell's own functions of the registry, made with the main window.
struct TBuiltIn {
  const char* Name;
  const char* AppLink;
};
// The order matters: RegisterBuiltIns pairs each entry with its class by index, so moving an entry
// gives its name to another class. The destructor unregisters by the same names.
constexpr TBuiltIn BuiltIns[] = {{"外部浏览器", "OpenBrowser"}, {"网页", "Browser"},         {"导航窗", "Navigate"},
                                 {"导出列表", "XLSExport"},     {"输出报表", "ExecuteReport"}};

// The MDI area; while no child is open it shows the desktop picture.
class TDesktopArea : public QMdiArea {
 public:
  using QMdiArea::QMdiArea;

 protected:
  // The area is a scroll area, so the painter must open on the viewport and not on the widget
  // itself. The picture depends on whether a child is open, which is why methods that may open one
  // ask the viewport to repaint afterwards.
  void paintEvent(QPaintEvent* event) override {
    if (!subWindowList().isEmpty()) return QMdiArea::paintEvent(event);
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, QColor(0xEA, 0xF1, 0xFB));
    gradient.setColorAt(1, QColor(0x9F, 0xBC, 0xE3));
    painter.fillRect(area, gradient);
    QFont title = font();
    title.setPointSize(36);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x1F, 0x4E, 0x8C, 0x60));
    painter.drawText(area, Qt::AlignCenter, "Tarvix");
  }
};

// Only the exact text 是 counts as yes; an empty or any other value is no.
bool IsYes(const std::string& Option) { return TSystemOptions::GetOptionValue(Option, "") == "是"; }

}  // namespace

TfmMainForm::TfmMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("fmMainForm");
  setWindowTitle("Tarvix");
  setAcceptDrops(true);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FPanelToolBar = new QWidget(central);
  FPanelToolBar->setObjectName("PanelToolBar");
  FPanelToolBar->setFixedHeight(53);
  FMdiArea = new TDesktopArea(central);
  FMdiArea->setObjectName("MdiArea");
  layout->addWidget(FPanelToolBar);
  layout->addWidget(FMdiArea);
  setCentralWidget(central);
  SetMdiChildHook(MdiAreaHook(FMdiArea));

  statusBar()->setObjectName("StatusBar");
  const int widths[3] = {300, 100, 200};
  for (int i = 0; i < 3; ++i) {
    // Panel 0 gets the department and user name in FormCreate, panel 1 the connection state in
    // TimerCloseTimer.
    FStatusPanels[i] = new QLabel(this);
    FStatusPanels[i]->setFixedWidth(widths[i]);
    statusBar()->addWidget(FStatusPanels[i]);
  }
  CreateMenus();
  // The panel is a plain QWidget without a double-click signal, so eventFilter watches for one.
  FPanelToolBar->installEventFilter(this);
  FTimerGetMsg = new QTimer(this);
  FTimerGetMsg->setObjectName("TimerGetMsg");
  // Five minutes in milliseconds; FormShow puts the period from the settings in its place when
  // polling is on.
  FTimerGetMsg->setInterval(300000);
  connect(FTimerGetMsg, &QTimer::timeout, this, &TfmMainForm::TimerGetMsgTimer);
  // Would show whether the command channel is up; nothing starts it.
  FTimerClose = new QTimer(this);
  FTimerClose->setInterval(10000);
  connect(FTimerClose, &QTimer::timeout, this, &TfmMainForm::TimerCloseTimer);
  FAlertMsg = new TAlertMsg(this);
  FAlertMsg->PictureSource = [](int Picture) { return GetImages24()->GetBitmap(Picture); };
  FAlertMsg->OnAlertClick = [this] { AlertMsgAlertClick(); };
  FAlertMsg->OnCanDeleteMessage = [this](int Index, bool& CanDelete) { AlertMsgCanDeleteMessage(Index, CanDelete); };
  auto* helpDemo = new QShortcut(Qt::Key_F2, this);
  connect(helpDemo, &QShortcut::activated, this, &TfmMainForm::HelpDemoKey);
  // The platform's ways between child windows: the area itself answers Ctrl+Tab (and
  // Ctrl+Shift+Tab); Ctrl+F6 and Ctrl+Shift+F6 step through them here.
  connect(new QShortcut(QKeySequence("Ctrl+F6"), this), &QShortcut::activated, FMdiArea,
          &QMdiArea::activateNextSubWindow);
  connect(new QShortcut(QKeySequence("Ctrl+Shift+F6"), this), &QShortcut::activated, FMdiArea,
          &QMdiArea::activatePreviousSubWindow);
  // Maximised; where nothing maximises windows (no window manager) it still fills the screen.
  if (const QScreen* screen = QApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  setWindowState(Qt::WindowMaximized);

  // Comes last because it writes to a status panel, inserts menus before the help menu and puts
  // buttons on the tool panel, so all of these must exist by now.
  FormCreate();
}

// The hooks are process-wide and several of their lambdas capture this window, so they are emptied
// before it goes. Some were already cleared by FormClose, but Relogin ends the event loop without
// closing the window, so they are cleared here again. The body runs before the members are
// destroyed, so the rights check is gone while FMenuManage still exists.
TfmMainForm::~TfmMainForm() {
  TClientApplication::SetExceptionHandler({});
  TCRMFunctions::SetGetGlobalRecordsetFunc({});
  TCRMFunctions::SetUpdateGlobalDatasetProc({});
  TCRMFunctions::SetUpdateGlobalDatasetByFilterProc({});
  TCRMFunctions::SetLocateGlobalDatasetProc({});
  TCRMFunctions::SetGlobalRSUpdateTreeViewProc({});
  TCRMFunctions::SetOpenVisitedHistoryProc({});
  TCRMFunctions::SetRegisterObserverProc({});
  TCRMFunctions::SetUnRegisterObserverProc({});
  SetMainMenuManage(nullptr);
  for (const TBuiltIn& builtIn : BuiltIns) TCRMFunctions::GetInstance()->UnRegisterFunction(builtIn.Name);
  TCRMFunctions::SetGetConnectionProc({});
  TCRMFunctions::SetNavigateProc({});
  TCRMFunctions::SetSetOptionValueProc({});
  TCRMFunctions::SetGetOptionValueFunc({});
  TCRMFunctions::SetGetReceiptNoFunc({});
  TCRMFunctions::SetHelpDemoProc({});
  TCRMFunctions::SetCheckRightsFunc({});
  TKVBSuperEdit::SetCheckAuthorityFunc({});
  SetMdiChildHook({});
}

void TfmMainForm::CreateMenus() {
  menuBar()->setObjectName("MainMenu");
  // Kept in the window even where the desktop offers a global menu: a maximised child puts its
  // window buttons at the bar's corner and its caption into the window's title.
  menuBar()->setNativeMenuBar(false);
  // Made first and kept at the right: both ways of building the function menus insert theirs in
  // front of it.
  FHelpMenu = menuBar()->addMenu("帮助(&H) ");
  FHelpMenu->setObjectName("HelpMenu");
  connect(FHelpMenu->addAction("修改密码"), &QAction::triggered, this,
          [] { TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://ChangePassword"); });
  QAction* log = FHelpMenu->addAction("操作日志");
  log->setVisible(false);
  FToolBarItem = FHelpMenu->addAction("工具栏");
  FToolBarItem->setCheckable(true);
  FToolBarItem->setChecked(true);
  FToolBarItem->setVisible(false);
  // Connected after the initial setChecked, so setting the item up does not touch the panel.
  connect(FToolBarItem, &QAction::toggled, FPanelToolBar, &QWidget::setVisible);
  QAction* login = FHelpMenu->addAction("重新登录");
  login->setObjectName("ActLogin");
  login->setShortcut(QKeySequence("Ctrl+Alt+L"));
  connect(login, &QAction::triggered, this, &TfmMainForm::Relogin);
  QAction* exit = FHelpMenu->addAction("退出系统(&X)");
  exit->setObjectName("ActExit");
  exit->setShortcut(QKeySequence("Ctrl+Alt+X"));
  // Goes through closeEvent, so the exit question and the open cards are asked; the login item
  // above leaves by Relogin instead.
  connect(exit, &QAction::triggered, this, &QWidget::close);
  FHelpMenu->addSeparator();
  QAction* help = FHelpMenu->addAction("帮助");
  help->setObjectName("ActHelp");
  connect(help, &QAction::triggered, this, &TfmMainForm::ShowHelp);
  QAction* manual = FHelpMenu->addAction("手册");
  manual->setVisible(false);
  FHelpMenu->addSeparator();
  QAction* about = FHelpMenu->addAction("关于Tarvix");
  about->setObjectName("ActAbout");
  connect(about, &QAction::triggered, this, [this] {
    TAboutFm form(this);
    ShowModal(&form);
  });
}

void TfmMainForm::ShowHelp() {
  const fs::path page = tarvix::text::PathResolver(sParDir).resolve(HelpPage);
  // Without a browser the desktop opens nothing and says so only on the terminal.
  if (!ControlOpenAddress(QUrl::fromLocalFile(QString::fromStdString(page.string())).toString()))
    MessageBoxDlg("没有找到可以打开帮助的浏览器，帮助页在：\n" + page.string(), "提示", TMsgDlgType::mtInformation,
                  mbOK);
}

// The order carries dependencies. The built-in functions take their names before the packages
// register theirs, the options are refreshed before BuildMainMenu reads CustomMenu, and FSetting
// is set before LoadPackages and LoadDesktopSettings dereference it.
void TfmMainForm::FormCreate() {
  TGlobal& global = *TGlobal::GetInstance();
  try {
    RegisterBuiltIns();
    TSystemOptions::Refresh();
    // This failure has its own handler because it is final: FTerminated is set and nothing further
    // is built. Errors caught by the outer handler are only reported.
    try {
      LoadGlobalRecordsets();
    } catch (const std::exception&) {
      MessageDlg("连接数据库失败，系统将终止运行!", TMsgDlgType::mtError, mbOK);
      FTerminated = true;
      return;
    }
    FStatusPanels[0]->setText(QString::fromStdString("当前用户：" + global.Department + "/" + global.UserName));
    FSetting = global.GetMemini("setting.ini");
    LoadPackages();
    BuildMainMenu();
    // Customer lookups add the user's data-rights condition once a function is installed.
    TKVBSuperEdit::SetCheckAuthorityFunc(&TfmMainForm::GetAuthorityString);
    SetHintTimes(100, 60000);
    TClientApplication::SetExceptionHandler(HandleAppException);
    QCoreApplication::setApplicationName(" Tarvix");
    LoadDesktopSettings();
  } catch (const std::exception& e) {
    // A plug-in refusing to register (a name taken already) ends the building here: the window
    // opens with what was built so far.
    MessageDlg(e.what(), TMsgDlgType::mtError, mbOK);
  }
}

void TfmMainForm::RegisterBuiltIns() {
  TCRMFunctions& registry = *TCRMFunctions::GetInstance();
  registry.RegisterDLLClass(BuiltIns[0].Name, &TOpenBrowserClass::staticMetaObject, nullptr);
  registry.RegisterDLLMDIForm(BuiltIns[1].Name, &TFmWebBrowser::staticMetaObject, nullptr);
  registry.RegisterDLLClass(BuiltIns[2].Name, &TNavigateClass::staticMetaObject, nullptr);
  registry.RegisterDLLClass(BuiltIns[3].Name, &TXLSExportClass::staticMetaObject, nullptr);
  registry.RegisterDLLClass(BuiltIns[4].Name, &TExecuteReportClass::staticMetaObject, nullptr);
  for (const TBuiltIn& builtIn : BuiltIns) registry.RegisterFunctionAttribute(builtIn.Name, "AppLink", builtIn.AppLink);
}

// Load runs before any hook is set, so when it throws no hook refers to a half-loaded list. The
// hooks treat an unknown name differently: the getter answers null, the update and locate calls do
// nothing, and the tree and history calls go through Required, which hands back a reference and
// leaves no null to test.
void TfmMainForm::LoadGlobalRecordsets() {
  const fs::path file = tarvix::text::PathResolver(sParDir).resolve(GlobalRecordsetFile);
  FGlobalRecordsets.Load(file, TUtils::GetConnectionInterface());
  TCRMFunctions::SetGetGlobalRecordsetFunc([this](const char* Name) -> TDataSet* {
    // A null name becomes the empty string first, since a std::string must not be built from a
    // null pointer. The other hooks taking a C string do the same.
    TGlobalRecordset* recordset = FGlobalRecordsets.Find(Name ? Name : "");
    return recordset ? recordset->DataSet() : nullptr;
  });
  TCRMFunctions::SetUpdateGlobalDatasetProc(
      [this](const std::string& Name, const std::string& Caption, const std::string& Command) {
        if (TGlobalRecordset* recordset = FGlobalRecordsets.Lookup(Name)) recordset->Reopen(Caption, Command);
      });
  TCRMFunctions::SetUpdateGlobalDatasetByFilterProc(
      [this](const std::string& Name, const std::string& Caption, const std::string& Filter) {
        if (TGlobalRecordset* recordset = FGlobalRecordsets.Lookup(Name)) recordset->ReopenByFilter(Caption, Filter);
      });
  TCRMFunctions::SetLocateGlobalDatasetProc([this](const char* Name, const char* KeyValue) {
    if (TGlobalRecordset* recordset = FGlobalRecordsets.Lookup(Name ? Name : ""))
      recordset->LocateKey(KeyValue ? KeyValue : "");
  });
  TCRMFunctions::SetGlobalRSUpdateTreeViewProc([this](const char* Name, TTreeNode* Parent) {
    const TGlobalRecordset& recordset = FGlobalRecordsets.Required(Name ? Name : "");
    const std::vector<std::string> captions = TGlobalRecordsets::HistoryCaptions(recordset);
    for (std::size_t i = 0; i < captions.size(); ++i) {
      // captions[i] and History()[i] describe the same entry, so both lists must keep one order.
      // The node belongs to its parent in the tree but carries only a plain pointer to the
      // history, which the recordset goes on owning; the node's data must not be used after that
      // entry is gone.
      auto* node = new QTreeWidgetItem(Parent, {QString::fromStdString(captions[i])});
      IVisitedHistory* history = recordset.History()[i].History.get();
      node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(history)));
    }
  });
  TCRMFunctions::SetOpenVisitedHistoryProc([this](const char* Name, std::int32_t Index) {
    FGlobalRecordsets.Required(Name ? Name : "").OpenHistory(Index);
  });
}

// An exception from here reaches the outer handler of FormCreate, so the function menus, tool
// buttons and default links are then not built and only the help menu stands on the bar.
void TfmMainForm::LoadPackages() {
  TPackageLoader(sParDir).LoadPackages(PackageFiles(*FSetting), qApp, TCRMFunctions::GetInstance());
}

// The manager goes through all its filling steps before it is published with SetMainMenuManage and
// before the menus are planned from it. Keep the publishing after the last step, or others could
// see partly filled lists.
void TfmMainForm::BuildMainMenu() {
  FMenuManage = std::make_unique<TMainMenuManage>();
  FMenuManage->InitFunctionsDefault();
  FMenuManage->UpdateDefaultFuncList();
  FMenuManage->InitFunctionsOutSide();
  FMenuManage->UpdateFunctionsList();
  FMenuManage->CheckDBFuncsValue();
  FMenuManage->InitFuncState();
  SetMainMenuManage(FMenuManage.get());
  // The lambda holds a plain pointer to the manager, so whoever destroys FMenuManage must empty
  // this function first, as FormClose does.
  TCRMFunctions::SetCheckRightsFunc(
      [manage = FMenuManage.get()](const std::string& FunctionName) { return manage->CheckRights(FunctionName); });
  // Painting is held back while the menus go in, so the bar is not redrawn for each insertion.
  menuBar()->setUpdatesEnabled(false);
  if (!IsYes("CustomMenu"))
    AddGroupMenus(0);
  else
    AddCustomMenus();
  menuBar()->setUpdatesEnabled(true);
}

// Places the planned groups side by side from Position on. With Position 0 and only the help menu
// on the bar, the first group goes to 0, before help; the bar then has two actions and the second
// group goes to 1, again before help. An index past the end gives a null action, which Qt takes as
// append.
void TfmMainForm::AddGroupMenus(int Position) {
  const std::vector<TGroupMenu> menus = PlanGroupMenus(MenuGroupsOf(*FMenuManage));
  const auto addItem = [this](QMenu* menu, const TGroupMenuItem& item) {
    QAction* action = menu->addAction(QString::fromStdString(item.Caption));
    action->setProperty(EntryProperty, QVariant::fromValue(static_cast<void*>(item.Entry)));
    connect(action, &QAction::triggered, this, [this, action] { MenuItemClick(action); });
  };
  for (std::size_t g = 0; g < menus.size(); ++g) {
    // Read again in each pass, because the insertion before it has shifted the actions.
    const QList<QAction*> bar = menuBar()->actions();
    const int at = Position + static_cast<int>(g);
    auto* group = new QMenu(QString::fromStdString(menus[g].Caption), menuBar());
    menuBar()->insertMenu(at < bar.size() ? bar[at] : nullptr, group);
    for (const TGroupMenuNode& node : menus[g].Nodes) {
      // A node without a submenu name puts its items straight into the group.
      QMenu* target = node.SubMenu.empty() ? group : group->addMenu(QString::fromStdString(node.SubMenu));
      for (const TGroupMenuItem& item : node.Items) addItem(target, item);
    }
  }
}

// Copies the rows out of the dataset, lets PlanCustomMenu arrange them for this group and user,
// and turns the flat result into menus. Parent is an index into items, negative for the top level.
// For item 0 with Parent -1 and item 1 with Parent 0, item 0 becomes a QMenu on the bar and item 1
// a plain action inside it.
void TfmMainForm::AddCustomMenus() {
  TClientDataSet* data = TGlobal::GetInstance()->GetMenuDataset(false);
  std::vector<TCustomMenuRow> rows;
  for (data->first(); !data->eof(); data->next())
    rows.push_back({data->fieldByName("iNo").asInteger(), data->fieldByName("vCode").asString(),
                    data->fieldByName("vAlias").asString(), data->fieldByName("vFunctionName").asString(),
                    data->fieldByName("vApplink").asString(), data->fieldByName("bShare").asBoolean(),
                    data->fieldByName("vAllowedGroups").asString(), data->fieldByName("vAllowedUsers").asString()});
  TGlobal& global = *TGlobal::GetInstance();
  const std::vector<TCustomMenuItem> items = PlanCustomMenu(rows, global.Group, global.UserName);
  // Worked out in a pass of its own, because whether an item becomes a QMenu or a plain action
  // must be known when it is made, before its children are reached.
  std::vector<bool> hasChildren(items.size(), false);
  for (const TCustomMenuItem& item : items)
    if (item.Parent >= 0) hasChildren[static_cast<std::size_t>(item.Parent)] = true;
  std::vector<QMenu*> menus(items.size(), nullptr);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TCustomMenuItem& item = items[i];
    // A parent must come before its children in items: its menu is looked up here and has to be
    // made already.
    QWidget* owner = item.Parent < 0 ? static_cast<QWidget*>(menuBar()) : menus[static_cast<std::size_t>(item.Parent)];
    QAction* action = nullptr;
    if (hasChildren[i]) {
      menus[i] = new QMenu(QString::fromStdString(item.Caption), owner);
      action = menus[i]->menuAction();
    } else {
      action = new QAction(QString::fromStdString(item.Caption), owner);
    }
    action->setProperty(CustomNoProperty, item.No);
    action->setStatusTip(QString::fromStdString(item.Code));
    action->setToolTip(QString::fromStdString(item.Code));
    action->setVisible(item.Visible);
    if (item.Clickable) connect(action, &QAction::triggered, this, [this, action] { MenuItemClick(action); });
    // Each top item goes directly before the help menu, so the items keep their order and help
    // stays last.
    if (item.Parent < 0)
      menuBar()->insertAction(FHelpMenu->menuAction(), action);
    else
      menus[static_cast<std::size_t>(item.Parent)]->addAction(action);
  }
}

// The option is read at the click and not remembered from the building of the menu, so an item can
// meet the mode it was not made for. Both branches then find their property unset and do nothing.
void TfmMainForm::MenuItemClick(QAction* Item) {
  if (!IsYes("CustomMenu")) {
    // A custom item names no menu function: with the option switched off meanwhile it does nothing.
    if (auto* entry = static_cast<TMenuAttrib*>(Item->property(EntryProperty).value<void*>()))
      CallFunction(entry->FunctionName);
    return;
  }
  // An action from the group menus has no such property, and Qt answers an invalid QVariant for
  // it.
  const QVariant no = Item->property(CustomNoProperty);
  if (!no.isValid()) return;
  TClientDataSet* data = TGlobal::GetInstance()->GetMenuDataset(false);
  if (!data->locate("iNo", tarvix::dataset::Variant(no.toInt()))) return;
  const std::string link = data->fieldByName("vApplink").asString();
  if (!link.empty())
    TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, "app://" + link);
  else
    CallFunction(data->fieldByName("vFunctionName").asString());
}

void TfmMainForm::ToolButtonClick(TMyToolButton* Button) {
  if (!Button->AppLink.empty()) TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, Button->AppLink);
}

// The repaint follows because the call may have opened the first child, and the desktop picture
// has to give way to it.
void TfmMainForm::CallFunction(const std::string& FunctionName) {
  TCRMFunctions::GetInstance()->CallFunction(FunctionName);
  FMdiArea->viewport()->update();
}

void TfmMainForm::LoadDesktopSettings() {
  GetImagesForm();
  // Kept as a copy, so Relogin can find the program without reading the settings again.
  FReStartApp = ReStartAppName(*FSetting);
  CreateToolButtons(FSetting->readSectionValues("Buttons"));
  LoadDefaultAppLinks(FSetting->readSectionValues("Default"));
}

void TfmMainForm::CreateToolButtons(const tarvix::text::StringList& Lines) {
  // The test asks the registry, so the built-in functions and the packages have to be registered
  // before the buttons are planned.
  const TRightCheck check = [](const std::string& Name) {
    return TCRMFunctions::GetInstance()->CheckFunctionName(Name.c_str());
  };
  for (const TToolButtonPlan& button : PlanToolButtons(Lines, check, sParDir)) AddToolButton(button);
}

void TfmMainForm::AddToolButton(const TToolButtonPlan& Button) {
  auto* button = new TMyToolButton(FPanelToolBar);
  button->setObjectName(QString::fromStdString("ToolButton_" + Button.Caption));
  QFont font = button->font();
  font.setPointSize(12);
  button->setFont(font);
  button->setText(QString::fromStdString(Button.Caption));
  // No layout is used: Left comes from the plan, which must leave room for the width of 90. From
  // 1, a height of 51 ends at 52 and leaves one pixel free above and below in the panel's 53.
  button->setGeometry(Button.Left, 1, 90, 51);
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setAutoRaise(true);
  if (Button.Picture != TToolButtonPlan::TPicture::None)
    button->setIcon(QIcon(QString::fromStdString(Button.ImageFile.string())));
  button->AppLink = Button.Applink;
  button->show();
  connect(button, &QToolButton::clicked, this, [this, button] { ToolButtonClick(button); });
}

// Only collected here; ReceiveMessage opens them once the window is shown.
void TfmMainForm::LoadDefaultAppLinks(const tarvix::text::StringList& Lines) {
  const TRightCheck check = [](const std::string& Name) {
    return TCRMFunctions::GetInstance()->CheckFunctionName(Name.c_str());
  };
  FDefaultLinks = DefaultAppLinks(Lines, check);
}

// Builds an SQL condition that is true for shared rows, the user's own rows, rows naming the user
// or a group, and rows DepControl grants. The outer parentheses keep the OR terms together when a
// caller joins the text with AND. Quotes are doubled so that a code such as a'b stays inside its
// literal as a''b. The commas around the code make whole entries match: ",u7," is found in
// ",u7,u9," but not in ",u70,", so the column must hold commas at both ends too.
std::string TfmMainForm::GetAuthorityString() {
  const std::string code = tarvix::text::quotesDoubled(TUtils::GetCurrentUserCode());
  const std::string groups = tarvix::text::quotesDoubled(TUtils::GetUserGroups());
  return " ((bShare=1)  or (vOwner='" + code + "') " + " or charindex('," + code + ",',vAllowedUsers )>0  " +
         " or dbo.intersectstr(vAllowedGroups,'" + groups + "' )>0  " + " or dbo.DepControl( vOwner,'" + code +
         "' ) >0 )";
}

void TfmMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window is shown again; without the flag the hooks would be
  // installed and FormShow's other work done a second time.
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TfmMainForm::FormShow() {
  QCursor::setPos(600, 60);
  TCRMFunctions::SetGetConnectionProc(GlobalConnectionProc());
  TCRMFunctions::SetNavigateProc([this](TObject*, const std::string&) { Navigate(); });
  // The value is stored under the current user's number and the options are refreshed at once, so
  // that the getter below does not go on answering from what was read earlier.
  TCRMFunctions::SetSetOptionValueProc([](const std::string& Name, const std::string& Value) {
    TSystemOptions::SetOptionvalue(Name, Value, std::to_string(UserNoVar));
    TSystemOptions::Refresh();
  });
  TCRMFunctions::SetGetOptionValueFunc(
      [](const std::string& Name) { return TSystemOptions::GetOptionValue(Name, ""); });
  TCRMFunctions::SetGetReceiptNoFunc([](const std::string& Type) { return TSystemOptions::GetReceiptNo(Type); });
  TCRMFunctions::SetHelpDemoProc([](const std::string&) {});
  TCRMFunctions::SetRegisterObserverProc(
      [](const std::string& Subject, TComponent* Owner, TObserverUpdateProcedure Proc) {
        TSubjects::GetInstance()->RegisterObserver(Subject, Owner, std::move(Proc));
      });
  TCRMFunctions::SetUnRegisterObserverProc([](const std::string& Subject, TObject* Owner) {
    TSubjects::GetInstance()->UnRegisterObserver(Subject, Owner);
  });
  TSuperClient::GetInstance()->OnReceive = [](const std::string&) {};
  // The poller exists only when the option is on at this moment. A null FMessagePoller therefore
  // means that polling is off, and the alert methods test for it.
  if (IsYes("ShowAlartMsg")) {
    FMessagePoller = std::make_unique<TMessagePoller>(TUtils::GetConnectionInterface());
    // The settings give seconds, the timer wants milliseconds: 60 becomes 60000. FSetting can be
    // null here when FormCreate stopped early; the interval from the constructor then stays.
    if (FSetting) FTimerGetMsg->setInterval(MessagePeriodSeconds(*FSetting) * 1000);
    FTimerGetMsg->start();
  }
  // The default links open once the window is on the screen.
  QMetaObject::invokeMethod(this, &TfmMainForm::ReceiveMessage, Qt::QueuedConnection);
}

void TfmMainForm::ReceiveMessage() {
  // Moved into a local and the member cleared before the first link opens, so a further call in
  // the meantime finds no links to open again.
  const std::vector<std::string> links = std::move(FDefaultLinks);
  FDefaultLinks.clear();
  for (const std::string& link : links) TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, link);
  FMdiArea->viewport()->update();
  TDataEnvironment::GetInstance();
  // The first poll is made now instead of after a whole interval.
  if (FMessagePoller) TimerGetMsgTimer();
}

void TfmMainForm::TimerGetMsgTimer() {
  // Polling is off unless the option asked for it when the window was shown; a tick that comes
  // while another call waits is let pass.
  if (!FMessagePoller || TRemoteWait::Waiting()) return;
  // Stopped during the poll so that no tick comes in between; the start at the end counts a full
  // interval from there.
  FTimerGetMsg->stop();
  for (TAlertMessage& message : FMessagePoller->Poll()) FAlertMsg->Add(std::move(message));
  // Counts the messages still in the window from earlier polls as well, so it pops up again as
  // long as one is left, even when this poll brought nothing.
  if (FAlertMsg->Count() > 0) FAlertMsg->Popup();
  FTimerGetMsg->start();
}

void TfmMainForm::AlertMsgAlertClick() {
  // ActiveMessage counts from 1 and anything lower means no message, so position 1 is element 0 of
  // Messages().
  const int position = FAlertMsg->ActiveMessage();
  if (!FMessagePoller || position < 1) return;
  const std::string link = FMessagePoller->LinkOf(FAlertMsg->Messages()[static_cast<std::size_t>(position - 1)].Tag);
  if (!link.empty()) TCRMFunctions::GetInstance()->WGC_Navigate(nullptr, link);
}

// Index counts from 0 here, unlike ActiveMessage. A deletion already refused is left alone;
// otherwise the poller is told too, by the message's Tag, so the message must still be in the list
// when this is called.
void TfmMainForm::AlertMsgCanDeleteMessage(int Index, bool& CanDelete) {
  if (CanDelete && FMessagePoller)
    FMessagePoller->Delete(FAlertMsg->Messages()[static_cast<std::size_t>(Index)].Tag);
}

void TfmMainForm::TimerCloseTimer() {
  FStatusPanels[1]->setText(TSuperClient::GetInstance()->Connected() ? "联机" : "脱机");
}

bool TfmMainForm::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the free part of the panel polls at once. The event still goes on to the
  // base class, so it is not swallowed.
  if (watched == FPanelToolBar && event->type() == QEvent::MouseButtonDblClick) TimerGetMsgTimer();
  return QMainWindow::eventFilter(watched, event);
}

void TfmMainForm::HelpDemoKey() {
  QMdiSubWindow* child = FMdiArea->activeSubWindow();
  if (!child || !child->widget()) return;
  // The key works only if the child offers its help button: it is found by object name and must be
  // enabled and not hidden within the child. The child's window title tells HelpDemo which form is
  // meant.
  auto* button = child->widget()->findChild<QAbstractButton*>("SpeedButtonHelp");
  if (button && button->isEnabled() && button->isVisibleTo(child->widget()))
    TCRMFunctions::GetInstance()->HelpDemo(child->widget()->windowTitle().toStdString().c_str());
}

void TfmMainForm::Navigate() {
  ShowDefaultNavigationPage(sParDir, TUtils::GetConnectionInterface());
  FMdiArea->viewport()->update();
}

// The same test by which TDesktopArea decides to paint its picture.
bool TfmMainForm::PanelDesktopVisible() const { return FMdiArea->subWindowList().isEmpty(); }

void TfmMainForm::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void TfmMainForm::dropEvent(QDropEvent* event) { event->acceptProposedAction(); }

void TfmMainForm::closeEvent(QCloseEvent* event) {
  // Refused until the questions let it go: a question that fails (its throw reaches the error box)
  // keeps the window open too, where an event accepted as it comes would close it unasked.
  event->ignore();
  // A close that comes while this one asks (its box, a card's question) is refused; this one goes on.
  if (FClosing) return;
  bool closing = false;
  {
    // Lowered however the questions end, a throw included: a flag left up would refuse every close.
    const QScopedValueRollback asking(FClosing, true);
    // The exit box keeps the title it has always had ("Tavrix提示"), unlike the other boxes.
    closing = (FRelogin || MessageBoxDlg("确定要退出Tarvix系统？", "Tavrix提示", TMsgDlgType::mtConfirmation,
                                         mbOK | mbCancel) == mrOk) &&
              CloseModalWindows();
  }
  // What follows cannot be taken back, so it waits until the question and every open card have
  // agreed.
  if (!closing) return;
  FormClose();
  event->accept();
}

// The cards open over the main window close first, the top one first, each asking about its own
// unsaved data; one kept open keeps the main window open too.
bool TfmMainForm::CloseModalWindows() {
  // Closing the top card makes the one below it the active modal window, so the loop works
  // downwards until none is left. The main window itself is never closed from here, as this runs
  // inside its own closeEvent.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal == this || !modal->close()) return false;
    // A window that says it closed but is still there would be asked for ever.
    if (QApplication::activeModalWidget() == modal) return false;
  }
  return true;
}

// Takes things down in order of use: the timer stops before the poller goes, the menu manager is
// withdrawn before it is destroyed, and the children close while the options and TGlobal still
// exist. FSetting came from TGlobal, so it is cleared before that is released.
void TfmMainForm::FormClose() {
  FSetting = nullptr;
  FAlertMsg->hide();
  FTimerGetMsg->stop();
  FMessagePoller.reset();
  SetMainMenuManage(nullptr);
  // The right test asks the menu manager; it must not outlive it.
  TCRMFunctions::SetCheckRightsFunc({});
  FMenuManage.reset();
  // Works on a copy of the list, since closing a child can change the area's own. The newest child
  // closes first.
  const QList<QMdiSubWindow*> children = FMdiArea->subWindowList(QMdiArea::CreationOrder);
  for (auto it = children.rbegin(); it != children.rend(); ++it) (*it)->close();
  TSystemOptions::ReleaseInstance();
  TGlobal::ReleaseInstance();
}

void TfmMainForm::Relogin() {
  // Spares the exit question should the window still be closed on the way out; open cards are
  // asked even then.
  FRelogin = true;
  const fs::path program = ReStartProgram(FReStartApp, TGlobal::ProgramFolder(), sParDir);
  if (program.empty())
    std::cerr << "重新登录：找不到程序 " << FReStartApp << "，客户端结束而不再启动" << std::endl;
  else {
    // Has to come before the start, because the new program may be running before this one has
    // ended. Started detached, it lives on after this process exits.
    tarvix::sysinfo::lendRunLockToNextProgram();
    QProcess::startDetached(QString::fromStdString(program.string()), {});
  }
  // exit, not quit: quitting would close the window and ask the exit question.
  QCoreApplication::exit(0);
}
