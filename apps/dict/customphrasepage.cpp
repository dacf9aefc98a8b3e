/*
 * Shows and edits the custom phrase file whose path the engine reports, and does all its work as
 * jobs on the shared EngineThread. refresh() reads the phrases and the file's skipped lines in one
 * job, then rebuilds the table and the problem label. addPhrase and removeSelected each run one
 * job and report through say_; removal then always refreshes, while adding refreshes only on
 * success, so the table shows the file as it now is. With no path the page is disabled and refresh
 * does nothing.
 */
#include "customphrasepage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace mirvek::apps {

namespace {

// Brings both results of one job back together, so the table and the problem label always describe
// the same read of the file.
struct Listing {
    QJsonArray phrases;
    QJsonArray problems;
};

} // namespace

// The path is asked for once, and kept as UTF-8 bytes for the C calls. take() turns a null result
// into an empty path.
CustomPhrasePage::CustomPhrasePage(EngineThread *engine, std::function<void(const QString &)> say, QWidget *parent)
    : QWidget(parent), engine_(engine), say_(std::move(say)), path_(take(mirvek_ime_custom_phrase_path()).toUtf8()),
      table_(new QTableWidget(0, 3, this)), problems_(new QLabel(this)), key_(new QLineEdit(this)),
      order_(new QSpinBox(this)), phrase_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("customphrases"));
    table_->setObjectName(QStringLiteral("phrases"));
    table_->setHorizontalHeaderLabels({tr("Key"), tr("Place"), tr("Phrase")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problems_->setObjectName(QStringLiteral("problems"));
    problems_->setWordWrap(true);
    problems_->hide();
    key_->setPlaceholderText(tr("Letters a-z, such as yx"));
    // A place runs from 1 to 100.
    order_->setRange(1, 100);
    phrase_->setPlaceholderText(tr("Starting with #, $year $month $day ... are filled in"));

    auto *add = new QPushButton(tr("Add"), this);
    auto *remove = new QPushButton(tr("Remove selected"), this);
    connect(add, &QPushButton::clicked, this, [this] { addPhrase(key_->text(), order_->value(), phrase_->text()); });
    connect(remove, &QPushButton::clicked, this, &CustomPhrasePage::removeSelected);

    auto *form = new QFormLayout;
    form->addRow(tr("Key"), key_);
    form->addRow(tr("Place"), order_);
    form->addRow(tr("Phrase"), phrase_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("File: %1").arg(QString::fromUtf8(path_)), this));
    layout->addWidget(table_);
    layout->addWidget(problems_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Without a file path, no control on the page can be used.
    setEnabled(!path_.isEmpty());
}

void CustomPhrasePage::refresh() {
    if (path_.isEmpty()) {
        return;
    }
    engine_->run(
        [path = path_](mirvek_ime *h) {
            return Listing{takeArray(mirvek_ime_custom_phrase_list(h, path.constData())),
                           takeArray(mirvek_ime_custom_phrase_problems(h, path.constData()))};
        },
        [this](const Listing &listing) {
            // Clearing the selection first keeps a row from staying selected over what is now a
            // different phrase.
            table_->clearSelection();
            table_->setRowCount(int(listing.phrases.size()));
            for (int i = 0; i < listing.phrases.size(); ++i) {
                const QJsonObject row = listing.phrases[i].toObject();
                table_->setItem(i, 0, new QTableWidgetItem(row.value(QLatin1String("key")).toString()));
                // A missing or non-numeric "order" shows as 0.
                table_->setItem(i, 1, new QTableWidgetItem(QString::number(row.value(QLatin1String("order")).toInt())));
                table_->setItem(i, 2, new QTableWidgetItem(row.value(QLatin1String("phrase")).toString()));
            }
            QStringList lines;
            for (const auto &problem : listing.problems) {
                const QJsonObject row = problem.toObject();
                lines << tr("Line %1 is skipped: %2")
                             .arg(row.value(QLatin1String("line")).toInt())
                             .arg(row.value(QLatin1String("problem")).toString());
            }
            problems_->setText(lines.join(QLatin1Char('\n')));
            // The label is hidden when every line of the file was read.
            problems_->setVisible(!lines.isEmpty());
        });
}

void CustomPhrasePage::addPhrase(const QString &key, int order, const QString &phrase) {
    // Only the key is trimmed. Spaces at the ends of the phrase are kept.
    const QString trimmedKey = key.trimmed();
    if (trimmedKey.isEmpty() || phrase.isEmpty()) {
        say_(tr("Type the key and the phrase."));
        return;
    }
    engine_->run(
        [path = path_, key = trimmedKey.toUtf8(), order, phrase = phrase.toUtf8()](mirvek_ime *h) {
            // Only a return of 1 counts as added. The engine's last error is read in the same job,
            // so no other job's call can come between the failure and its message.
            return mirvek_ime_custom_phrase_add(h, path.constData(), key.constData(), order, phrase.constData()) == 1
                       ? std::nullopt
                       : std::optional(take(mirvek_ime_last_error(h)));
        },
        [this, trimmedKey, phrase](const std::optional<QString> &problem) {
            if (problem) {
                say_(tr("Could not add %1: %2").arg(phrase, *problem));
                return;
            }
            // The inputs are cleared only on success, so a rejected entry stays in the fields to
            // be corrected.
            say_(tr("Typing %1 now offers %2.").arg(trimmedKey, phrase));
            key_->clear();
            phrase_->clear();
            refresh();
        });
}

void CustomPhrasePage::removeSelected() {
    QList<std::pair<QByteArray, QByteArray>> phrases;
    // One index per selected row. The key from column 0 and the phrase from column 2 identify each
    // entry; the place is not passed.
    for (const auto &index : table_->selectionModel()->selectedRows()) {
        phrases.append({table_->item(index.row(), 0)->text().toUtf8(), table_->item(index.row(), 2)->text().toUtf8()});
    }
    if (phrases.isEmpty()) {
        say_(tr("Select the phrases to remove."));
        return;
    }
    engine_->run(
        [path = path_, phrases](mirvek_ime *h) {
            for (const auto &[key, phrase] : phrases) {
                // Stops at the first negative result and reports it. Phrases removed before it
                // stay removed. A result of zero or more counts as no error.
                if (mirvek_ime_custom_phrase_remove(h, path.constData(), key.constData(), phrase.constData()) < 0) {
                    return std::optional(take(mirvek_ime_last_error(h)));
                }
            }
            return std::optional<QString>();
        },
        [this](const std::optional<QString> &problem) {
            say_(problem ? tr("Could not remove the phrases: %1").arg(*problem) : tr("Removed the selected phrases."));
            // Refreshes even after a failure, since some phrases may already be gone.
            refresh();
        });
}

} // namespace mirvek::apps
