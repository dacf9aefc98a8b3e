// mirvek_dict [dictionary]: the dictionary manager.
#include <QApplication>

#include "dictwindow.h"
#include "engine.h"
#include "translations.h"

// Only the first command-line argument is read: when given, it names the dictionary to open, and
// otherwise defaultDictionary() supplies the path.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirvek_dict"));
    mirvek::apps::installTranslations(mirvek::apps::translationDirs());
    const QStringList args = QApplication::arguments();
    mirvek::apps::DictWindow window(args.size() > 1 ? args[1] : mirvek::apps::defaultDictionary());
    window.show();
    return QApplication::exec();
}
