/*
 * Decides what the user sees of an exception message and provides the dialog for the general case.
 * HandleAppException classifies the message, then drops it, shows it in a plain box, or fills a
 * TFormSERR, appends the text to the help-message file and runs the dialog modally. Continuing
 * just closes the dialog; ending the program goes through a replaceable terminate function held in
 * a static of this unit.
 */
#include "client/errordialog.h"

#include "client/clientapplication.h"
#include "platform/text/datetime.h"
#include "platform/text/encoding.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/formhost.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Changes only the bytes of A to Z. In UTF-8 the bytes of a Chinese character are all 0x80 or
// above, so such text passes through unharmed.
std::string LowerAscii(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text;
}

// Holds the one terminate function that SetTerminate swaps and BitBtnEndClick calls. As a
// function-local static it is built on first use, whatever the order in which other statics are
// initialised.
TFormSERR::TTerminate& Terminate() {
  static TFormSERR::TTerminate terminate;
  return terminate;
}

QString Notice() {
  // The path is escaped because it is pasted into HTML, where a "&" or "<" in a folder name would
  // be read as markup.
  const QString file = QString::fromStdString(HelpMessageFile().string()).toHtmlEscaped();
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
         "<title>非常抱歉</title><style>td { font-size: 9pt; font-family: 宋体; }</style></head><body>"
         "<table><tr><td><br>非常抱歉，程序运行过程中出现了意外错误。<br>可能操作有误，请联系系统管理员！"
         "<br>该错误信息将自动保存到" +
         file + "文件中</td></tr></table></body></html>";
}

}  // namespace

std::string RuntimePackageName() {
  // Asks the loader which file holds the address of qVersion and keeps only that file's name in
  // small letters. The lookup runs once; its result, even an empty one, serves every later call.
  static const std::string name = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&qVersion), &info) || !info.dli_fname) return std::string();
    return LowerAscii(fs::path(info.dli_fname).filename().string());
  }();
  return name;
}

TAppExceptionKind ClassifyAppException(const std::string& Message) {
  // Both sides of the library search are in small letters, so the match ignores case. An empty
  // library name has to be passed over, since it would be found in any text and every message
  // would be ignored.
  const std::string lower = LowerAscii(Message);
  // Messages of these libraries say nothing the user can act on.
  for (const std::string& library : {RuntimePackageName(), std::string("gdiplus.dll")})
    if (!library.empty() && lower.find(library) != std::string::npos) return TAppExceptionKind::Ignored;
  const std::string bytes = tarvix::text::toGb18030(Message);
  // The cast matters where char is signed: bytes from 0x80 up would be negative and never exceed
  // 0xB0. "中" starts with D6 and is a data error; "啊" starts with B0 and "Error" with 45, so both
  // go to the dialog.
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) > 0xB0) return TAppExceptionKind::DataError;
  return TAppExceptionKind::Dialog;
}

std::string DataErrorText(const std::string& Message) {
  return "发生了和数据相关的错误，具体提示信息为：" + LowerAscii(Message);
}

fs::path HelpMessageFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A variable that is set but empty counts as not set. Without HOME as well, the path starts at
  // the current directory.
  if (state && *state) return fs::path(state) / "tarvix" / "helpmessage.txt";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : ".") / ".local" / "state" / "tarvix" / "helpmessage.txt";
}

bool SaveHelpMessage(const fs::path& File, const std::string& Message) {
  std::error_code ignored;
  // The error is not looked at here: if the folder could not be made, opening the file fails and
  // gives false.
  fs::create_directories(File.parent_path(), ignored);
  std::ofstream out(File, std::ios::app | std::ios::binary);
  if (!out) return false;
  out << tarvix::text::formatDateTime("yyyy-mm-dd hh:nn:ss", tarvix::text::now()) << "\n" << Message << "\n";
  // Flushed before the stream is tested, since a full disk may show only when the buffered text is
  // really written.
  out.flush();
  return static_cast<bool>(out);
}

void HandleAppException(const std::string& Message) {
  // Covers the boxes and the dialog as well, so trouble while reporting one exception does not
  // raise another.
  try {
    switch (ClassifyAppException(Message)) {
      case TAppExceptionKind::Ignored:
        return;
      case TAppExceptionKind::DataError:
        ShowMessage(DataErrorText(Message));
        return;
      case TAppExceptionKind::Dialog:
        break;
    }
    TFormSERR form;
    // Filled and saved before the modal call blocks, so the entry is already on file if the user
    // chooses to end the program.
    form.RichEditDetail->append(QString::fromStdString(Message));
    // The dialog shows whether or not the file could be written.
    SaveHelpMessage(HelpMessageFile(), Message);
    ShowModal(&form);
  } catch (...) {
  }
}

TFormSERR::TFormSERR(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FormSERR");
  setWindowTitle("系统提示");
  // No close box: the user decides with one of the two buttons (or Escape, which goes on).
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  setSizeGripEnabled(true);

  auto* picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  auto* label = new QLabel("可能发生了与系统或网络相关的错误!", this);
  BitBtnOK = new QPushButton("继续(&O)", this);
  BitBtnOK->setObjectName("BitBtnOK");
  BitBtnOK->setDefault(true);
  BitBtnEnd = new QPushButton("结束程序(&F)", this);
  BitBtnEnd->setObjectName("BitBtnEnd");
  auto* more = new QPushButton("查看信息>>", this);
  more->hide();

  auto* group = new QGroupBox(" 详细信息(&D) ", this);
  RichEditDetail = new QTextEdit(group);
  RichEditDetail->setObjectName("RichEditDetail");
  RichEditDetail->setReadOnly(true);
  auto* remarkLabel = new QLabel("备  注", group);
  auto* remark = new QLineEdit(group);
  remarkLabel->hide();
  remark->hide();
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(RichEditDetail);

  // Below the details, past the dialog's normal height: seen when the dialog is enlarged.
  WebBrowser = new QTextBrowser(this);
  WebBrowser->setObjectName("WebBrowser");
  // With its height hint ignored, the browser takes only what the fixed 273 pixels of content
  // leave over: nothing at the opening size, 100 pixels when the dialog is 373 high.
  WebBrowser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

  auto* content = new QWidget(this);
  content->setFixedHeight(273);
  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addWidget(label, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnEnd);
  buttons->addWidget(more);
  buttons->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(group, 1);
  middle->addLayout(buttons);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->addLayout(top);
  contentLayout->addLayout(middle, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content);
  layout->addWidget(WebBrowser, 1);
  setMinimumSize(408, 273);
  resize(408, 273);

  connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnEnd, &QPushButton::clicked, this, &TFormSERR::BitBtnEndClick);
}

// Hands back the function that was set before, so a caller can restore it later. Passing an empty
// one brings back the immediate exit.
TFormSERR::TTerminate TFormSERR::SetTerminate(TTerminate Terminate_) {
  TTerminate previous = std::move(Terminate());
  Terminate() = std::move(Terminate_);
  return previous;
}

// The notice is loaded anew at each show event, so it names the help-message file as the
// environment gives it at that time.
void TFormSERR::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

void TFormSERR::FormActivate() {
  WebBrowser->clear();
  WebBrowser->setHtml(Notice());
}

void TFormSERR::BitBtnEndClick() {
  // Takes the installed handler away first, so an exception raised while the program is ending
  // goes to the standard error box and does not open this dialog again. Without a terminate
  // function, _Exit then stops the process with status 1, running no destructors or exit handlers.
  TClientApplication::SetExceptionHandler({});
  if (Terminate())
    Terminate()();
  else
    std::_Exit(1);
}
