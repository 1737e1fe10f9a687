#include "platform/desktop/toolkitlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarvix::desktop {

bool InstallToolkitTranslations(QCoreApplication& App)
{
    // "qt" is the toolkit's catalogue of catalogues: it pulls in qtbase and the module texts.
    auto* translator = new QTranslator(&App);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tarvix::desktop
