/*
 * Shows one name list, the blacklist or the whitelist, as a read-only two-column table of word and
 * reason, with a form to add a word and a button to remove the selected rows. Each engine call
 * goes through EngineThread::run as a pair: the first lambda receives the engine handle and
 * returns a value, and the second receives that value and updates the page. Messages go to the
 * say_ callback the owner supplies. After every add or remove, refresh reloads the table from the
 * engine, so the table shows what the engine holds rather than what was typed.
 */
#include "namelistpage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirvek::apps {

// The title is only marked for translation here and stored untranslated, so each use passes it
// through tr() in the NameListPage context.
const NameList kBlacklist{QT_TRANSLATE_NOOP("mirvek::apps::NameListPage", "blacklist"), mirvek_ime_add_blacklist,
                          mirvek_ime_remove_blacklist, mirvek_ime_get_blacklist};
const NameList kWhitelist{QT_TRANSLATE_NOOP("mirvek::apps::NameListPage", "whitelist"), mirvek_ime_add_whitelist,
                          mirvek_ime_remove_whitelist, mirvek_ime_get_whitelist};

// list_ is kept as a reference, so the NameList passed in must outlive the page; the global
// kBlacklist and kWhitelist do.
NameListPage::NameListPage(EngineThread *engine, const NameList &list, std::function<void(const QString &)> say,
                           QWidget *parent)
    : QWidget(parent), engine_(engine), list_(list), say_(std::move(say)), table_(new QTableWidget(0, 2, this)),
      word_(new QLineEdit(this)), reason_(new QLineEdit(this)) {
    // The untranslated title is used, so the object name is the same in every language.
    setObjectName(QLatin1String(list.title));
    table_->setObjectName(QStringLiteral("names"));
    table_->setHorizontalHeaderLabels({tr("Word"), tr("Reason")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *add = new QPushButton(tr("Add"), this);
    auto *remove = new QPushButton(tr("Remove selected"), this);
    // The raw field texts are passed on; addWord does the trimming and the empty check.
    connect(add, &QPushButton::clicked, this, [this] { addWord(word_->text(), reason_->text()); });
    connect(remove, &QPushButton::clicked, this, &NameListPage::removeSelected);

    auto *form = new QFormLayout;
    form->addRow(tr("Word"), word_);
    form->addRow(tr("Reason"), reason_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void NameListPage::refresh() {
    // The job captures only the list's get function, not this. Each row object supplies "value"
    // and "reason", and a missing field shows as empty text. setRowCount makes the table exactly
    // as long as the returned array before every cell is replaced.
    engine_->run([get = list_.get](mirvek_ime *h) { return takeArray(get(h)); },
                 [this](const QJsonArray &rows) {
                     table_->setRowCount(int(rows.size()));
                     for (int i = 0; i < rows.size(); ++i) {
                         const QJsonObject row = rows[i].toObject();
                         table_->setItem(i, 0, new QTableWidgetItem(row.value(QLatin1String("value")).toString()));
                         table_->setItem(i, 1, new QTableWidgetItem(row.value(QLatin1String("reason")).toString()));
                     }
                 });
}

void NameListPage::addWord(const QString &word, const QString &reason) {
    const QString trimmed = word.trimmed();
    // A word of only whitespace is refused without calling the engine; an empty reason is allowed.
    if (trimmed.isEmpty()) {
        say_(tr("Type the word to put on the %1.").arg(tr(list_.title)));
        return;
    }
    engine_->run(
        [add = list_.add, word = trimmed.toUtf8(), reason = reason.trimmed().toUtf8()](mirvek_ime *h) {
            return add(h, word.constData(), reason.constData()) > 0;
        },
        [this, trimmed](bool done) {
            say_(done ? tr("Put %1 on the %2.").arg(trimmed, tr(list_.title))
                      : tr("Could not put %1 on the %2: your data cannot be written.").arg(trimmed, tr(list_.title)));
            // The form is cleared and the table reloaded whether or not the add succeeded.
            word_->clear();
            reason_->clear();
            refresh();
        });
}

void NameListPage::removeSelected() {
    QStringList words;
    // With whole-row selection, each selected row yields one index, and the word is read from
    // column 0.
    for (const auto &index : table_->selectionModel()->selectedRows()) {
        words << table_->item(index.row(), 0)->text();
    }
    if (words.isEmpty()) {
        say_(tr("Select the words to take off the %1.").arg(tr(list_.title)));
        return;
    }
    engine_->run(
        [remove = list_.remove, words](mirvek_ime *h) {
            // Each word is removed separately, and removed counts only those whose call returned a
            // positive value. With three selected and two removed, the message reads "Took 2 of 3
            // words off the …".
            int removed = 0;
            for (const auto &word : words) {
                removed += remove(h, word.toUtf8().constData()) > 0;
            }
            return removed;
        },
        [this, words](int removed) {
            say_(removed == words.size()
                     ? tr("Took %1 off the %2.").arg(words.join(QStringLiteral(", ")), tr(list_.title))
                     : tr("Took %1 of %2 words off the %3; your data could not be written.")
                           .arg(removed)
                           .arg(words.size())
                           .arg(tr(list_.title)));
            refresh();
        });
}

} // namespace mirvek::apps
