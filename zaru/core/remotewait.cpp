#include "zaru/core/remotewait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>

namespace {

using Clock = std::chrono::steady_clock;

struct WaitState {
  int depth = 0;       // waits in progress; one may nest in another
  int loopLevel = -1;  // the event loop the innermost wait runs in
  Clock::time_point since;
  bool cursorShown = false;
  QObject* filter = nullptr;
};

// The user-interface thread's alone: calls wait there and nowhere else.
WaitState& State() {
  static WaitState state;
  return state;
}

bool InUserInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// Input is dropped where it would reach a widget, after the window has done its own bookkeeping
// (which widget holds the mouse, which popup closes), so nothing is left half pressed.
class InputDrop final : public QObject {
 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // A dialog opened meanwhile runs a loop of its own, and its input is its own.
    if (QThread::currentThread()->loopLevel() != State().loopLevel) return false;
    const QEvent::Type type = Event->type();
    if (type == QEvent::Shortcut) return true;
    if (!Watched->isWidgetType()) return false;
    if (type == QEvent::Close && Event->spontaneous()) {
      Event->ignore();
      return true;
    }
    return IsUserInput(type);
  }
};

}  // namespace

TRemoteWait::TRemoteWait() {
  if (!InUserInterfaceThread()) return;
  FActive = true;
  WaitState& state = State();
  FPreviousLoopLevel = state.loopLevel;
  state.loopLevel = QThread::currentThread()->loopLevel();
  if (state.depth++ > 0) return;
  state.since = Clock::now();
  state.cursorShown = false;
  state.filter = new InputDrop;
  QCoreApplication::instance()->installEventFilter(state.filter);
}

TRemoteWait::~TRemoteWait() {
  if (!FActive) return;
  WaitState& state = State();
  state.loopLevel = FPreviousLoopLevel;
  if (--state.depth > 0) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(state.filter);
  delete state.filter;
  state.filter = nullptr;
  if (state.cursorShown) QGuiApplication::restoreOverrideCursor();
  state.cursorShown = false;
}

bool TRemoteWait::Waiting() { return State().depth > 0; }

void TRemoteWait::ProcessEvents() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  WaitState& state = State();
  if (state.depth > 0 && !state.cursorShown && InUserInterfaceThread() && qobject_cast<QGuiApplication*>(app) &&
      Clock::now() - state.since >= CursorDelay) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    state.cursorShown = true;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}
