// mirvek_dict [dictionary]: the dictionary manager.
#include <QApplication>

#include "dictwindow.h"
#include "engine.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirvek_dict"));
    const QStringList args = QApplication::arguments();
    mirvek::apps::DictWindow window(args.size() > 1 ? args[1] : mirvek::apps::defaultDictionary());
    window.show();
    return QApplication::exec();
}
