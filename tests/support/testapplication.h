#pragma once

// The one application object of a widget test program, made on first use. Never destroyed: at
// exit it would delete the input devices QTest made after statics they need are gone.

#include <QApplication>

namespace tarvix::test {

inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "tarvix_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance =
        QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance()) : new QApplication(argc, argv);
    return *instance;
}

} // namespace tarvix::test
