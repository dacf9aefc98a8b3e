// mirvek_about [dictionary]: the about and feedback page.
#include <QApplication>

#include "aboutwindow.h"
#include "engine.h"
#include "translations.h"

// Opens the page for the dictionary named by the first argument, or else the default dictionary.
// Translations are installed before the window exists, so its tr() calls already find them.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirvek_about"));
    mirvek::apps::installTranslations(mirvek::apps::translationDirs());
    const QStringList args = QApplication::arguments();
    mirvek::apps::AboutWindow window(args.size() > 1 ? args[1] : mirvek::apps::defaultDictionary(),
                                     mirvek::apps::documentationDirs());
    window.show();
    return QApplication::exec();
}
