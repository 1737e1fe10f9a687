#pragma once

// The last stop of an exception that reached the client's event loop: messages of platform
// libraries are dropped, messages in Chinese are shown as data errors in a plain box, and every
// other message opens the error dialog, which lets the user go on or end the program. The
// dialog's message is also appended to the help-message file for the administrator.

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QPushButton;
class QTextBrowser;
class QTextEdit;

enum class TAppExceptionKind {
  Ignored,    // from a platform library
  DataError,  // begins with a Chinese character after the first row of the GB2312 table
  Dialog,     // anything else, the empty message too
};

// The file name of the platform's runtime library (Qt's core library) in small letters, as the
// process loaded it; empty when it cannot be told.
std::string RuntimePackageName();

// Which way a message goes: its GB18030 first byte against "啊" (B0 A1), whose row and everything
// before it (Latin letters, digits, symbols) count as not Chinese.
TAppExceptionKind ClassifyAppException(const std::string& Message);

// What the data box says: the prefix and the message with its Latin letters made small.
std::string DataErrorText(const std::string& Message);

// $XDG_STATE_HOME/tarvix/helpmessage.txt, ~/.local/state when that is not set.
std::filesystem::path HelpMessageFile();
// Appends a line with the time and the message; false when the file cannot be written.
bool SaveHelpMessage(const std::filesystem::path& File, const std::string& Message);

// The handler of every exception message that reaches the application; it raises nothing.
void HandleAppException(const std::string& Message);

class TFormSERR : public QDialog {
  Q_OBJECT

 public:
  explicit TFormSERR(QWidget* Parent = nullptr);

  // How the program ends at "结束程序(&F)"; the process ends at once unless a test sets another.
  using TTerminate = std::function<void()>;
  static TTerminate SetTerminate(TTerminate Terminate);

  QTextEdit* RichEditDetail;
  QTextBrowser* WebBrowser;
  QPushButton* BitBtnOK;
  QPushButton* BitBtnEnd;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FormActivate();
  void BitBtnEndClick();
};
