#pragma once
// The programs speak the desktop's language when they have a translation for
// it, as the input method's settings page does; English, the language of the
// sources, otherwise.
#include <QStringList>

namespace mirvek::apps {

// Where the programs' translations are: installed, then in the build tree.
QStringList translationDirs();

// Installs the programs' own translation and Qt's (the standard buttons and
// dialogs) for the first language of QLocale::system().uiLanguages() that
// has one, stopping at English; `dirs` as translationDirs() gives them.
// Returns the language chosen, or an empty string for English.
QString installTranslations(const QStringList &dirs);

} // namespace mirvek::apps
