#pragma once

// The one application object of a widget test program. It is never freed: destroying it during
// exit, after Qt's own statics, crashes.

#include <QApplication>

inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "zaru-core-test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

// What the event loop does between two user actions: widgets closed with deleteLater go.
inline void ProcessDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
