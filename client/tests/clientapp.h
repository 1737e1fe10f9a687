#pragma once

// The one application object of a client test program: the client's own class.

#include "client/clientapplication.h"
#include "tests/support/testapplication.h"

inline QApplication& ClientApp() { return tarvix::test::testApplication<TClientApplication>(); }
