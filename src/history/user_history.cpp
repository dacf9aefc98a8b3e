/*
 * Wraps a SentenceHistory kept in step with the store's user sentences: filled from the store at
 * construction, then each learn(), forget() and clear() changes memory and, when stored_ is set,
 * the store too.
 */
#include "history/user_history.h"

#include "db/log.h"
#include "db/ownership.h"
#include "db/sentence_text.h"

namespace mirvek {

static_assert(SentenceHistory::kMaxSentences == static_cast<std::size_t>(CikuDb::kMaxUserSentences),
              "the user database keeps as many sentences as the history holds");

UserHistory::UserHistory(const CikuDb &store) {
    if (store.user() == nullptr) {
        return;
    }
    if (!owned_by_me(store.user_db_path())) {
        log_line("sentence history not read, the user database is not this user's: " + store.user_db_path());
        return;
    }
    // Set before the read, so a store whose sentences fail to read is still written to from now
    // on.
    stored_ = true;
    auto kept = store.user_sentences();
    if (!kept) {
        log_line("sentence history not read: " + kept.error());
        return;
    }
    for (std::string &text : kept.value()) {
        history_.add(std::move(text));
    }
}

void UserHistory::learn(const CikuDb &store, const std::vector<std::string> &words) {
    std::string text = sentence_text::join(words);
    // Checked before queuing, so the store never receives a sentence the history would refuse.
    if (!sentence_text::storable(text)) {
        return;
    }
    if (stored_) {
        store.queue_user_sentence(text);
    }
    history_.add(std::move(text));
}

void UserHistory::forget(const CikuDb &store, std::string_view word) {
    history_.forget(word);
    if (stored_) {
        (void)store.forget_user_sentences(word);
    }
}

void UserHistory::clear(const CikuDb &store) {
    history_.clear();
    if (stored_) {
        (void)store.clear_user_sentences();
    }
}

} // namespace mirvek
