#pragma once
// mirvek_symbols: symbols by category or by search; a click types the symbol
// into the window that was in use, or puts it on the clipboard.
#include <QWidget>

#include <functional>

#include "recent.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace mirvek::apps {

class SymbolWindow : public QWidget {
    Q_OBJECT
public:
    // `typeInto` types a symbol where the user was typing; it returns an
    // empty string when it did, else why it could not.
    using Typer = std::function<QString(const QString &symbol)>;
    SymbolWindow(Typer typeInto, const QString &recentPath, QWidget *parent = nullptr);

    // The symbols shown, in order.
    QStringList shown() const;
    QString note() const;
    void showCategory(int row);
    void search(const QString &query);
    void choose(const QString &symbol);

private:
    void fillCategories();
    void showSymbols(const QStringList &symbols);

    Typer typeInto_;
    RecentSymbols recent_;
    QLineEdit *search_;
    QListWidget *categories_;
    int category_ = 0; // the category chosen last, shown again when a search is cleared
    QListWidget *symbols_;
    QLabel *note_;
};

} // namespace mirvek::apps
