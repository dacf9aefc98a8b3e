#pragma once
// Importing and exporting word lists; both run on the engine's thread.
#include <QString>

#include "enginethread.h"

namespace mirvek::apps {

// Adds every good line of the word list at `path` to the dictionary (words
// without a weight get `defaultWeight`) and says what was done and which
// lines were skipped and why.
QString importWordList(EngineThread &thread, mirvek_ime *handle, const QString &path, qint64 defaultWeight);

// Writes every word matching `query` (all of them for a blank query),
// heaviest first. The file appears whole or not at all.
QString exportWordList(EngineThread &thread, mirvek_ime *handle, const QString &query, const QString &path);

} // namespace mirvek::apps
