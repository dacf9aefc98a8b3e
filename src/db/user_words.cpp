// Learned words in the user database's user_word table, with those queued
// by commits and not yet written.
#include <algorithm>

#include "db/ciku_db.h"

namespace mirvek {
namespace {

// A lookup's learned words all share its key, so the value alone tells two apart; the listing
// across keys below needs both key and value.
bool same_word(const LearnedWord &a, const LearnedWord &b) { return a.value == b.value; }
bool same_word(const UserWord &a, const UserWord &b) { return a.key == b.key && a.value == b.value; }

// Queued words come after the file's rows, newest last, each once: a word
// taught again moves to the newest end, as its write will move it. Their
// sequence numbers continue the file's.
template <class Row>
void append_queued(std::vector<Row> &rows, std::vector<Row> queued) {
    // Queued rows are numbered on from the largest seq read from the file, or from 0 when it has
    // none: file seqs 3 and 7 give queued rows 8, 9 and so on.
    std::int64_t seq = 0;
    for (const Row &row : rows) {
        seq = std::max(seq, row.seq);
    }
    for (Row &row : queued) {
        // Also removes a copy appended earlier in this loop, so a word queued twice appears once,
        // at its later place.
        std::erase_if(rows, [&](const Row &held) { return same_word(held, row); });
        row.seq = ++seq;
        rows.push_back(std::move(row));
    }
}

} // namespace

// Not queued: the one-word batch goes straight to write_learned on this handle's connection.
Status CikuDb::add_user_word(std::string_view key, std::string_view value) const {
    if (!user_) {
        return success();
    }
    db::PendingWrites batch;
    batch.words.push_back({std::string(key), std::string(value)});
    return write_learned(*user_, batch);
}

Result<std::int64_t> CikuDb::remove_user_word(std::string_view key, std::string_view value) const {
    if (!user_) {
        return std::int64_t{0};
    }
    // A word still queued was offered and listed like a written one, so its
    // removal counts the same.
    const bool queued = writes_ && writes_->discard_words([&](const db::QueuedWord &w) {
        return w.key == key && w.value == value;
    }) > 0;
    auto done = user_->run("DELETE FROM user_word WHERE key=?1 AND value=?2", key, value);
    if (!done) {
        return done.failure();
    }
    // A word found only in the queue still counts as one removed: 0 rows deleted and a queued copy
    // give 1.
    return std::max<std::int64_t>(user_->changes(), queued ? 1 : 0);
}

Status CikuDb::clear_user_words() const {
    if (!user_) {
        return success();
    }
    if (writes_) {
        writes_->discard_words([](const db::QueuedWord &) { return true; });
    }
    return user_->run("DELETE FROM user_word");
}

std::vector<LearnedWord> CikuDb::user_words_for(std::string_view key) const {
    std::vector<LearnedWord> out;
    if (!user_) {
        return out;
    }
    // Oldest first here, as append_queued expects; the final reversal puts the newest first, with
    // equal seqs by value ascending.
    if (auto stmt = user_->prepare("SELECT value, seq FROM user_word WHERE key=?1 ORDER BY seq ASC, value DESC");
        stmt && stmt->bind(1, key)) {
        while (stmt->step() == db::Statement::Step::Row) {
            const auto value = stmt->text(0);
            const auto seq = stmt->integer(1);
            if (value && seq) {
                out.push_back({std::string(*value), *seq});
            }
        }
    }
    if (writes_) {
        std::vector<LearnedWord> queued;
        for (db::QueuedWord &word : writes_->unwritten_words_for(key)) {
            // Seq 0 is overwritten by append_queued, which numbers queued words after the file's.
            queued.push_back({std::move(word.value), 0});
        }
        append_queued(out, std::move(queued));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<UserWord> CikuDb::list_user_words() const {
    std::vector<UserWord> out;
    if (!user_) {
        return out;
    }
    if (auto stmt = user_->prepare("SELECT key, value, weight, seq FROM user_word ORDER BY seq ASC")) {
        while (stmt->step() == db::Statement::Step::Row) {
            const auto key = stmt->text(0);
            const auto value = stmt->text(1);
            const auto weight = stmt->integer(2);
            const auto seq = stmt->integer(3);
            if (key && value && weight && seq) {
                out.push_back({std::string(*key), std::string(*value), *weight, *seq});
            }
        }
    }
    if (writes_) {
        std::vector<UserWord> queued;
        for (db::QueuedWord &word : writes_->unwritten_words()) {
            // A queued word has no stored weight yet, so it is listed with kLearnedWordWeight;
            // this list stays oldest first.
            queued.push_back({std::move(word.key), std::move(word.value), kLearnedWordWeight, 0});
        }
        append_queued(out, std::move(queued));
    }
    return out;
}

} // namespace mirvek
