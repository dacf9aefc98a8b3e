// mirvek_about [dictionary]: the about and feedback page.
#include <QApplication>

#include "aboutwindow.h"
#include "engine.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirvek_about"));
    const QStringList args = QApplication::arguments();
    mirvek::apps::AboutWindow window(args.size() > 1 ? args[1] : mirvek::apps::defaultDictionary(),
                                     mirvek::apps::documentationDirs());
    window.show();
    return QApplication::exec();
}
