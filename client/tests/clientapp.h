#pragma once

// The one application object of a client test program: the client's own class, with the event
// filters the client installs.

#include "client/clientapplication.h"
#include "tests/support/testapplication.h"

inline QApplication& ClientApp() { return tarvix::test::testApplication<TClientApplication>(); }

// A fixture's first base: the client's application object is made before anything the fixture
// makes asks for one.
struct TClientAppFirst {
    TClientAppFirst() { ClientApp(); }
};
