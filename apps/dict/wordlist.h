#pragma once
// The plain-text word list the dictionary manager imports and exports:
// one word a line, word<TAB>pinyin[<TAB>weight], UTF-8.
#include <mirvek_ime.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace mirvek::apps {

struct WordEntry {
    QString word;
    QString key; // pinyin as the dictionary holds it: lower-case letters, run together
    std::optional<qint64> weight;
};

// Why a line was not taken; Blank lines are skipped without complaint.
enum class Skip { Blank, NotUtf8, Malformed };

struct Rejected {
    Skip skip;
    QString reason;
};

// Checks a word and its pinyin as typed into a form or read from a list.
// The pinyin may be written with spaces or apostrophes between syllables.
std::variant<WordEntry, Rejected> checkEntry(const QString &word, const QString &pinyin);

// Why `entry` cannot go into the dictionary `handle` holds, or nullopt: its
// key must be syllables someone can type, by the rule the command line
// applies (a key such as xyzq would store a word no typing reaches).
std::optional<QString> keyProblem(mirvek_ime *handle, const WordEntry &entry);

// One line of a word list, without its line ending.
std::variant<WordEntry, Rejected> parseWordLine(const QByteArray &line);

QByteArray formatWordLine(const QString &word, const QString &key, qint64 weight);

} // namespace mirvek::apps
