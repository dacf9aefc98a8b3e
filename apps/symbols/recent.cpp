/*
 * Keeps up to kKept chosen symbols, newest first, in a UTF-8 file with one symbol a line: the
 * constructor reads it once, use() reorders the list and rewrites the whole file, and
 * recentFirst() reorders other lists by it.
 */
#include "recent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mirvek::apps {

RecentSymbols::RecentSymbols(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // Tolerates a damaged file: blank lines, repeats and overlong lists go.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString symbol = line.trimmed();
        if (!symbol.isEmpty() && !symbols_.contains(symbol) && symbols_.size() < kKept) {
            symbols_ << symbol;
        }
    }
}

void RecentSymbols::use(const QString &symbol) {
    // Removing every copy first keeps each symbol once, so choosing a listed symbol only moves it
    // up.
    symbols_.removeAll(symbol);
    symbols_.prepend(symbol);
    while (symbols_.size() > kKept) {
        symbols_.removeLast();
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(symbols_.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.commit();
    }
}

// With recent [→, α] and symbols [α, β, →] the result is [→, α, β].
QStringList RecentSymbols::recentFirst(const QStringList &symbols) const {
    QStringList first, rest;
    for (const QString &recent : symbols_) {
        if (symbols.contains(recent)) {
            first << recent;
        }
    }
    for (const QString &symbol : symbols) {
        if (!symbols_.contains(symbol)) {
            rest << symbol;
        }
    }
    return first + rest;
}

} // namespace mirvek::apps
