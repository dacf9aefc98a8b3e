/*
 * Works out where the user's files live, from XDG variables and the home directory. A variable
 * that is unset or only whitespace counts as absent. The settings and recent-symbols paths are
 * built on fcitxConfigHome and userDataHome. userDatabase puts the user database beside the
 * dictionary only when the user owns that directory and may write there, and otherwise in
 * userDataHome, unless $MIRVEK_IME_DATA names a directory.
 */
#include "userdata.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mirvek::apps {

namespace {

QString nonBlankEnvironment(const char *name) {
    const QString value = qEnvironmentVariable(name);
    // The returned value is untrimmed. Only the blankness test uses the trimmed copy.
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

QString fcitxConfigHome() {
    const QString xdg = nonBlankEnvironment("XDG_CONFIG_HOME");
    return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg) + QStringLiteral("/fcitx5");
}

QString settingsPath() { return fcitxConfigHome() + QStringLiteral("/conf/mirvek.conf"); }

QString userDatabase(const QString &dictionary) {
    const QFileInfo main(dictionary);
    // completeBaseName drops only the last suffix. For example, /usr/share/x/ciku.db gives
    // ciku.user.db and a.b.db gives a.b.user.db. A name with an empty stem, such as ".db", falls
    // back to ciku.
    const QString stem = main.completeBaseName().isEmpty() ? QStringLiteral("ciku") : main.completeBaseName();
    const QString file = stem + QStringLiteral(".user.db");
    QString dir = nonBlankEnvironment("MIRVEK_IME_DATA");
    if (dir.isEmpty()) {
        // A directory shared with others, even a writable one, never holds a user's words.
        const QFileInfo mainDir(main.absolutePath());
        // Both tests must pass. A directory the user can write to but does not own still sends the
        // database to userDataHome.
        const bool besideDictionary = mainDir.ownerId() == geteuid() &&
                                      access(QFile::encodeName(mainDir.absoluteFilePath()).constData(), W_OK) == 0;
        dir = besideDictionary ? main.absolutePath() : userDataHome();
    }
    return QDir(dir).filePath(file);
}

} // namespace mirvek::apps
