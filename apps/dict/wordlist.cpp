/*
 * Reads and writes word-list lines of the form word, tab, pinyin and an optional tab and weight.
 * parseWordLine decodes a line, strips a byte-order mark and carriage return, splits it on tabs
 * and passes word and pinyin to checkEntry, which returns either a normalized WordEntry or a
 * Rejected with a translated reason. keyProblem is a separate check against the engine of whether
 * the pinyin splits into syllables. formatWordLine writes the three-field form that parseWordLine
 * reads back.
 */
#include "wordlist.h"

#include <QCoreApplication>
#include <QList>
#include <QStringDecoder>

#include "checks.h"

namespace mirvek::apps {

namespace {

struct WordList {
    Q_DECLARE_TR_FUNCTIONS(WordList)
};

Rejected malformed(const QString &reason) { return {Skip::Malformed, reason}; }

bool hasControlCharacter(const QString &text) {
    for (const QChar c : text) {
        // Other_Control covers tabs and newlines; Other_Format covers invisible marks such as
        // zero-width characters.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return true;
        }
    }
    return false;
}

} // namespace

std::variant<WordEntry, Rejected> checkEntry(const QString &word, const QString &pinyin) {
    const QString trimmedWord = word.trimmed();
    if (trimmedWord.isEmpty()) {
        return malformed(WordList::tr("the word is empty"));
    }
    if (hasControlCharacter(trimmedWord)) {
        return malformed(WordList::tr("the word holds control characters"));
    }
    QString key = pinyin.trimmed();
    // Spaces and apostrophes are dropped, so "ni hao" and "xi'an" become "nihao" and "xian".
    key.remove(QLatin1Char(' ')).remove(QLatin1Char('\''));
    if (key.isEmpty()) {
        return malformed(WordList::tr("the pinyin is empty"));
    }
    for (const QChar c : key) {
        // Upper-case letters are rejected, not lowered.
        if (c < QLatin1Char('a') || c > QLatin1Char('z')) {
            return malformed(WordList::tr("the pinyin is not lower-case letters (write ü as v)"));
        }
    }
    // The weight is left empty; parseWordLine fills it when the line has one.
    return WordEntry{trimmedWord, key, std::nullopt};
}

std::optional<QString> keyProblem(mirvek_ime *handle, const WordEntry &entry) {
    if (cli::dictionary_key_problem(handle, entry.key.toStdString())) {
        return WordList::tr("the pinyin is not whole syllables (such as ni hao)");
    }
    return std::nullopt;
}

std::variant<WordEntry, Rejected> parseWordLine(const QByteArray &line) {
    // A stateless decoder carries nothing between lines, and any invalid byte sets hasError.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(line);
    if (decoder.hasError()) {
        return Rejected{Skip::NotUtf8, WordList::tr("not UTF-8")};
    }
    // A byte-order mark is stripped from whichever line starts with one, not only the first.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    if (text.endsWith(QLatin1Char('\r'))) {
        text.chop(1);
    }
    if (text.trimmed().isEmpty()) {
        return Rejected{Skip::Blank, WordList::tr("blank")};
    }
    const QList<QString> fields = text.split(QLatin1Char('\t'));
    // "你好\tni hao" gives two fields and passes; a line with four tab-separated fields is rejected.
    if (fields.size() < 2 || fields.size() > 3) {
        return malformed(WordList::tr("not word<TAB>pinyin[<TAB>weight]"));
    }
    auto checked = checkEntry(fields[0], fields[1]);
    // The weight is parsed only for a valid entry, so a rejected entry keeps its own reason. An
    // empty third field fails toLongLong and rejects the line, while negative weights pass.
    if (auto *entry = std::get_if<WordEntry>(&checked); entry && fields.size() == 3) {
        bool number = false;
        entry->weight = fields[2].trimmed().toLongLong(&number);
        if (!number) {
            return malformed(WordList::tr("the weight is not a whole number"));
        }
    }
    return checked;
}

QByteArray formatWordLine(const QString &word, const QString &key, qint64 weight) {
    return word.toUtf8() + '\t' + key.toUtf8() + '\t' + QByteArray::number(weight) + '\n';
}

} // namespace mirvek::apps
