/*
 * Sets up the application's look and wraps event delivery so that an exception thrown in an event
 * handler ends in HandleException rather than unwinding through Qt's event loop. The error then
 * goes to the installed handler, or to a message box if there is none. Hint timing is set
 * separately through SetHintTimes, which needs the application object to exist.
 */
#include "client/clientapplication.h"

#include "platform/desktop/doubleclicks.h"
#include "platform/desktop/programicon.h"
#include "platform/desktop/toolkitlanguage.h"
#include "zaru/core/applicationstyle.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/paintthreads.h"

#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <utility>

namespace {

// A function-local static is built on first use, so a handler can be set before the application is
// constructed.
TClientApplication::TExceptionHandler& Handler() {
  static TClientApplication::TExceptionHandler handler;
  return handler;
}

// Shows each widget's hint for the chosen time instead of Qt's, which depends on its length.
class THintHidePause : public QObject {
 public:
  THintHidePause(QObject* parent, int hidePause) : QObject(parent), hidePause_(hidePause) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Returning false leaves the event to Qt; returning true below stops Qt from showing the hint
    // again with its own duration.
    if (event->type() != QEvent::ToolTip || !widget || widget->toolTip().isEmpty()) return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget, {}, hidePause_);
    return true;
  }

 private:
  int hidePause_;
};

}  // namespace

void SetHintTimes(int PauseMs, int HidePauseMs) {
  QApplication::setStyle(new TApplicationStyle(PauseMs));
  static QPointer<THintHidePause> filter;
  // Deleting the earlier filter also uninstalls it, so repeated calls leave one filter with the
  // latest time. The QPointer turns null if the application already destroyed it.
  delete filter.data();
  filter = new THintHidePause(qApp, HidePauseMs);
  qApp->installEventFilter(filter);
}

TClientApplication::TClientApplication(int& argc, char** argv) : QApplication(argc, argv) {
  tarvix::desktop::InstallToolkitLanguage(*this);
  tarvix::desktop::KeepDoubleClicksOnOneWidget(*this);
  setWindowIcon(tarvix::desktop::ProgramIcon());
  KeepPaintFillsOnOneHelperThread();
  setStyle(new TApplicationStyle());
}

bool TClientApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (!THoverRepair::Watches(event->type())) return QApplication::notify(receiver, event);
    // The receiver may go while it handles the event.
    const QPointer<QObject> alive(receiver);
    const bool handled = QApplication::notify(receiver, event);
    if (alive) FHoverRepair.Handled(alive, event);
    return handled;
  } catch (const std::exception& e) {
    HandleException(e.what());
  } catch (...) {
    HandleException("未知的错误");
  }
  // After an exception the event counts as not handled.
  return false;
}

void TClientApplication::SetExceptionHandler(TExceptionHandler Handler_) { Handler() = std::move(Handler_); }

void TClientApplication::HandleException(const std::string& Message) {
  if (Handler())
    Handler()(Message);
  else
    MessageDlg(Message, TMsgDlgType::mtError, mbOK);
}
