#include "platform/desktop/toolkitlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace tarvix::desktop {

namespace {

// The file lists' kinds, which the shipped catalogue leaves in English.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* text;
        } texts[] = {{"Drive", "驱动器"}, {"File", "文件"}, {"Folder", "文件夹"}, {"Shortcut", "快捷方式"},
            {"Unknown", "未知"}};
        for (const auto& t : texts)
            if (std::strcmp(source, t.source) == 0)
                return QString::fromUtf8(t.text);
        return {};
    }
};

} // namespace

void PrepareToolkitLanguage()
{
    // A locale the C library cannot load fails the toolkit's setlocale(LC_ALL, "") as a whole:
    // the process would lose the user's character locale too, and with it every multibyte
    // conversion (the windows' legacy titles among them).
    if (const locale_t chinese = ::newlocale(LC_TIME_MASK, "zh_CN.UTF-8", static_cast<locale_t>(nullptr))) {
        ::freelocale(chinese);
        qputenv("LC_TIME", "zh_CN.UTF-8");
    }
}

bool InstallToolkitLanguage(QCoreApplication& App)
{
    // The toolkit reads and writes every 8-bit text as UTF-8 whatever the environment says; where
    // it gives no UTF-8 character type (no LANG at all, "C", "POSIX") the C library's conversions
    // would not match, and the windows' legacy titles would reach the window system as mangled
    // bytes. Only the character type changes.
    const char* codeset = ::nl_langinfo(CODESET);
    if (qstricmp(codeset, "UTF-8") != 0 && qstricmp(codeset, "utf8") != 0)
        if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
            std::setlocale(LC_CTYPE, "C.utf8");
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QCoreApplication::installTranslator(new MissingTexts(&App));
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
