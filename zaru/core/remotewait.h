#pragma once

// A remote call waits for its reply in the user-interface thread with the event loop running, so
// the windows repaint and the reply gets in; no handler of the program expects to be run again
// meanwhile. The connection holds a TRemoteWait for as long as a call waits. Until it ends the
// user's input reaches no window (TInputDrop), and a wait cursor shows once the wait has lasted
// CursorDelay. Painting, timers, sockets, window activations and deferred deletes keep flowing:
// periodic work asks Waiting() and lets its tick pass, and work that comes with an activation is
// put off with AfterWait. A call that starts all the same while another waits is refused: run
// inside the other's wait, it would run inside whatever handler made the other call.

#include "zaru/core/zaru_global.h"

#include <chrono>
#include <functional>
#include <string_view>

class QObject;

// While a TInputDrop lives, the user's input to the windows of the event loop it was made in
// reaches no handler of the program. It is dropped, not kept: kept, it would land on whatever the
// work under way put in its place. Presses, wheel turns and keys are dropped at the window, before
// the toolkit gives the focus to the widget under them, so no widget is left and no leaving
// handler runs (an edit committing its choice, a grid closing its cell editor). Releases and moves
// let the window keep its own bookkeeping (which widget holds the mouse) and are dropped where they
// would reach a widget. Shortcuts and the user's window closings go too. A dialog opened meanwhile
// runs a loop of its own, and its input is its own.
class ZARU_EXPORT TInputDrop {
 public:
  TInputDrop();
  ~TInputDrop();
  TInputDrop(const TInputDrop&) = delete;
  TInputDrop& operator=(const TInputDrop&) = delete;

  // Lets the pending events run with the user's input dropped.
  static void ProcessPendingEvents();

 private:
  bool FActive = false;
  int FPreviousLoopLevel = 0;
};

class ZARU_EXPORT TRemoteWait {
 public:
  static constexpr std::chrono::milliseconds CursorDelay{400};

  // Throws, naming the function, when a call of the user-interface thread waits already.
  explicit TRemoteWait(std::string_view Function);
  ~TRemoteWait();
  TRemoteWait(const TRemoteWait&) = delete;
  TRemoteWait& operator=(const TRemoteWait&) = delete;

  // Whether a call of this process waits for its reply.
  static bool Waiting();
  // One turn of the event loop for the waiting call.
  static void ProcessEvents();
  // Runs work that may call the server now when no call waits, else once the wait is over, queued
  // behind the handler that made the call. Asked for again before it ran, for the same context,
  // it runs once; gone with its context, it does not run.
  static void AfterWait(QObject* Context, std::function<void()> Work);

 private:
  bool FActive = false;
  TInputDrop FInput;
};
