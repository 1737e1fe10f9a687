#pragma once

// The one application object of a widget test program, made on first use, of the class the
// program's code expects (the client's own, say). Never destroyed: at exit it would delete the
// input devices QTest made after statics they need are gone.

#include <QApplication>

#include <stdexcept>

namespace tarvix::test {

template <class Application = QApplication>
inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "tarvix_test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = []() -> QApplication* {
        if (QCoreApplication* existing = QCoreApplication::instance()) {
            if (auto* same = dynamic_cast<Application*>(existing))
                return same;
            throw std::logic_error("the test program already made an application object of another class");
        }
        return new Application(argc, argv);
    }();
    return *instance;
}

} // namespace tarvix::test
