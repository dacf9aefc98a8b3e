/*
 * The dictionary manager has tabs for searching and editing the main dictionary, learned words,
 * blacklist, whitelist, custom phrases and import/export. Every tab goes through one EngineThread,
 * so engine calls run in order and off the window's thread. Each action queues a job, and its
 * completion writes a message to the status label. Most then call refresh(), which requeues the
 * reads of every tab. The progress bar and Stop button follow the engine's busyChanged and
 * progress signals. The tabs are enabled only when opening reported no problem. Whether edits
 * reach the dictionary itself or become the user's own words and blacklist entries is asked of the
 * engine once at start and remembered.
 */
#include "dictwindow.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>
#include <variant>

#include "customphrasepage.h"
#include "namelistpage.h"
#include "transfer.h"
#include "wordlist.h"

namespace mirvek::apps {

namespace {

// Rows fetched per call when storedWeight pages through search results.
constexpr int kLookupPage = 500;
// Starting value of both weight boxes.
constexpr qint64 kDefaultWeight = 1000;
// Messages about several words name this many and count the rest.
constexpr int kNamedInMessage = 5;

// A row that is not an object, or lacks the field, gives an empty string.
QString field(const QJsonValue &row, const char *name) { return row.toObject().value(QLatin1String(name)).toString(); }

// The weight the main dictionary holds for (key, word), if it holds the pair.
std::optional<qint64> storedWeight(mirvek_ime *h, const QString &key, const QString &word) {
    // Runs on the engine thread, and finds a pair only when both key and word match exactly.
    const QByteArray k = key.toUtf8(), w = word.toUtf8();
    // Page through whichever search matches fewer rows.
    const QByteArray &query = mirvek_ime_dict_count(h, w.constData()) <= mirvek_ime_dict_count(h, k.constData()) ? w : k;
    // Stops after a page shorter than kLookupPage. With exactly 1000 matches, offsets 0 and 500
    // come back full, and the empty page at 1000 ends the search with no result.
    for (int offset = 0;; offset += kLookupPage) {
        const QJsonArray rows = takeArray(mirvek_ime_dict_search_page(h, query.constData(), kLookupPage, offset));
        for (const auto &row : rows) {
            if (field(row, "key") == key && field(row, "value") == word) {
                return row.toObject().value(QLatin1String("weight")).toInteger();
            }
        }
        if (rows.size() < kLookupPage) {
            return std::nullopt;
        }
    }
}

QString named(const QString &word, const QString &key) { return QStringLiteral("%1 (%2)").arg(word, key); }

// Runs on the engine thread. The weight is read before the upsert, so the message can tell a new
// word from a changed weight. The writable test after it tells whether the word went into the
// dictionary or became the user's own word.
QString saveWordIn(mirvek_ime *h, const WordEntry &entry) {
    if (const auto problem = keyProblem(h, entry)) {
        return DictWindow::tr("Not saved: %1.").arg(*problem);
    }
    const QString name = named(entry.word, entry.key);
    const auto before = storedWeight(h, entry.key, entry.word);
    // entry.weight must be set; saveWord sets it before queueing this job.
    if (!mirvek_ime_main_upsert(h, entry.key.toUtf8().constData(), entry.word.toUtf8().constData(), *entry.weight)) {
        return DictWindow::tr("Could not save %1: %2").arg(name, lastError(h));
    }
    if (!mirvek_ime_main_writable(h)) {
        return DictWindow::tr("The dictionary is read-only: learned %1 as your word.").arg(name);
    }
    if (before) {
        // For example, an old weight of 800 saved as 1000 gives "Changed the weight of 你好 (nihao)
        // from 800 to 1000."
        return DictWindow::tr("Changed the weight of %1 from %2 to %3.").arg(name).arg(*before).arg(*entry.weight);
    }
    return DictWindow::tr("Added %1 with weight %2.").arg(name).arg(*entry.weight);
}

QString deleteWordIn(mirvek_ime *h, const QString &key, const QString &word) {
    const QString name = named(word, key);
    switch (mirvek_ime_main_remove(h, key.toUtf8().constData(), word.toUtf8().constData(), nullptr)) {
    case MIRVEK_IME_REMOVE_DELETED:
        return DictWindow::tr("Deleted %1.").arg(name);
    case MIRVEK_IME_REMOVE_BLACKLISTED:
        // This message names the word alone, without its pinyin.
        return DictWindow::tr("The dictionary is read-only: blacklisted %1, so it is no longer offered.").arg(word);
    case MIRVEK_IME_REMOVE_ABSENT:
        return DictWindow::tr("%1 is not in the dictionary.").arg(name);
    default:
        return DictWindow::tr("Could not delete %1: %2").arg(name, lastError(h));
    }
}

// Keeps the first kNamedInMessage messages and counts the rest. For example, 8 messages give 5
// lines followed by "… and 3 more.".
QString summary(const QStringList &messages) {
    QStringList shown = messages.mid(0, kNamedInMessage);
    if (messages.size() > kNamedInMessage) {
        shown << DictWindow::tr("… and %n more.", nullptr, int(messages.size() - kNamedInMessage));
    }
    return shown.join(QLatin1Char('\n'));
}

// Every table is read-only and selects whole rows. Its last column stretches and its row numbers
// are hidden.
QTableWidget *newTable(QWidget *parent, const QString &name, const QStringList &headers) {
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    return table;
}

// Weights are right-aligned so their digits line up.
QTableWidgetItem *weightItem(qint64 weight) {
    auto *item = new QTableWidgetItem(QString::number(weight));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Without a name the object name is empty.
QPushButton *button(const QString &text, QWidget *parent, const QString &name = {}) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// The engine is created before the pages so they can share it. Its constructor has already queued
// opening the dictionary, so every job queued here runs after that.
DictWindow::DictWindow(const QString &dictionary, QWidget *parent)
    : QWidget(parent), engine_(new EngineThread(dictionary, this)), message_(new QLabel(this)),
      progress_(new QProgressBar(this)), cancel_(button(tr("Stop"), this)) {
    setWindowTitle(tr("Dictionary manager — Mirvek"));
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *where = new QLabel(tr("Main dictionary: %1").arg(dictionary), this);
    where->setWordWrap(true);
    // Where edits land is the engine's decision; ask it rather than guess.
    engine_->run([](mirvek_ime *h) { return mirvek_ime_main_writable(h) != 0; },
                 [this, where, dictionary](bool writable) {
                     // writable_ also picks the wording of the delete confirmation. The label is
                     // left as it was when the dictionary is writable.
                     writable_ = writable;
                     if (!writable) {
                         where->setText(tr("Main dictionary: %1 (read-only: words you add are kept as your own "
                                           "words, words you delete go on your blacklist)")
                                            .arg(dictionary));
                     }
                 });

    auto *tabs = new QTabWidget(this);
    tabs->addTab(dictionaryPage(), tr("Dictionary"));
    tabs->addTab(learnedPage(), tr("Learned words"));
    // Every page reports through the window's one status label.
    const auto sayHere = [this](const QString &text) { say(text); };
    blacklist_ = new NameListPage(engine_, kBlacklist, sayHere, this);
    whitelist_ = new NameListPage(engine_, kWhitelist, sayHere, this);
    tabs->addTab(blacklist_, tr("Blacklist"));
    tabs->addTab(whitelist_, tr("Whitelist"));
    customPhrases_ = new CustomPhrasePage(engine_, sayHere, this);
    tabs->addTab(customPhrases_, tr("Custom phrases"));
    tabs->addTab(transferPage(), tr("Import / export"));

    progress_->hide();
    cancel_->hide();
    // Stop only sets the cancel flag; the running job decides when to check it.
    connect(cancel_, &QPushButton::clicked, engine_, &EngineThread::cancel);
    connect(engine_, &EngineThread::busyChanged, this, [this](bool busy) {
        // A range of 0 to 0 shows a busy indicator until a job reports progress. The bar is hidden
        // when no job is pending.
        progress_->setRange(0, 0);
        progress_->setVisible(busy);
    });
    connect(engine_, &EngineThread::progress, this, [this](qint64 done, qint64 total) {
        progress_->setRange(0, 1000);
        // Progress is shown in thousandths. For example, 250 done of 1000 sets 250, and a total of
        // 0 sets a full bar.
        progress_->setValue(total > 0 ? int(done * 1000 / total) : 1000);
    });
    connect(engine_, &EngineThread::opened, this, [this, tabs](const QString &problem) {
        problem_ = problem;
        // A failed open disables every tab and shows why.
        tabs->setEnabled(problem.isEmpty());
        if (!problem.isEmpty()) {
            say(problem);
        }
    });

    auto *status = new QHBoxLayout;
    status->addWidget(message_, 1);
    status->addWidget(progress_);
    status->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(tabs, 1);
    layout->addLayout(status);
    resize(720, 560);

    // Both calls queue jobs after the open and the writability check. The first page of all words
    // is therefore read from the opened dictionary.
    search(QString());
    refresh();
}

QString DictWindow::message() const { return message_->text(); }

void DictWindow::say(const QString &text) { message_->setText(text); }

QWidget *DictWindow::dictionaryPage() {
    auto *page = new QWidget(this);
    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Pinyin (nihao) or word (你好); empty lists every word"));
    auto *find = button(tr("Search"), page);
    connect(search_, &QLineEdit::returnPressed, this, [this] { search(search_->text()); });
    connect(find, &QPushButton::clicked, this, [this] { search(search_->text()); });

    results_ = newTable(page, QStringLiteral("results"), {tr("Pinyin"), tr("Word"), tr("Weight")});
    connect(results_, &QTableWidget::itemSelectionChanged, this, [this] {
        const auto rows = results_->selectionModel()->selectedRows();
        // The form is filled only for a single selection. Selecting several rows to delete leaves
        // it unchanged.
        if (rows.size() == 1) {
            const int row = rows.first().row();
            pinyinEdit_->setText(results_->item(row, 0)->text());
            wordEdit_->setText(results_->item(row, 1)->text());
            weightEdit_->setValue(results_->item(row, 2)->text().toInt());
        }
    });

    previous_ = button(tr("Previous page"), page);
    next_ = button(tr("Next page"), page);
    pageLabel_ = new QLabel(page);
    pageLabel_->setObjectName(QStringLiteral("page"));
    // showPage clamps a negative page to 0. Next is disabled past the last page.
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });

    wordEdit_ = new QLineEdit(page);
    pinyinEdit_ = new QLineEdit(page);
    pinyinEdit_->setPlaceholderText(QStringLiteral("nihao"));
    weightEdit_ = new QSpinBox(page);
    // The box accepts every int, including negative weights.
    weightEdit_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    weightEdit_->setValue(int(kDefaultWeight));
    auto *save = button(tr("Add or change weight"), page);
    auto *remove = button(tr("Delete selected"), page);
    connect(save, &QPushButton::clicked, this,
            [this] { saveWord(wordEdit_->text(), pinyinEdit_->text(), weightEdit_->value()); });
    connect(remove, &QPushButton::clicked, this, &DictWindow::deleteSelectedWords);

    auto *top = new QHBoxLayout;
    top->addWidget(search_, 1);
    top->addWidget(find);
    auto *paging = new QHBoxLayout;
    paging->addWidget(previous_);
    paging->addWidget(pageLabel_, 1, Qt::AlignCenter);
    paging->addWidget(next_);
    auto *form = new QFormLayout;
    form->addRow(tr("Word"), wordEdit_);
    form->addRow(tr("Pinyin"), pinyinEdit_);
    form->addRow(tr("Weight"), weightEdit_);
    auto *edits = new QHBoxLayout;
    edits->addWidget(save);
    edits->addWidget(remove);
    edits->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(results_, 1);
    layout->addLayout(paging);
    layout->addLayout(form);
    layout->addLayout(edits);
    return page;
}

QWidget *DictWindow::learnedPage() {
    auto *page = new QWidget(this);
    auto *explain = new QLabel(tr("Words the input method learned from what you chose while typing."), page);
    explain->setWordWrap(true);
    learned_ = newTable(page, QStringLiteral("learned"), {tr("Pinyin"), tr("Word"), tr("Weight")});
    auto *remove = button(tr("Forget selected"), page);
    auto *clear = button(tr("Forget all…"), page);
    connect(remove, &QPushButton::clicked, this, &DictWindow::removeSelectedLearned);
    connect(clear, &QPushButton::clicked, this, [this] {
        if (QMessageBox::question(this, windowTitle(), tr("Forget every word the input method learned from you?")) ==
            QMessageBox::Yes) {
            forgetAllLearned();
        }
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(clear);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(explain);
    layout->addWidget(learned_, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *DictWindow::transferPage() {
    auto *page = new QWidget(this);
    auto *explain = new QLabel(tr("A word list is a UTF-8 text file with one word a line: "
                                  "word<TAB>pinyin or word<TAB>pinyin<TAB>weight. "
                                  "Export writes the words the search box matches (every word when it is empty)."),
                               page);
    explain->setWordWrap(true);
    defaultWeight_ = new QSpinBox(page);
    defaultWeight_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    defaultWeight_->setValue(int(kDefaultWeight));
    auto *importButton = button(tr("Import…"), page);
    auto *exportButton = button(tr("Export…"), page);
    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Import a word list"), QString(),
                                                          tr("Word lists (*.txt *.tsv);;All files (*)"));
        if (!path.isEmpty()) {
            importFile(path);
        }
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, tr("Export a word list"), QStringLiteral("words.txt"));
        if (!path.isEmpty()) {
            exportFile(path);
        }
    });
    // Import and export are disabled while any job is pending, not only while a long one runs.
    connect(engine_, &EngineThread::busyChanged, importButton, &QWidget::setDisabled);
    connect(engine_, &EngineThread::busyChanged, exportButton, &QWidget::setDisabled);
    report_ = new QPlainTextEdit(page);
    report_->setObjectName(QStringLiteral("report"));
    report_->setReadOnly(true);

    auto *form = new QFormLayout;
    form->addRow(tr("Weight of words listed without one"), defaultWeight_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(importButton);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(explain);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(report_, 1);
    return page;
}

void DictWindow::search(const QString &query) {
    // Setting the box keeps it in step when search() is called from code. query_ is what paging
    // and export use afterwards.
    search_->setText(query);
    query_ = query;
    showPage(0);
}

void DictWindow::showPage(int page) {
    struct Page {
        qint64 total;
        QJsonArray rows;
    };
    page = std::max(page, 0);
    engine_->run(
        [query = query_.toUtf8(), page](mirvek_ime *h) {
            // The count and the rows come from the same job, so the label and the table agree.
            return Page{mirvek_ime_dict_count(h, query.constData()),
                        takeArray(mirvek_ime_dict_search_page(h, query.constData(), kPageSize, page * kPageSize))};
        },
        [this, page](const Page &result) {
            // page_ changes only when the result arrives, so the buttons act on the page being
            // shown.
            page_ = page;
            total_ = result.total;
            results_->clearSelection();
            results_->setRowCount(int(result.rows.size()));
            for (int i = 0; i < result.rows.size(); ++i) {
                results_->setItem(i, 0, new QTableWidgetItem(field(result.rows[i], "key")));
                results_->setItem(i, 1, new QTableWidgetItem(field(result.rows[i], "value")));
                results_->setItem(i, 2, weightItem(result.rows[i].toObject().value(QLatin1String("weight")).toInteger()));
            }
            // This rounds up and never goes below 1. A total of 0 shows "Page 1 of 1", and a total
            // one more than twice kPageSize gives 3 pages.
            const qint64 pages = std::max<qint64>(1, (total_ + kPageSize - 1) / kPageSize);
            pageLabel_->setText(tr("Page %1 of %2 · %n word(s)", nullptr, int(total_)).arg(page_ + 1).arg(pages));
            previous_->setEnabled(page_ > 0);
            // Next stays enabled only while a later page exists.
            next_->setEnabled(page_ + 1 < pages);
        });
}

void DictWindow::saveWord(const QString &word, const QString &pinyin, qint64 weight) {
    // checkEntry gives either a Rejected with its reason or a WordEntry. A rejected entry is
    // reported without queueing any job.
    auto checked = checkEntry(word, pinyin);
    if (const auto *rejected = std::get_if<Rejected>(&checked)) {
        say(tr("Not saved: %1.").arg(rejected->reason));
        return;
    }
    auto entry = std::get<WordEntry>(std::move(checked));
    // The weight from the form is set here; saveWordIn relies on it.
    entry.weight = weight;
    engine_->run([entry](mirvek_ime *h) { return saveWordIn(h, entry); },
                 [this](const QString &text) {
                     say(text);
                     refresh();
                 });
}

void DictWindow::deleteSelectedWords() {
    QList<std::pair<QString, QString>> words;
    for (const auto &index : results_->selectionModel()->selectedRows()) {
        words.append({results_->item(index.row(), 0)->text(), results_->item(index.row(), 1)->text()});
    }
    if (words.isEmpty()) {
        say(tr("Select the words to delete first."));
        return;
    }
    // The wording follows what the engine said about writability at start, because a read-only
    // dictionary turns deletions into blacklist entries.
    const QString question =
        writable_
            ? tr("Delete the %n selected word(s) from the dictionary?", nullptr, int(words.size()))
            : tr("The dictionary is read-only: put the %n selected word(s) on your blacklist, so they are no longer "
                 "offered?",
                 nullptr, int(words.size()));
    if (QMessageBox::question(this, windowTitle(), question) != QMessageBox::Yes) {
        return;
    }
    engine_->run(
        [words](mirvek_ime *h) {
            QStringList messages;
            for (const auto &[key, word] : words) {
                messages << deleteWordIn(h, key, word);
            }
            return summary(messages);
        },
        [this](const QString &text) {
            say(text);
            refresh();
        });
}

void DictWindow::refresh() {
    // Rereads the current page rather than the first, so the view stays where it was after an
    // edit. Each tab's reload is its own queued job.
    showPage(page_);
    refreshLearned();
    blacklist_->refresh();
    whitelist_->refresh();
    customPhrases_->refresh();
}

void DictWindow::refreshLearned() {
    engine_->run([](mirvek_ime *h) { return takeArray(mirvek_ime_user_list(h)); },
                 [this](const QJsonArray &rows) {
                     learned_->clearSelection();
                     learned_->setRowCount(int(rows.size()));
                     // Newest first: what was learned last is what a user looks for.
                     for (int i = 0; i < rows.size(); ++i) {
                         // The rows are read backwards. With 3 rows, table row 0 shows rows[2].
                         const auto &row = rows[rows.size() - 1 - i];
                         learned_->setItem(i, 0, new QTableWidgetItem(field(row, "key")));
                         learned_->setItem(i, 1, new QTableWidgetItem(field(row, "value")));
                         learned_->setItem(i, 2, weightItem(row.toObject().value(QLatin1String("weight")).toInteger()));
                     }
                 });
}

void DictWindow::removeSelectedLearned() {
    QList<std::pair<QString, QString>> words;
    for (const auto &index : learned_->selectionModel()->selectedRows()) {
        words.append({learned_->item(index.row(), 0)->text(), learned_->item(index.row(), 1)->text()});
    }
    if (words.isEmpty()) {
        say(tr("Select the learned words to forget first."));
        return;
    }
    engine_->run(
        [words](mirvek_ime *h) {
            int removed = 0;
            for (const auto &[key, word] : words) {
                // Each positive result counts as one word forgotten.
                removed += mirvek_ime_user_remove(h, key.toUtf8().constData(), word.toUtf8().constData()) > 0;
            }
            return removed;
        },
        [this, count = int(words.size())](int removed) {
            // A shortfall means some removals returned zero or less, and the message then gives
            // both counts.
            say(removed == count ? tr("Forgot %n learned word(s).", nullptr, removed)
                                 : tr("Forgot %1 of %2 learned words; your data could not be written.")
                                       .arg(removed)
                                       .arg(count));
            refresh();
        });
}

void DictWindow::forgetAllLearned() {
    engine_->run([](mirvek_ime *h) { return mirvek_ime_user_clear(h) == 1; },
                 [this](bool done) {
                     say(done ? tr("Forgot every learned word.")
                              : tr("Could not forget the learned words: your data cannot be written."));
                     refresh();
                 });
}

// Only long jobs show Stop. When the job ends, the whole report goes to the report box and only
// the text before its first newline goes to the status label.
void DictWindow::runLong(const QString &what, std::function<QString(mirvek_ime *)> job) {
    say(what);
    cancel_->show();
    engine_->run(std::move(job), [this](const QString &report) {
        cancel_->hide();
        report_->setPlainText(report);
        say(report.section(QLatin1Char('\n'), 0, 0));
        refresh();
    });
}

void DictWindow::importFile(const QString &path) {
    // The default weight is read now, on the window's thread. The job gets the EngineThread along
    // with the handle.
    runLong(tr("Importing %1…").arg(path), [this, path, weight = qint64(defaultWeight_->value())](mirvek_ime *h) {
        return importWordList(*engine_, h, path, weight);
    });
}

void DictWindow::exportFile(const QString &path) {
    // Exports the matches of the last search run, not the box's current text. An empty query
    // exports every word.
    runLong(tr("Exporting to %1…").arg(path),
            [this, path, query = query_](mirvek_ime *h) { return exportWordList(*engine_, h, query, path); });
}

} // namespace mirvek::apps
