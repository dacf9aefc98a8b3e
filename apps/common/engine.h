#pragma once
// The engine handle and its results, owned the Qt way. The programs use the
// engine through its public C header only.
#include <mirvek_ime.h>

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <memory>

namespace mirvek::apps {

struct HandleDeleter {
    void operator()(mirvek_ime *handle) const { mirvek_ime_free(handle); }
};
using Handle = std::unique_ptr<mirvek_ime, HandleDeleter>;

// Copies a result string out and releases it; null stays a null QString.
QString take(char *result);
// A JSON array result, released; empty for null or anything but an array.
QJsonArray takeArray(char *result);

// The main dictionary the input method uses: the one in $MIRVEK_IME_HOME,
// else the one installed beside these programs, else the build tree's.
QString defaultDictionary();

struct Opened {
    Handle handle;
    QString problem; // empty when the dictionary is usable
};
// Opens a main dictionary. A file that is missing, damaged or not a
// dictionary (any other SQLite database included) is never handed to the
// engine, so nothing is created in its place or written into it.
Opened openDictionary(const QString &path);

// Why the last call on `handle` failed; empty when it did not.
QString lastError(mirvek_ime *handle);

} // namespace mirvek::apps
