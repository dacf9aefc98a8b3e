/*
 * Shows a category list beside a grid of symbols, with a search field above and a note line below.
 * The category rows are the recent list, when it holds any symbols, followed by the table's
 * categories, so a row maps to a table category after subtracting one for that row. category_
 * remembers the last chosen row for when a search is cleared. A click goes through choose(), which
 * records the symbol as recent, then types or copies it.
 */
#include "symbolwindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include "symbols.h"

namespace mirvek::apps {

SymbolWindow::SymbolWindow(Typer typeInto, const QString &recentPath, QWidget *parent)
    : QWidget(parent), typeInto_(std::move(typeInto)), recent_(recentPath), search_(new QLineEdit(this)),
      categories_(new QListWidget(this)), symbols_(new QListWidget(this)), note_(new QLabel(this)) {
    setWindowTitle(tr("Symbol table — Mirvek"));
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Search: a symbol, a name (arrow, 箭头, yuan), or a code point (U+2192)"));
    search_->setClearButtonEnabled(true);
    categories_->setObjectName(QStringLiteral("categories"));
    categories_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    symbols_->setObjectName(QStringLiteral("symbols"));
    symbols_->setViewMode(QListView::IconMode);
    symbols_->setResizeMode(QListView::Adjust);
    symbols_->setUniformItemSizes(true);
    symbols_->setGridSize(QSize(44, 44));
    symbols_->setMovement(QListView::Static);
    QFont big = symbols_->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    symbols_->setFont(big);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);

    // These connections exist before setCurrentRow(0) at the end, so that call fills the grid
    // through showCategory.
    connect(search_, &QLineEdit::textChanged, this, &SymbolWindow::search);
    connect(categories_, &QListWidget::currentRowChanged, this, &SymbolWindow::showCategory);
    connect(symbols_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(item->text()); });

    auto *body = new QHBoxLayout;
    body->addWidget(categories_);
    body->addWidget(symbols_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addLayout(body, 1);
    layout->addWidget(note_);
    resize(760, 480);

    fillCategories();
    categories_->setCurrentRow(0);
}

QStringList SymbolWindow::shown() const {
    QStringList list;
    for (int i = 0; i < symbols_->count(); ++i) {
        list << symbols_->item(i)->text();
    }
    return list;
}

QString SymbolWindow::note() const { return note_->text(); }

void SymbolWindow::fillCategories() {
    categories_->clear();
    if (!recent_.symbols().isEmpty()) {
        categories_->addItem(QStringLiteral("最近使用 Recent"));
    }
    for (const auto &category : symbolCategories()) {
        categories_->addItem(category.name);
    }
    // Wide enough for the longest name in this font, with room for the
    // scroll bar a short window needs.
    categories_->setFixedWidth(categories_->sizeHintForColumn(0) + 2 * categories_->frameWidth() +
                               categories_->verticalScrollBar()->sizeHint().width());
}

void SymbolWindow::showCategory(int row) {
    // Row -1 means no category is current; the grid is left as it is.
    if (row < 0) {
        return;
    }
    category_ = row;
    if (!search_->text().isEmpty()) {
        // Picking a category ends the search.
        const QSignalBlocker quiet(search_);
        search_->clear();
        note_->clear();
    }
    const bool hasRecent = !recent_.symbols().isEmpty();
    if (hasRecent && row == 0) {
        showSymbols(recent_.symbols());
    } else {
        // With a recent list, row 1 is the table's first category.
        showSymbols(symbolTexts(symbolCategories().value(row - (hasRecent ? 1 : 0)).symbols));
    }
}

void SymbolWindow::search(const QString &query) {
    if (search_->text() != query) {
        search_->setText(query); // comes back here through textChanged
        return;
    }
    note_->clear();
    // Blocked so the setCurrentRow calls below do not re-enter showCategory; the empty-query
    // branch calls it once itself.
    const QSignalBlocker quiet(categories_);
    // A query of only spaces ends up here too; showCategory then clears those spaces from the
    // field.
    if (query.trimmed().isEmpty()) {
        categories_->setCurrentRow(category_);
        showCategory(category_);
        return;
    }
    // What is shown is the search's, not a category's.
    categories_->setCurrentRow(-1);
    categories_->clearSelection();
    // Recently used matches come first, the rest in table order.
    const QStringList found = recent_.recentFirst(findSymbols(query));
    showSymbols(found);
    if (found.isEmpty()) {
        note_->setText(tr("No symbol matches %1.").arg(query.trimmed()));
    }
}

void SymbolWindow::showSymbols(const QStringList &symbols) {
    symbols_->clear();
    for (const QString &symbol : symbols) {
        auto *item = new QListWidgetItem(symbol, symbols_);
        item->setTextAlignment(Qt::AlignCenter);
        // The tooltip gives the first code point in upper-case hex, at least four digits: → gives
        // U+2192.
        item->setToolTip(QStringLiteral("U+%1").arg(symbol.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper());
    }
}

void SymbolWindow::choose(const QString &symbol) {
    // Taken before use(), which makes the list non-empty and so adds the Recent row.
    const bool hadRecent = !recent_.symbols().isEmpty();
    recent_.use(symbol);
    if (!hadRecent) {
        // The recent list appears as the first category; keep the one chosen.
        const bool chosen = categories_->currentRow() >= 0;
        // Blocked so refilling the list does not run showCategory and replace what is shown.
        const QSignalBlocker quiet(categories_);
        fillCategories();
        // The new Recent row at 0 pushes every category down one, so category_ moves with them;
        // with no current row, as during a search, nothing gets selected.
        ++category_;
        if (chosen) {
            categories_->setCurrentRow(category_);
        }
    }
    const QString whyNot = typeInto_(symbol);
    if (whyNot.isEmpty()) {
        note_->setText(tr("Typed %1 into the window you were using.").arg(symbol));
        return;
    }
    // When typing fails the symbol still reaches the user through the clipboard, and the note
    // carries typeInto_'s reason.
    QGuiApplication::clipboard()->setText(symbol);
    note_->setText(tr("Copied %1 to the clipboard; paste it with Ctrl+V. %2").arg(symbol, whyNot));
}

} // namespace mirvek::apps
