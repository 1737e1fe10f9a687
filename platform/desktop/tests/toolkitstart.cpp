// The toolkit started as the desktop programs start it, for tst_toolkitlocale: writes to standard
// output what the C library's locale became, one "name value" a line, then shows a window titled
// " 登录", writes its "window <id>" and stays until standard input closes.

#include "platform/desktop/toolkitlanguage.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    tarvix::desktop::PrepareToolkitLanguage();
    QApplication app(argc, argv);
    tarvix::desktop::InstallToolkitLanguage(app);

    std::printf("codeset %s\n", ::nl_langinfo(CODESET));
    std::printf("ctype %s\n", std::setlocale(LC_CTYPE, nullptr));
    std::printf("time %s\n", std::setlocale(LC_TIME, nullptr));
    std::printf("wide %ld\n", static_cast<long>(std::mbstowcs(nullptr, "登录", 0)));

    QWidget window;
    window.setWindowTitle(QStringLiteral(" 登录"));
    window.resize(200, 100);
    window.show();
    // Waits for events, not for a time: a loaded machine only makes it slower.
    while (!window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);

    char byte;
    while (::read(0, &byte, 1) > 0) { }
    return 0;
}
