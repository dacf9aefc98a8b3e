#include "userdata.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mirvek::apps {

namespace {

QString nonBlankEnvironment(const char *name) {
    const QString value = qEnvironmentVariable(name);
    return value.trimmed().isEmpty() ? QString() : value;
}

} // namespace

QString userDataHome() {
    const QString xdg = nonBlankEnvironment("XDG_DATA_HOME");
    if (!xdg.isEmpty()) {
        return xdg + QStringLiteral("/mirvek");
    }
    return QDir::homePath() + QStringLiteral("/.local/share/mirvek");
}

QString recentSymbolsPath() { return userDataHome() + QStringLiteral("/recent-symbols.txt"); }

QString userDatabase(const QString &dictionary) {
    const QFileInfo main(dictionary);
    const QString stem = main.completeBaseName().isEmpty() ? QStringLiteral("ciku") : main.completeBaseName();
    const QString file = stem + QStringLiteral(".user.db");
    QString dir = nonBlankEnvironment("MIRVEK_IME_DATA");
    if (dir.isEmpty()) {
        const bool besideDictionary = access(QFile::encodeName(main.absolutePath()).constData(), W_OK) == 0;
        dir = besideDictionary ? main.absolutePath() : userDataHome();
    }
    return QDir(dir).filePath(file);
}

} // namespace mirvek::apps
