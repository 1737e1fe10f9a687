#pragma once

// A remote call waits for its reply in the user-interface thread with the event loop running, so
// the windows repaint and the reply gets in; no handler of the program expects to be run again
// meanwhile. The connection holds a TRemoteWait for as long as a call waits. Until it ends the
// user's clicks, keys and window closings reach no window (they are dropped, not kept: kept, they
// would repeat a click on whatever the call put in its place), and a wait cursor shows once the
// wait has lasted CursorDelay. Painting, timers, sockets and deferred deletes keep flowing, so
// periodic work asks Waiting() and lets its tick pass rather than start a call of its own.

#include "zaru/core/zaru_global.h"

#include <chrono>

class ZARU_EXPORT TRemoteWait {
 public:
  static constexpr std::chrono::milliseconds CursorDelay{400};

  TRemoteWait();
  ~TRemoteWait();
  TRemoteWait(const TRemoteWait&) = delete;
  TRemoteWait& operator=(const TRemoteWait&) = delete;

  // Whether a call of this process waits for its reply.
  static bool Waiting();
  // One turn of the event loop for the waiting call.
  static void ProcessEvents();

 private:
  bool FActive = false;
  int FPreviousLoopLevel = 0;
};
