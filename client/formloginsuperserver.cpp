/*
 * Shows the frameless login window and drives it through TLoginSteps, which does the work on the
 * setup data and the server connection. The constructor builds the boxes, loads the setup and
 * hands the provider settings over; InitConnection or RefreshAccountSets then fetches the account
 * sets, and ShowRefresh turns the outcome into a filled list, a message or the network dialog. OK
 * checks the input, remembers it, logs in, updates the client files and closes the window. FSetup
 * is shared by the window and FSteps, so it must exist first and outlive the steps.
 */
#include "client/formloginsuperserver.h"

#include "client/clientapplication.h"
#include "client/clientfileupdate.h"
#include "client/formloginsetup.h"
#include "client/tcpchannel.h"
#include "platform/text/datetime.h"
#include "platform/text/pathresolver.h"
#include "platform/text/trim.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"
#include "zaru/core/global.h"
#include "zaru/core/utils.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Window size when no splash picture could be loaded; otherwise the picture sets the size.
constexpr QSize PlainSize(520, 320);

// Enter in a box runs an action instead of reaching the box.
class EnterKey : public QObject {
 public:
  // The watched widget becomes the parent and so deletes the filter; that is why callers can
  // create one with new and keep no pointer.
  EnterKey(QWidget* watched, std::function<void()> action) : QObject(watched), action_(std::move(action)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning false lets the event go on to the box. The type is tested first because the cast
    // below is valid for key events only.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the number pad; both must work.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    action_();
    return true;
  }

 private:
  std::function<void()> action_;
};

// An error of a step (a provider library that loads but fails, a setup.ini that cannot be
// written, a lost server) is said the way the application says any; the window stays.
template <class Step>
void Guarded(Step&& step) {
  // An exception ends the step where it was thrown, so later statements of that step do not run.
  // Only std::exception and its descendants are caught here.
  try {
    step();
  } catch (const std::exception& e) {
    TClientApplication::HandleException(e.what());
  }
}

QLabel* Caption(const char* text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet("color: white;");
  return label;
}

}  // namespace

std::string InstallationRoot() {
  // Cuts "bin/" off a folder that ends in a separator: "/app/bin/" has 9 characters, 5 are kept,
  // giving "/app/". A folder of four characters or fewer gives an empty root.
  const std::string folder = TGlobal::ProgramFolder();
  return folder.size() > 4 ? folder.substr(0, folder.size() - 4) : std::string();
}

TFormLoginSuperServer::TFormLoginSuperServer(QWidget* parent) : QDialog(parent) {
  setObjectName("FormLoginSuperServer");
  setWindowTitle(" 登录");
  // Without a frame there is no title bar to drag, so the mouse handlers below move the window.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  QCoreApplication::setApplicationName("登录");  // the application title: captions of plain message boxes

  sParDir = InstallationRoot();
  const tarvix::text::PathResolver root(sParDir);
  const std::filesystem::path splash = root.resolve("images\\Splash.jpg");
  std::error_code ec;
  // A missing picture is accepted silently; the message appears only when the file exists but
  // cannot be loaded.
  if (std::filesystem::exists(splash, ec) && !FBackground.load(QString::fromStdString(splash.string())))
    ShowMessage("加载登录图片失败！");
  // Must come before the layout and the centring below, which both use the window's size.
  setFixedSize(FBackground.isNull() ? PlainSize : FBackground.size());

  ComboBoxCasher = new QComboBox(this);
  ComboBoxCasher->setObjectName("ComboBoxCasher");
  BitBtnRefresh = new QToolButton(this);
  BitBtnRefresh->setObjectName("BitBtnRefresh");
  BitBtnRefresh->setText("↻");
  BitBtnRefresh->setToolTip("刷新");
  ComboboxUserCode = new QComboBox(this);
  ComboboxUserCode->setObjectName("ComboboxUserCode");
  ComboboxUserCode->setEditable(true);
  // A typed user name stays in the edit line and is not added to the list by Enter.
  ComboboxUserCode->setInsertPolicy(QComboBox::NoInsert);
  ComboboxUserCode->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
  EditPassword = new QLineEdit(this);
  EditPassword->setObjectName("EditPassword");
  EditPassword->setEchoMode(QLineEdit::Password);
  // 42 is the character code of the asterisk shown for each typed character.
  EditPassword->setStyleSheet("lineedit-password-character: 42;");
  DateTimePicker = new QDateEdit(QDate::currentDate(), this);
  DateTimePicker->setObjectName("DateTimePicker");
  DateTimePicker->setDisplayFormat("yyyy-MM-dd");
  DateTimePicker->setCalendarPopup(true);
  // Beside the user and password boxes, as the window has always shown them; they do nothing.
  auto* userMore = new QToolButton(this);
  userMore->setText("...");
  auto* passwordMore = new QToolButton(this);
  passwordMore->setText("...");

  SpeedButtonSetup = new QPushButton("设置", this);
  SpeedButtonSetup->setObjectName("SpeedButtonSetup");
  SpeedButtonOK = new QPushButton("确定", this);
  SpeedButtonOK->setObjectName("SpeedButtonOK");
  SpeedButtonCancel = new QPushButton("取消", this);
  SpeedButtonCancel->setObjectName("SpeedButtonCancel");
  // A dialog would otherwise let Enter click an auto-default button, for instance while the date
  // box has the focus.
  for (QPushButton* button : {SpeedButtonSetup, SpeedButtonOK, SpeedButtonCancel}) button->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->addWidget(Caption("账套 Account", this), 0, 0);
  grid->addWidget(ComboBoxCasher, 0, 1);
  grid->addWidget(BitBtnRefresh, 0, 2);
  grid->addWidget(Caption("用户 User", this), 1, 0);
  grid->addWidget(ComboboxUserCode, 1, 1);
  grid->addWidget(userMore, 1, 2);
  grid->addWidget(Caption("密码 Password", this), 2, 0);
  grid->addWidget(EditPassword, 2, 1);
  grid->addWidget(passwordMore, 2, 2);
  grid->addWidget(Caption("日期 Date", this), 3, 0);
  grid->addWidget(DateTimePicker, 3, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SpeedButtonSetup);
  buttons->addWidget(SpeedButtonOK);
  buttons->addWidget(SpeedButtonCancel);
  auto* layout = new QVBoxLayout(this);
  // The top third stays free for the title that paintEvent draws there; at the plain height of 320
  // that is 106 pixels.
  layout->setContentsMargins(140, height() / 3, 40, 24);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  // Centres the window: on a 1920x1080 screen starting at 0,0 the centres are (959, 539) and, for
  // the plain size, (259, 159), so the corner goes to (700, 380).
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());

  FSetup = std::make_unique<TSetupInfo>(sParDir);
  // The steps work on the TSetupInfo made just above. ApplyProviderSettings must follow before any
  // refresh, because the check for the provider file reads the name it puts into TGlobal.
  FSteps = std::make_unique<TLoginSteps>(*FSetup);
  FSteps->ApplyProviderSettings();
  for (std::size_t i = 0; i < FSetup->UserList.count(); ++i)
    ComboboxUserCode->addItem(QString::fromStdString(FSetup->UserList[i]));
  // Adding the first item to an empty combo box selects it, so the remembered user is selected
  // explicitly after the list is filled.
  ComboboxUserCode->setCurrentIndex(static_cast<int>(FSetup->UserList.indexOf(FSetup->UserName)));

  // Enter walks through the login: from the user to the password, and from there it clicks OK.
  new EnterKey(ComboboxUserCode, [this] { EditPassword->setFocus(); });
  new EnterKey(EditPassword, [this] { SpeedButtonOK->click(); });
  connect(BitBtnRefresh, &QToolButton::clicked, this, [this] {
    RefreshAccountSets();
    ComboBoxCasher->showPopup();
  });
  connect(SpeedButtonSetup, &QPushButton::clicked, this, &TFormLoginSuperServer::ShowNetworkSetup);
  connect(SpeedButtonOK, &QPushButton::clicked, this, &TFormLoginSuperServer::SpeedButtonOKClick);
  connect(SpeedButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormLoginSuperServer::~TFormLoginSuperServer() = default;

void TFormLoginSuperServer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // With a remembered user already shown, only the password is left to type.
  if (ComboboxUserCode->currentText().isEmpty())
    ComboboxUserCode->setFocus();
  else
    EditPassword->setFocus();
}

void TFormLoginSuperServer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!FBackground.isNull()) {
    // The window was fixed to the picture's size, so the picture is drawn unscaled. The gradient
    // and title below are only for a window without a picture.
    painter.drawPixmap(rect(), FBackground);
    return;
  }
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
  gradient.setColorAt(1, QColor(0x0B, 0x24, 0x4A));
  painter.fillRect(rect(), gradient);
  QFont title = font();
  title.setPointSize(26);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, width(), height() / 3), Qt::AlignCenter, "Tarvix 客户关系管理");
}

void TFormLoginSuperServer::mousePressEvent(QMouseEvent* event) {
  // Keeps the pointer's distance from the window's corner: a press at (500, 300) on a window at
  // (400, 250) stores (100, 50). Moving to (520, 310) then puts the corner at (420, 260).
  FDragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFormLoginSuperServer::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - FDragFrom);
}

void TFormLoginSuperServer::InitConnection(std::int32_t PortOverride) {
  // ShowRefresh runs inside the guard too, so an error while showing the outcome is reported in
  // the same way.
  Guarded([&] { ShowRefresh(FSteps->InitConnection(PortOverride)); });
}

void TFormLoginSuperServer::RefreshAccountSets() {
  Guarded([&] { ShowRefresh(FSteps->RefreshAccountSets()); });
}

void TFormLoginSuperServer::ShowRefresh(TLoginSteps::TRefresh Outcome) {
  // Only Listed goes on past the switch; the other outcomes return and leave the account list as
  // it was.
  switch (Outcome) {
    case TLoginSteps::TRefresh::NoProviderFile:
      MessageBoxDlg(FSteps->MissingProviderText(), "错误提示", TMsgDlgType::mtError, mbOK);
      return;
    case TLoginSteps::TRefresh::NoSetupFile:
      return;
    case TLoginSteps::TRefresh::NeedsNetwork:
      // Accepting that dialog refreshes again and may lead back here, so the user can correct the
      // address until the list arrives or the dialog is cancelled.
      ShowNetworkSetup();
      return;
    case TLoginSteps::TRefresh::Listed:
      break;
  }
  TellChannel();
  ComboBoxCasher->clear();
  for (const std::string& name : FSteps->AccountSets().Names) ComboBoxCasher->addItem(QString::fromStdString(name));
  // A single account set is preselected. With none the index is -1, which CheckLoginInput refuses.
  ComboBoxCasher->setCurrentIndex(ComboBoxCasher->count() == 1 ? 0 : -1);
}

void TFormLoginSuperServer::ShowNetworkSetup() {
  TFormLoginSetup dialog(this);
  // Without a setup file the dialog keeps its own initial values.
  if (FSetup->SetupFileExists()) {
    dialog.EditComputerName->setText(QString::fromStdString(TUtils::GetUserComputerName()));
    dialog.EditMacAddress->setText(QString::fromStdString(TUtils::GetUserMacAddress()));
    dialog.EditServer->setText(QString::fromStdString(FSteps->PlainServer()));
    dialog.RzSpinEditPort->setValue(FSetup->Port);
  }
  ShowModal(&dialog);
  // Cancelling changes neither the settings nor the account list.
  if (dialog.result() != QDialog::Accepted) return;
  Guarded([&] {
    FSteps->StoreNetworkSettings(dialog.EditServer->text().toStdString(), dialog.RzSpinEditPort->value());
    TellChannel();
  });
  // Stands outside the guard above because it has its own.
  RefreshAccountSets();
}

void TFormLoginSuperServer::TellChannel() {
  TSuperClient* channel = TSuperClient::GetInstance();
  // The channel needs the readable address, while FSetup->Server may hold the scrambled one. Call
  // this after each change of server or port, since the channel gets its own values here.
  channel->Host = FSteps->PlainServer();
  channel->Port = FSetup->Port;
}

bool TFormLoginSuperServer::CheckLoginInput() {
  if (ComboBoxCasher->currentIndex() < 0) {
    MessageBoxDlg("请先选择账套", "错误提示", TMsgDlgType::mtWarning, mbOK);
    ComboBoxCasher->setFocus();
    return false;
  }
  // A name of blanks alone counts as missing, as DoLogin would trim it to nothing. The password is
  // not checked here, so an empty one goes to the server.
  if (tarvix::text::trimmed(ComboboxUserCode->currentText().toStdString()).empty()) {
    MessageBoxDlg("请输入用户名", "错误提示", TMsgDlgType::mtWarning, mbOK);
    ComboboxUserCode->setFocus();
    return false;
  }
  return true;
}

bool TFormLoginSuperServer::DoLogin() {
  // The server gets the computer's current date; the date picked in the window goes to
  // Glob_Transdate instead.
  return FSteps->DoLogin(ComboboxUserCode->currentText().toStdString(), EditPassword->text().toStdString(),
                         tarvix::text::formatDate(tarvix::text::today()));
}

bool TFormLoginSuperServer::UpdateClientFiles() {
  // The leading :: selects the free function, which this method's name would otherwise hide. It
  // needs the connection and the Department that a successful DoLogin puts into TGlobal, so it
  // must run after the login.
  const TClientFileUpdate update =
      ::UpdateClientFiles(*TGlobal::GetInstance()->GetConnection(), *FSetup, sParDir, TGlobal::GetInstance()->Department);
  switch (update.Outcome) {
    case TClientFileUpdate::TOutcome::Done:
      return true;
    case TClientFileUpdate::TOutcome::ListFailed:
      // The program ends after this; the user learns why.
      MessageDlg(update.Message, TMsgDlgType::mtError, mbOK);
      return false;
    case TClientFileUpdate::TOutcome::FileFailed:
      // Caught by the guard in SpeedButtonOKClick, which reports it and leaves the window open.
      throw std::runtime_error(update.Message);
  }
  return false;
}

void TFormLoginSuperServer::SpeedButtonOKClick() {
  if (!CheckLoginInput()) return;
  // A lost server or a client file that could not be put in place: the window stays for another
  // try.
  Guarded([&] {
    // Saved before the login is tried, so the choice is remembered even when the server refuses
    // it.
    FSteps->RememberLogin(ComboBoxCasher->currentText().toStdString(), ComboboxUserCode->currentText().toStdString());
    // This return leaves only the lambda: the window stays open for another try.
    if (!DoLogin()) return;
    // The working date is set only once the login has succeeded.
    Glob_Transdate = DateTimePicker->date().toString("yyyy-MM-dd").toStdString();
    // Accept tells the caller to go on; reject closes the window as Cancel does.
    if (UpdateClientFiles())
      accept();
    else
      reject();
  });
}
