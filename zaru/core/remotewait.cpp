/*
 * Keeps the user interface responsive while a remote call waits in its thread. A TRemoteWait marks
 * the call in progress, ProcessEvents delivers events meanwhile, and AfterWait stores work that
 * the end of the wait queues to the event loop. TInputDrop works apart from the wait: while one
 * exists, an application-wide filter discards user input. Both keep their state in the one
 * WaitState.
 */
#include "zaru/core/remotewait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct PutOff {
  QPointer<QObject> context;
  std::function<void()> work;
  bool queued = false;  // handed to the event loop, the wait being over
};

struct WaitState {
  bool waiting = false;  // one call at a time: the others are refused
  Clock::time_point since;
  bool cursorShown = false;
  std::vector<PutOff> putOff;
  int drops = 0;           // input drops in force; one may nest in another
  int dropLoopLevel = -1;  // the event loop the innermost one was made in
  QObject* dropFilter = nullptr;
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

// What the window hands on to a widget only after it has moved the focus (a press, a wheel turn)
// or what it hands straight to the focused widget (keys).
bool MovesTheFocus(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return MovesTheFocus(type);
  }
}

class InputFilter final : public QObject {
 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Only events of the loop the innermost drop was made in are filtered. A dialog run meanwhile
    // has its own, deeper loop and so still takes input.
    if (QThread::currentThread()->loopLevel() != State().dropLoopLevel) return false;
    const QEvent::Type type = Event->type();
    if (type == QEvent::Shortcut) return true;
    // A QWindow sees input before its widget does. Releases and moves pass here and are discarded
    // once they reach the widget.
    if (Watched->isWindowType()) return MovesTheFocus(type);
    if (!Watched->isWidgetType()) return false;
    // Spontaneous means the window system asked for the close; a close() made by the program still
    // goes through. Without ignore() the event would count as accepted.
    if (type == QEvent::Close && Event->spontaneous()) {
      Event->ignore();
      return true;
    }
    return IsUserInput(type);
  }
};

std::string Refusal(std::string_view Function) {
  return std::string(Function) + ": 上一个请求还在等待服务器的回答, 本请求没有发出.";
}

// Runs the work put off for the context, or puts it off again when a call waits once more.
void RunPutOff(QObject* Context) {
  std::vector<PutOff>& putOff = State().putOff;
  const auto found =
      std::find_if(putOff.begin(), putOff.end(), [&](const PutOff& item) { return item.context == Context; });
  if (found == putOff.end()) return;
  if (TRemoteWait::Waiting()) {
    // Clearing the flag lets QueuePutOff hand this entry over again when the new wait ends.
    found->queued = false;
    return;
  }
  // Taken out of the list before it runs, since the work may start a wait or put off more work and
  // so change the vector.
  std::function<void()> work = std::move(found->work);
  putOff.erase(found);
  work();
}

void QueuePutOff() {
  std::vector<PutOff>& putOff = State().putOff;
  // Work whose context has been destroyed is dropped without running.
  std::erase_if(putOff, [](const PutOff& item) { return !item.context; });
  for (PutOff& item : putOff) {
    if (item.queued) continue;
    item.queued = true;
    QObject* context = item.context;
    // Queued because this is reached from a destructor: the work runs later, from the event loop.
    // Qt discards the call if the context is destroyed first.
    QMetaObject::invokeMethod(context, [context] { RunPutOff(context); }, Qt::QueuedConnection);
  }
}

}  // namespace

TInputDrop::TInputDrop() {
  if (!InUserInterfaceThread()) return;
  FActive = true;
  WaitState& state = State();
  // Drops must end in reverse order of creation. One made at level 1 saves -1; one nested at level
  // 2 saves 1 and puts it back when it ends, and the filter stays until the count returns to 0.
  FPreviousLoopLevel = state.dropLoopLevel;
  state.dropLoopLevel = QThread::currentThread()->loopLevel();
  if (state.drops++ > 0) return;
  state.dropFilter = new InputFilter;
  QCoreApplication::instance()->installEventFilter(state.dropFilter);
}

TInputDrop::~TInputDrop() {
  if (!FActive) return;
  WaitState& state = State();
  state.dropLoopLevel = FPreviousLoopLevel;
  if (--state.drops > 0) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(state.dropFilter);
  delete state.dropFilter;
  state.dropFilter = nullptr;
}

void TInputDrop::ProcessPendingEvents() {
  const TInputDrop drop;
  QCoreApplication::processEvents();
}

TRemoteWait::TRemoteWait(std::string_view Function) {
  if (!InUserInterfaceThread()) return;
  WaitState& state = State();
  // Thrown before anything is changed, and a constructor that throws gets no destructor call, so
  // the wait already running stays intact.
  if (state.waiting) throw std::runtime_error(Refusal(Function));
  FActive = true;
  state.waiting = true;
  state.since = Clock::now();
  state.cursorShown = false;
}

TRemoteWait::~TRemoteWait() {
  if (!FActive) return;
  WaitState& state = State();
  state.waiting = false;
  // Qt stacks override cursors, so this must match exactly one setOverrideCursor.
  if (state.cursorShown) QGuiApplication::restoreOverrideCursor();
  state.cursorShown = false;
  QueuePutOff();
}

bool TRemoteWait::Waiting() { return State().waiting; }

void TRemoteWait::ProcessEvents() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  WaitState& state = State();
  // The wait cursor appears only once the call has lasted CursorDelay, and cursorShown keeps later
  // rounds from stacking another.
  if (state.waiting && !state.cursorShown && InUserInterfaceThread() && qobject_cast<QGuiApplication*>(app) &&
      Clock::now() - state.since >= CursorDelay) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    state.cursorShown = true;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TRemoteWait::AfterWait(QObject* Context, std::function<void()> Work) {
  if (!InUserInterfaceThread()) {
    Work();
    return;
  }
  std::vector<PutOff>& putOff = State().putOff;
  // One entry per context: while earlier work is pending, even if already queued after the wait,
  // the new work is discarded and the earlier kept.
  if (std::any_of(putOff.begin(), putOff.end(), [&](const PutOff& item) { return item.context == Context; })) return;
  if (!Waiting()) {
    Work();
    return;
  }
  putOff.push_back({Context, std::move(Work)});
}
