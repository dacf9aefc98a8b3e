#pragma once
// Where a user's own files live.
#include <QString>

namespace mirvek::apps {

// $XDG_DATA_HOME/mirvek, else ~/.local/share/mirvek: the programs' own state.
QString userDataHome();

// Where the symbol table keeps the symbols used lately.
QString recentSymbolsPath();

// Fcitx5's configuration directory: $XDG_CONFIG_HOME/fcitx5, else ~/.config/fcitx5.
QString fcitxConfigHome();

// The input method's settings, which Fcitx5's configuration tool writes.
QString settingsPath();

// The user database the engine opens beside `dictionary`, by the engine's
// rule: $MIRVEK_IME_DATA, else the dictionary's directory when it is the
// user's own and a file can be created there, else userDataHome(); named
// <stem>.user.db.
QString userDatabase(const QString &dictionary);

} // namespace mirvek::apps
