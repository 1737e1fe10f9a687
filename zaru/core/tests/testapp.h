#pragma once

// The one application object of a widget test program.

#include "tests/support/testapplication.h"

inline QApplication& TestApp() { return tarvix::test::testApplication(); }

// What the event loop does between two user actions: widgets closed with deleteLater go.
inline void ProcessDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
