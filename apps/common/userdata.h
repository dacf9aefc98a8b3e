#pragma once
// Where a user's own files live.
#include <QString>

namespace mirvek::apps {

// $XDG_DATA_HOME/mirvek, else ~/.local/share/mirvek: the programs' own state.
QString userDataHome();

// Where the symbol table keeps the symbols used lately.
QString recentSymbolsPath();

// The user database the engine opens beside `dictionary`, by the engine's
// rule: $MIRVEK_IME_DATA, else the dictionary's directory when a file can be
// created there, else userDataHome(); named <stem>.user.db.
QString userDatabase(const QString &dictionary);

} // namespace mirvek::apps
