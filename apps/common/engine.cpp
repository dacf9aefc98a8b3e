#include "engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace mirvek::apps {

QString take(char *result) {
    if (result == nullptr) {
        return {};
    }
    QString copy = QString::fromUtf8(result);
    mirvek_ime_free_string(result);
    return copy;
}

QJsonArray takeArray(char *result) {
    if (result == nullptr) {
        return {};
    }
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray(result));
    mirvek_ime_free_string(result);
    return json.array();
}

QString defaultDictionary() {
    if (qEnvironmentVariableIsSet("MIRVEK_IME_HOME")) {
        return qEnvironmentVariable("MIRVEK_IME_HOME") + QStringLiteral("/ciku.db");
    }
    // In the build tree, a link to the built dictionary, whose own directory
    // holds its language model and user data: the link is followed.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ciku.db");
    const QString resolved = QFileInfo(beside).canonicalFilePath();
    return resolved.isEmpty() ? beside : resolved;
}

namespace {

// Why the file at `path` cannot serve as a main dictionary, by what
// mirvek_ime_check_dict found; empty when it can.
QString dictionaryProblem(const QString &path) {
    switch (mirvek_ime_check_dict(QFile::encodeName(path).constData())) {
    case MIRVEK_IME_DICT_USABLE:
        return {};
    case MIRVEK_IME_DICT_UNREADABLE:
        return QFileInfo::exists(path)
                   ? QCoreApplication::translate("mirvek", "The dictionary %1 cannot be read.").arg(path)
                   : QCoreApplication::translate("mirvek", "The dictionary %1 does not exist.").arg(path);
    case MIRVEK_IME_DICT_DAMAGED:
        return QCoreApplication::translate("mirvek", "The dictionary %1 is damaged (cut short or unreadable).")
            .arg(path);
    default:
        return QCoreApplication::translate("mirvek", "%1 is not a Mirvek dictionary; it was left untouched.")
            .arg(path);
    }
}

} // namespace

Opened openDictionary(const QString &path) {
    Opened opened;
    // Loading a writable file adds the engine's tables to it, so whatever is
    // not a dictionary is refused before the engine sees it.
    opened.problem = dictionaryProblem(path);
    if (!opened.problem.isEmpty()) {
        return opened;
    }
    opened.handle.reset(mirvek_ime_load(QFile::encodeName(path).constData(), 0));
    if (!opened.handle) {
        opened.problem = QCoreApplication::translate("mirvek", "%1 is damaged or not a Mirvek dictionary.").arg(path);
    } else if (mirvek_ime_dict_count(opened.handle.get(), "") <= 0) {
        opened.problem =
            QCoreApplication::translate("mirvek", "%1 holds no words: it is damaged or not a Mirvek dictionary.")
                .arg(path);
    }
    return opened;
}

QString lastError(mirvek_ime *handle) { return take(mirvek_ime_last_error(handle)); }

} // namespace mirvek::apps
