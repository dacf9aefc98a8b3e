#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace mirvek::apps {

namespace {

// Installs the catalogue `name` for `locale` from `dir`; false when there is none.
bool install(const QLocale &locale, const QString &name, const QString &dir) {
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(locale, name, QStringLiteral("_"), dir)) {
        return false;
    }
    QCoreApplication::installTranslator(translator.release());
    return true;
}

} // namespace

QStringList translationDirs() {
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/" MIRVEK_TRANSLATIONS_FROM_COMPANIONS)),
            QStringLiteral(MIRVEK_BUILT_TRANSLATIONS)};
}

QString installTranslations(const QStringList &dirs) {
    // uiLanguages() follows LANGUAGE (a list in order of preference), then
    // LC_ALL, LC_MESSAGES and LANG, as gettext does for Fcitx5's own pages.
    for (const QString &language : QLocale::system().uiLanguages()) {
        const QLocale wanted(language);
        // Loading by locale would pass over an English preference to the
        // next language listed, which the user ranked lower.
        if (wanted.language() == QLocale::English) {
            return {};
        }
        for (const QString &dir : dirs) {
            if (install(wanted, QStringLiteral("mirvek_apps"), dir)) {
                install(wanted, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
                return wanted.name();
            }
        }
    }
    return {};
}

} // namespace mirvek::apps
