#include "client/clientapplication.h"

#include "zaru/core/dialogs.h"

#include <utility>

namespace {

TClientApplication::TExceptionHandler& Handler() {
  static TClientApplication::TExceptionHandler handler;
  return handler;
}

}  // namespace

TClientApplication::TClientApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TClientApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    HandleException(e.what());
  } catch (...) {
    HandleException("未知的错误");
  }
  return false;
}

void TClientApplication::SetExceptionHandler(TExceptionHandler Handler_) { Handler() = std::move(Handler_); }

void TClientApplication::HandleException(const std::string& Message) {
  if (Handler())
    Handler()(Message);
  else
    MessageDlg(Message, TMsgDlgType::mtError, mbOK);
}
