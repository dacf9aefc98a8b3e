#include "engine.h"

#include <unistd.h>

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

Opened openDictionary(const QString &path) {
    Opened opened;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        opened.problem = QCoreApplication::translate("mirvek", "The dictionary %1 does not exist.").arg(path);
        return opened;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        opened.problem = QCoreApplication::translate("mirvek", "The dictionary %1 cannot be read.").arg(path);
        return opened;
    }
    if (file.read(16) != QByteArray("SQLite format 3", 16)) {
        opened.problem = QCoreApplication::translate("mirvek", "%1 is not a Mirvek dictionary.").arg(path);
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

bool dictionaryWritable(const QString &path) {
    // The engine decides the same way: it edits the file itself when it can
    // open it for writing.
    return access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace mirvek::apps
