/*
 * Shows modal message, text input and file dialogs, each of which an installed hook can answer
 * instead of a window. The message functions narrow down to one TMessageDialogRequest, which goes
 * to the message hook if there is one and otherwise to showForm, which builds, places and runs the
 * form. InputQuery shares the message hook but has its own form, and PromptForFileName has a
 * separate hook. The two Create functions only build and lay out a dialog with fixed pixel
 * geometry computed from the font, and the caller owns what they return.
 */
#include "zaru/core/dialogs.h"

#include "zaru/core/platconsts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>

#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A function-local static is constructed on first use, so a hook can be installed even while other
// globals are still being initialized.
TMessageDialogHook& messageHook() {
  static TMessageDialogHook hook;
  return hook;
}

TFileDialogHook& fileHook() {
  static TFileDialogHook hook;
  return hook;
}

struct ButtonInfo {
  TMsgDlgBtn Button;
  const char* Name;
  const char* Caption;
  // The code the dialog closes with. The Help entry has mrNone because its button leaves the
  // dialog open.
  int Result;
};

// Button order of the dialog, with their names and captions: the four every message of the client
// uses read in Chinese, as the platform's own boxes do; the rare ones keep the resource texts.
const ButtonInfo kButtons[] = {
    {mbYes, "Yes", PLAT_Consts::SYesButton, mrYes},
    {mbNo, "No", PLAT_Consts::SNoButton, mrNo},
    {mbOK, "OK", PLAT_Consts::SOKButton, mrOk},
    {mbCancel, "Cancel", PLAT_Consts::SCancelButton, mrCancel},
    {mbAbort, "Abort", PLAT_Consts::SMsgDlgAbort, mrAbort},
    {mbRetry, "Retry", PLAT_Consts::SMsgDlgRetry, mrRetry},
    {mbIgnore, "Ignore", PLAT_Consts::SMsgDlgIgnore, mrIgnore},
    {mbAll, "All", PLAT_Consts::SMsgDlgAll, mrAll},
    {mbNoToAll, "NoToAll", PLAT_Consts::SMsgDlgNoToAll, mrNoToAll},
    {mbYesToAll, "YesToAll", PLAT_Consts::SMsgDlgYesToAll, mrYesToAll},
    {mbHelp, "Help", PLAT_Consts::SMsgDlgHelp, mrNone},
};

// The client's look: a light grey face, pale buttons framed blue that turn amber under the mouse.
constexpr const char* kDialogStyle =
    "QDialog { background-color: #E1E1E1; }"
    "QPushButton { background-color: #F4F4F0; border: 1px solid #6A8DF4; }"
    "QPushButton:hover { border-color: #FFC73C; background-color: #FFC73C; }"
    "QPushButton:default { border-width: 2px; }";

QFont dialogFont() { return QFont("微软雅黑", 12); }

// False also when no application object exists or when it is a plain QCoreApplication or
// QGuiApplication, since widgets need a QApplication.
bool haveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QRect screenRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The fixed size lets the layout arithmetic go on when no primary screen is reported.
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The message form: Escape presses the cancel button (nothing without one), closing the window
// answers Cancel, Ctrl+C copies the dialog as text.
class TMessageForm : public QDialog {
 public:
  // Stays null when none of Cancel, No or OK is among the buttons.
  QPushButton* CancelButton = nullptr;
  QString Message;
  // Not owned here: the buttons are children of the form and are deleted with it. The order is the
  // order on screen, which DialogText repeats.
  std::vector<QPushButton*> Buttons;
  // Filled in by showForm after the form is built, so the Help button reads it at the moment of
  // the click.
  QString HelpFileName;

  QString DialogText() const {
    const QString line = QString(27, '-') + "\r\n";
    QString captions;
    // The '&' marks a keyboard shortcut in the caption and is taken out of the copied text.
    for (QPushButton* b : Buttons) captions += QString(b->text()).remove('&') + "   ";
    return line + windowTitle() + "\r\n" + line + Message + "\r\n" + line + captions + "\r\n" + line;
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->matches(QKeySequence::Copy) || (e->key() == Qt::Key_C && (e->modifiers() & Qt::ControlModifier))) {
      QApplication::beep();
      QGuiApplication::clipboard()->setText(DialogText());
      return;
    }
    if (e->key() == Qt::Key_Escape) {
      if (CancelButton) CancelButton->click();
      // Returns even without a cancel button, because QDialog's own handling of Escape would call
      // reject and close the form.
      return;
    }
    QDialog::keyPressEvent(e);
  }
  // Qt calls this when the window is closed. The override makes exec return mrCancel instead of
  // QDialog::Rejected, even if the form has no Cancel button: a Yes/No box closed by its frame
  // answers mrCancel, while Escape there answers mrNo.
  void reject() override { done(mrCancel); }
};

QPushButton* addButton(TMessageForm* form, const char* name, const QString& caption, int width, int height) {
  auto* button = new QPushButton(caption, form);
  button->setObjectName(name);
  // With auto-default on, Qt would make whichever button has the focus the default one, and Enter
  // would follow the focus instead of the button chosen in CreateMessageDialog.
  button->setAutoDefault(false);
  button->resize(width, height);
  form->Buttons.push_back(button);
  return button;
}

// The returned icon has a meaning only when any comes back true. For mtCustom it is just a
// placeholder.
QStyle::StandardPixmap iconOf(TMsgDlgType type, bool& any) {
  any = true;
  switch (type) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom: break;
  }
  any = false;
  return QStyle::SP_MessageBoxInformation;
}

QString applicationTitle() {
  const QString title = QGuiApplication::applicationDisplayName();
  return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

int showForm(const TMessageDialogRequest& r) {
  if (!haveWidgets()) {
    // No windows in this process: the message still must not be lost.
    std::cerr << r.Msg << std::endl;
    return mrNone;
  }
  std::unique_ptr<QDialog> form(CreateMessageDialog(r.Msg, r.DlgType, r.Buttons));
  // The cast holds because CreateMessageDialog creates a TMessageForm. It must change along with
  // that function.
  auto* message = static_cast<TMessageForm*>(form.get());
  message->HelpFileName = QString::fromStdString(r.HelpFileName);
  if (!r.Caption.empty()) form->setWindowTitle(QString::fromStdString(r.Caption));
  // The form arrives centred, and a negative coordinate keeps the centring on that axis. With X =
  // 100 and Y = -1 the left edge goes to 100 and the vertical position stays.
  if (r.X >= 0) form->move(r.X, form->y());
  if (r.Y >= 0) form->move(form->x(), r.Y);
  return form->exec();
}

// The hook's answer, else the dialog's.
int answer(const TMessageDialogRequest& r) { return messageHook() ? messageHook()(r) : showForm(r); }

}  // namespace

// Hands back the previous hook so that a caller can reinstall it later. An empty hook brings the
// real dialogs back.
TMessageDialogHook SetMessageDialogHook(TMessageDialogHook hook) { return std::exchange(messageHook(), std::move(hook)); }

TFileDialogHook SetFileDialogHook(TFileDialogHook hook) { return std::exchange(fileHook(), std::move(hook)); }

// Warnings share the error title and confirmations the hint title. An empty answer makes
// CreateMessageDialog use the application's title.
std::string DialogTypeCaption(TMsgDlgType DlgType) {
  switch (DlgType) {
    case TMsgDlgType::mtWarning:
    case TMsgDlgType::mtError: return PLAT_Consts::SErrorTitle;
    case TMsgDlgType::mtInformation:
    case TMsgDlgType::mtConfirmation: return PLAT_Consts::SHintTitle;
    case TMsgDlgType::mtCustom: return "";
  }
  return "";
}

// Picks the button that Enter presses, by this order of preference and not by screen order: Yes
// and No give Yes, OK and Cancel give OK. The empty value returned when none is present matches no
// button on the form.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons) {
  for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
    if (Buttons & b) return b;
  return TMsgDlgBtn{};
}

// Picks the button that Escape presses. Yes and No give No, and a lone OK is its own cancel
// button, so Escape dismisses a simple message with mrOk.
TMsgDlgBtn CancelButtonOf(TMsgDlgButtons Buttons) {
  for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK})
    if (Buttons & b) return b;
  return TMsgDlgBtn{};
}

QDialog* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  auto* form = new TMessageForm;
  // The font has to be set before the metrics are taken, since the whole layout is derived from
  // it.
  form->setFont(dialogFont());
  form->setStyleSheet(kDialogStyle);
  form->Message = QString::fromStdString(Msg);
  const std::string caption = DialogTypeCaption(DlgType);
  form->setWindowTitle(caption.empty() ? applicationTitle() : QString::fromStdString(caption));

  // Metrics in dialog units: a quarter of the average character width, an eighth of its height.
  const QFontMetrics metrics(form->font());
  // The average width over the 52 letters. If they measure 520 pixels, unitX is 10, and with a
  // unitY of 20 both margins are 20, both spacings 25, buttons at least 125 wide and 35 high, with
  // gaps of 10. The products are formed before the division so that rounding loses less: 50 * 7 /
  // 4 is 87, while 50 * (7 / 4) would be 50.
  const int unitX = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  const int unitY = metrics.height();
  const int horzMargin = 8 * unitX / 4, vertMargin = 8 * unitY / 8;
  const int horzSpacing = 10 * unitX / 4, vertSpacing = 10 * unitY / 8;
  const int buttonHeight = 14 * unitY / 8, buttonSpacing = 4 * unitX / 4;
  // One width serves all the buttons shown: the standard one, or the widest caption plus 8 pixels
  // if that is larger.
  int buttonWidth = 50 * unitX / 4;
  for (const ButtonInfo& b : kButtons)
    if (Buttons & b.Button)
      buttonWidth = std::max(buttonWidth, metrics.horizontalAdvance(QString::fromUtf8(b.Caption).remove('&')) + 8);

  // Wraps the message at half the screen width. The zero height is only a start, as the returned
  // rectangle grows to hold all the lines.
  const QRect text = metrics.boundingRect(QRect(0, 0, screenRect().width() / 2, 0),
                                          Qt::TextWordWrap | Qt::AlignLeft, form->Message);
  int iconTextWidth = text.width(), iconTextHeight = text.height();
  bool withIcon = false;
  const QStyle::StandardPixmap icon = iconOf(DlgType, withIcon);
  if (withIcon) {
    auto* image = new QLabel(form);
    image->setObjectName("Image");
    image->setPixmap(form->style()->standardIcon(icon).pixmap(32, 32));
    image->setGeometry(horzMargin, vertMargin, 32, 32);
    iconTextWidth += 32 + horzSpacing;
    iconTextHeight = std::max(iconTextHeight, 32);
  }
  auto* label = new QLabel(form->Message, form);
  label->setObjectName("Message");
  label->setWordWrap(true);
  // The difference is the room taken by the icon and its spacing, 32 + 25 = 57 in the example
  // above, or 0 without an icon.
  label->setGeometry(iconTextWidth - text.width() + horzMargin, vertMargin, text.width(), text.height());

  int count = 0;
  for (const ButtonInfo& b : kButtons)
    if (Buttons & b.Button) ++count;
  // The inner max keeps the gap count from going negative when no button is chosen. Two buttons of
  // 125 with a gap of 10 make 260. If icon and text need 257, the client width is 260 + 2 * 20 =
  // 300.
  const int groupWidth = buttonWidth * count + buttonSpacing * std::max(0, count - 1);
  const int clientWidth = std::max(iconTextWidth, groupWidth) + horzMargin * 2;
  form->setFixedSize(clientWidth, iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2);

  // Centres the row of buttons: (300 - 260) / 2 puts the first at 20 and the next at 20 + 125 + 10
  // = 155.
  int x = (clientWidth - groupWidth) / 2;
  // Walks the table, so the buttons appear in its order whatever order the caller combined the
  // flags in.
  for (const ButtonInfo& b : kButtons) {
    if (!(Buttons & b.Button)) continue;
    QPushButton* button = addButton(form, b.Name, QString::fromUtf8(b.Caption), buttonWidth, buttonHeight);
    button->move(x, iconTextHeight + vertMargin + vertSpacing);
    x += buttonWidth + buttonSpacing;
    if (b.Button == DefaultButtonOf(Buttons)) {
      button->setDefault(true);
      button->setFocus();
    }
    if (b.Button == CancelButtonOf(Buttons)) form->CancelButton = button;
    if (b.Button == mbHelp) {
      QObject::connect(button, &QPushButton::clicked, form, [form] {
        if (!form->HelpFileName.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(form->HelpFileName));
      });
    } else {
      // Copied into the handler by value. Passing it to done ends exec, which returns it to
      // showForm.
      const int result = b.Result;
      QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
    }
  }
  const QRect screen = screenRect();
  // The screen's own origin is added because the primary screen need not start at 0, 0.
  form->move(screen.x() + (screen.width() - form->width()) / 2, screen.y() + (screen.height() - form->height()) / 2);
  return form;
}

// Common end of the MessageDlg family. HelpCtx travels in the request, where a hook can read it.
int MessageDlgPosHelp(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                      const std::string& HelpFileName) {
  TMessageDialogRequest r;
  r.Msg = Msg;
  r.DlgType = DlgType;
  r.Buttons = Buttons;
  r.X = X;
  r.Y = Y;
  r.HelpCtx = HelpCtx;
  r.HelpFileName = HelpFileName;
  return answer(r);
}

// Differs from the MessageDlg functions in giving its own title, which showForm sets over the one
// derived from the type. An empty Caption keeps the derived title.
int MessageBoxDlg(const std::string& Msg, const std::string& Caption, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  TMessageDialogRequest r;
  r.Msg = Msg;
  r.Caption = Caption;
  r.DlgType = DlgType;
  r.Buttons = Buttons;
  return answer(r);
}

int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y) {
  return MessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, X, Y, "");
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  // The two -1 values leave the form centred.
  return MessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, -1, -1, "");
}

void ShowMessagePos(const std::string& Msg, int X, int Y) {
  // mtCustom means no icon and the application's title.
  MessageDlgPos(Msg, TMsgDlgType::mtCustom, mbOK, 0, X, Y);
}

void ShowMessage(const std::string& Msg) {
  // Only a message equal to the whole constant is replaced. One that merely contains it is shown
  // as it is.
  ShowMessagePos(Msg == PLAT_Consts::SCatastrophicFailure ? PLAT_Consts::SCatastrophicFailureShown : Msg, -1, -1);
}

void ShowMessageFmt(const std::string& Msg, std::initializer_list<tarvix::text::FormatArg> Args) {
  ShowMessage(tarvix::text::formatText(Msg, Args));
}

// The layout runs from top to bottom, each part placed below the geometry of the one before, so a
// prompt that wraps onto more lines pushes the edit and the buttons down and makes the form
// taller.
QDialog* CreateInputQueryDialog(const std::string& Caption, const std::string& Prompt, const std::string& Value) {
  auto* form = new QDialog;
  form->setFont(dialogFont());
  form->setStyleSheet(kDialogStyle);
  form->setWindowTitle(QString::fromStdString(Caption));
  const QFontMetrics metrics(form->font());
  const int unitX = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  const int unitY = metrics.height();
  const int margin = 8 * unitX / 4;
  const int width = 180 * unitX / 4;

  auto* prompt = new QLabel(QString::fromStdString(Prompt), form);
  prompt->setObjectName("Prompt");
  prompt->setWordWrap(true);
  const int promptHeight = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, prompt->text()).height();
  prompt->setGeometry(margin, 8 * unitY / 8, width, promptHeight);

  auto* edit = new QLineEdit(form);
  // InputQuery finds the edit by this name to read the result, so both places must agree.
  edit->setObjectName("Edit");
  // A longer initial Value is cut to this length as well. InputQuery applies the same limit to an
  // answer from the hook.
  edit->setMaxLength(255);
  edit->setText(QString::fromStdString(Value));
  edit->selectAll();
  const int editTop = prompt->geometry().bottom() + 4 * unitY / 8;
  edit->setGeometry(margin, editTop, width, 12 * unitY / 8 + 4);

  const int buttonTop = edit->geometry().bottom() + 15 * unitY / 8;
  const int buttonWidth = 50 * unitX / 4, buttonHeight = 14 * unitY / 8;
  // In Chinese like the message boxes' buttons.
  auto* ok = new QPushButton(QString::fromUtf8(PLAT_Consts::SOKButton), form);
  ok->setObjectName("OK");
  ok->setDefault(true);
  // The buttons sit evenly around the middle of the form. With unitX 10 the width is 450 and the
  // middle 245: OK covers 100 to 225 and Cancel starts at 265, 20 pixels away on either side.
  ok->setGeometry(width / 2 + margin - buttonWidth - 2 * unitX, buttonTop, buttonWidth, buttonHeight);
  auto* cancel = new QPushButton(QString::fromUtf8(PLAT_Consts::SCancelButton), form);
  cancel->setObjectName("Cancel");
  cancel->setGeometry(width / 2 + margin + 2 * unitX, buttonTop, buttonWidth, buttonHeight);
  QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
  form->setFixedSize(width + 2 * margin, buttonTop + buttonHeight + 8 * unitY / 8);
  edit->setFocus();
  return form;
}

// Value is written only when the answer is accepted. The hook is asked before the check for
// widgets, so it also works in a process without windows.
bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  if (messageHook()) {
    // The hook writes into this copy, so a cancelled query leaves the caller's text alone. The
    // pointer in the request is good only during the call.
    std::string answer = Value;
    TMessageDialogRequest r;
    r.Msg = Prompt;
    r.DlgType = TMsgDlgType::mtCustom;
    r.Buttons = mbOK | mbCancel;
    r.Input = true;
    r.Caption = Caption;
    r.Value = &answer;
    if (messageHook()(r) != mrOk) return false;
    // The edit holds at most 255 characters, whatever the hook wrote.
    Value = QString::fromStdString(answer).left(255).toStdString();
    return true;
  }
  if (!haveWidgets()) return false;
  std::unique_ptr<QDialog> form(CreateInputQueryDialog(Caption, Prompt, Value));
  if (form->exec() != QDialog::Accepted) return false;
  Value = form->findChild<QLineEdit*>("Edit")->text().toStdString();
  return true;
}

std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
  std::string value = Default;
  // The result can be ignored because value still holds Default when the query is cancelled or
  // cannot be shown.
  InputQuery(Caption, Prompt, value);
  return value;
}

// Turns description and pattern pairs separated by '|' into Qt's form:
// "Images|*.png;*.jpg|All|*.*" becomes "Images (*.png *.jpg);;All (*.*)".
std::string QtFilterOf(const std::string& Filter) {
  if (Filter.empty()) return "All files (*)";
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = Filter.find('|', start);
    parts.push_back(Filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    // Leaves only after the piece behind the last bar has been stored.
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string desc = parts[i];
    // An odd last piece has no pattern and is passed on as a bare description.
    std::string pattern = i + 1 < parts.size() ? parts[i + 1] : "";
    for (char& c : pattern)
      if (c == ';') c = ' ';
    // A description that already shows its pattern is not given it twice: "Text (*.txt)|*.txt"
    // stays "Text (*.txt)".
    if (!pattern.empty() && desc.find("(" + pattern + ")") == std::string::npos) desc += " (" + pattern + ")";
    if (!out.empty()) out += ";;";
    out += desc;
  }
  return out;
}

bool PromptForFileName(std::string& FileName, const std::string& Filter, const std::string& DefaultExt,
                       const std::string& Title, const std::string& InitialDir, bool SaveDialog) {
  // The hook replaces the dialog completely. It gets the filter in its '|' form, and its result is
  // returned unchanged.
  if (fileHook()) return fileHook()(FileName, Filter, SaveDialog);
  QFileDialog dialog(nullptr, QString::fromStdString(Title), QString::fromStdString(InitialDir),
                     QString::fromStdString(QtFilterOf(Filter)));
  dialog.setAcceptMode(SaveDialog ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet, while opening requires an existing file.
  dialog.setFileMode(SaveDialog ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
  // FileName keeps its old value when the dialog is cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().first().toStdString();
  return true;
}
