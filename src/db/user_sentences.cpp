// The user's committed sentences in the user database's user_sentence table,
// one row per sentence in the form of db/sentence_text.h: the store of the
// sentence history, which reads them back at start.
#include <algorithm>

#include "db/ciku_db.h"
#include "db/sentence_text.h"

namespace mirvek {

void CikuDb::queue_user_sentence(std::string text) const {
    if (writes_ && sentence_text::storable(text)) {
        writes_->add_sentence(std::move(text));
    }
}

Result<std::vector<std::string>> CikuDb::user_sentences() const {
    if (!user_) {
        return Failure{kNoUserDatabase};
    }
    auto stmt = user_->prepare("SELECT words FROM user_sentence ORDER BY seq DESC LIMIT ?1");
    if (!stmt) {
        return stmt.failure();
    }
    if (!stmt->bind(1, kMaxUserSentences)) {
        return Failure{stmt->message()};
    }
    std::vector<std::string> out;
    for (;;) {
        const db::Statement::Step step = stmt->step();
        if (step == db::Statement::Step::Done) {
            break;
        }
        if (step == db::Statement::Step::Error) {
            return Failure{stmt->message()};
        }
        if (const auto text = stmt->text(0); text && sentence_text::storable(*text)) {
            out.emplace_back(*text);
        }
    }
    std::reverse(out.begin(), out.end());
    if (writes_) {
        std::vector<std::string> queued = writes_->unwritten_sentences();
        out.insert(out.end(), std::make_move_iterator(queued.begin()), std::make_move_iterator(queued.end()));
    }
    return out;
}

Status CikuDb::forget_user_sentences(std::string_view word) const {
    if (!user_) {
        return success();
    }
    if (writes_) {
        writes_->discard_sentences([&](const std::string &text) { return sentence_text::holds(text, word); });
    }
    // SQLite narrows the rows down to those spelling the text; which of them
    // hold it as whole words is ours to say.
    const std::string sep(1, sentence_text::kSeparator);
    auto stmt = user_->prepare("SELECT seq, words FROM user_sentence WHERE instr(replace(words, ?1, ''), ?2) > 0");
    if (!stmt) {
        return stmt.failure();
    }
    if (!stmt->bind(1, sep) || !stmt->bind(2, word)) {
        return Failure{stmt->message()};
    }
    std::string holding; // their seqs, as a JSON array for one DELETE
    for (;;) {
        const db::Statement::Step step = stmt->step();
        if (step == db::Statement::Step::Done) {
            break;
        }
        if (step == db::Statement::Step::Error) {
            return Failure{stmt->message()};
        }
        const auto seq = stmt->integer(0);
        if (const auto text = stmt->text(1); seq && text && sentence_text::holds(*text, word)) {
            holding += (holding.empty() ? "[" : ",") + std::to_string(*seq);
        }
    }
    if (holding.empty()) {
        return success();
    }
    // One statement, one transaction, however many sentences held the word.
    return user_->run("DELETE FROM user_sentence WHERE seq IN (SELECT value FROM json_each(?1))", holding + "]");
}

Status CikuDb::clear_user_sentences() const {
    if (!user_) {
        return success();
    }
    if (writes_) {
        writes_->discard_sentences([](const std::string &) { return true; });
    }
    return user_->run("DELETE FROM user_sentence");
}

} // namespace mirvek
