#pragma once
// The symbol table's contents: categories of symbols, each symbol with the
// words it can be found by.
#include <QList>
#include <QString>
#include <QStringList>

namespace mirvek::apps {

struct Symbol {
    QString text;
    QString keywords; // lower-case, space-separated; may be empty
};

struct SymbolCategory {
    QString name; // as shown, Chinese and English
    QList<Symbol> symbols;
};

const QList<SymbolCategory> &symbolCategories();

// The symbols themselves, in order.
QStringList symbolTexts(const QList<Symbol> &symbols);

// Symbols matching `query`: the symbol itself, a keyword or a category name
// containing it, or its code point (U+2192, 2192). Each symbol once, in table order.
QStringList findSymbols(const QString &query);

} // namespace mirvek::apps
