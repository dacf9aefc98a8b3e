// mirvek_symbols: the symbol table.
#include <QApplication>

#include "symbolwindow.h"
#include "translations.h"
#include "typer.h"
#include "userdata.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirvek_symbols"));
    mirvek::apps::installTranslations(mirvek::apps::translationDirs());
    // Before our own window takes the focus.
    const mirvek::apps::X11Typer typer;
    // The lambda uses window only when a symbol is chosen, after construction; window.winId()
    // names the table's own window so the focus returns to it after typing.
    mirvek::apps::SymbolWindow window(
        [&typer, &window](const QString &symbol) { return typer.type(symbol, window.winId()); },
        mirvek::apps::recentSymbolsPath());
    window.show();
    return QApplication::exec();
}
