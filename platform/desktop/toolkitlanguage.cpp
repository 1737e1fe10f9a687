#include "platform/desktop/toolkitlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tarvix::desktop {

bool InstallToolkitLanguage(QCoreApplication& App)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // "qt" is the toolkit's catalogue of catalogues: it pulls in qtbase and the module texts.
    auto* translator = new QTranslator(&App);
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace tarvix::desktop
