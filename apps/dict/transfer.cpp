/*
 * Brings word lists into the main dictionary and writes dictionary words out, both as jobs that
 * check thread.cancelled() between steps and report progress through the thread. Import reads the
 * file line by line, parses each line with parseWordLine, checks its pinyin with keyProblem,
 * upserts the good entries and builds a plain-text report of saved, unsaved, skipped and blank
 * lines. Export pages through the search results into a QSaveFile, so a cancelled or failed export
 * leaves any existing file as it was. Transfer exists only to give tr() its translation context.
 */
#include "transfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QStringList>

#include "wordlist.h"

namespace mirvek::apps {

namespace {

struct Transfer {
    Q_DECLARE_TR_FUNCTIONS(Transfer)
};

// Lines listed one by one in a report; the rest are only counted.
constexpr int kListedLines = 100;
// Progress is sent every 512th line rather than after every line.
constexpr int kProgressEvery = 512;
// A page shorter than this many rows ends the export loop.
constexpr int kExportPage = 20000;

} // namespace

QString importWordList(EngineThread &thread, mirvek_ime *handle, const QString &path, qint64 defaultWeight) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Transfer::tr("Cannot read %1: %2").arg(path, file.errorString());
    }
    // Read once, before any line; it only chooses the wording of the report's first line, since
    // the lines are upserted either way.
    const bool writable = mirvek_ime_main_writable(handle) != 0;
    const qint64 size = file.size();
    qint64 lineNumber = 0, saved = 0, blank = 0, unsaved = 0;
    QMap<QString, qint64> skippedByReason;
    QStringList listed, failed;
    bool stopped = false;
    while (!file.atEnd()) {
        // Cancelling keeps the lines already saved; nothing is rolled back.
        if (thread.cancelled()) {
            stopped = true;
            break;
        }
        QByteArray line = file.readLine();
        ++lineNumber;
        // readLine keeps the newline, which is dropped here; a trailing carriage return is left
        // for parseWordLine.
        if (line.endsWith('\n')) {
            line.chop(1);
        }
        const auto parsed = parseWordLine(line);
        const auto *rejected = std::get_if<Rejected>(&parsed);
        // Blank lines get their own count and are never listed as skipped.
        if (rejected && rejected->skip == Skip::Blank) {
            ++blank;
            continue;
        }
        // A rejected line keeps its parse reason; a well-formed entry is then checked by the
        // engine. The QMap groups skips by reason text and lists the reasons in sorted order.
        const auto problem =
            rejected ? std::optional(rejected->reason) : keyProblem(handle, std::get<WordEntry>(parsed));
        if (problem) {
            ++skippedByReason[*problem];
            // Only the first 100 skipped lines are named; the rest are only counted.
            if (listed.size() < kListedLines) {
                listed << Transfer::tr("line %1: %2").arg(lineNumber).arg(*problem);
            }
            continue;
        }
        const auto &entry = std::get<WordEntry>(parsed);
        if (mirvek_ime_main_upsert(handle, entry.key.toUtf8().constData(), entry.word.toUtf8().constData(),
                                   entry.weight.value_or(defaultWeight))) {
            ++saved;
        } else if (++unsaved <= kListedLines) {
            failed << QString::number(lineNumber);
        }
        if (lineNumber % kProgressEvery == 0) {
            // Progress is measured in bytes read against the file size.
            thread.reportProgress(file.pos(), size);
        }
    }
    // The bar is set to full even after a cancel.
    thread.reportProgress(size, size);

    QStringList report;
    report << (writable ? Transfer::tr("Imported %n word(s) from %1.", nullptr, int(saved))
                        : Transfer::tr("The dictionary is read-only: learned %n word(s) from %1 as your words.",
                                       nullptr, int(saved)))
                  .arg(path);
    if (stopped) {
        report << Transfer::tr("Stopped before line %1 as asked; the lines above it were imported.")
                      .arg(lineNumber + 1);
    }
    if (unsaved > 0) {
        report << Transfer::tr("Could not save %n line(s), the dictionary being locked by another program or damaged: "
                               "%1.",
                               nullptr, int(unsaved))
                      .arg(failed.join(QStringLiteral(", ")) + (unsaved > failed.size() ? QStringLiteral(", …") : QString()));
    }
    qint64 skipped = 0;
    QStringList counts;
    for (auto it = skippedByReason.cbegin(); it != skippedByReason.cend(); ++it) {
        skipped += it.value();
        counts << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
    }
    if (skipped > 0) {
        report << Transfer::tr("Skipped %n line(s): %1.", nullptr, int(skipped)).arg(counts.join(QStringLiteral("; ")));
        report << listed;
        // For example, with 250 skipped and 100 listed, this adds "… and 150 more."
        if (skipped > listed.size()) {
            report << Transfer::tr("… and %n more.", nullptr, int(skipped - listed.size()));
        }
    }
    if (blank > 0) {
        report << Transfer::tr("Ignored %n blank line(s).", nullptr, int(blank));
    }
    return report.join(QLatin1Char('\n'));
}

QString exportWordList(EngineThread &thread, mirvek_ime *handle, const QString &query, const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Transfer::tr("Cannot write %1: %2").arg(path, file.errorString());
    }
    const QByteArray q = query.toUtf8();
    // The total is only used as the denominator for progress.
    const qint64 total = mirvek_ime_dict_count(handle, q.constData());
    qint64 written = 0;
    for (;;) {
        if (thread.cancelled()) {
            // Cancelling discards the temporary file, so nothing appears at the path.
            file.cancelWriting();
            return Transfer::tr("Export stopped as asked; %1 was not written.").arg(path);
        }
        // The offset is the number of rows written so far, so pages follow one another without
        // overlap.
        const QJsonArray rows = takeArray(mirvek_ime_dict_search_page(handle, q.constData(), kExportPage, int(written)));
        for (const auto &row : rows) {
            const QJsonObject o = row.toObject();
            file.write(formatWordLine(o.value(QLatin1String("value")).toString(), o.value(QLatin1String("key")).toString(),
                                      o.value(QLatin1String("weight")).toInteger()));
        }
        written += rows.size();
        thread.reportProgress(written, total);
        // A short or empty page ends the loop, so a total that is an exact multiple of 20000 costs
        // one extra empty fetch.
        if (rows.size() < kExportPage) {
            break;
        }
    }
    // commit moves the finished file into place; if it fails, the target is left unchanged and the
    // error is reported.
    if (!file.commit()) {
        return Transfer::tr("Cannot write %1: %2").arg(path, file.errorString());
    }
    return Transfer::tr("Exported %n word(s) to %1.", nullptr, int(written)).arg(path);
}

} // namespace mirvek::apps
