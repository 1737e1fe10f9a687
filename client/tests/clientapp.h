#pragma once

// The one application object of a client test program, the client's own class. It is never freed:
// destroying it during exit, after Qt's own statics, crashes.

#include "client/clientapplication.h"

inline QApplication& ClientApp() {
  static int argc = 1;
  static char name[] = "client-test";
  static char* argv[] = {name, nullptr};
  static auto* application = new TClientApplication(argc, argv);
  return *application;
}
