#pragma once
// The sentence history of the user whose database a store opened, kept in
// step with the database's user_sentence table: read once at start, each
// commit's sentence queued for writing behind the typing (CikuDb::queue_*).
#include <string_view>
#include <vector>

#include "db/ciku_db.h"
#include "history/sentence_history.h"

namespace mirvek {

class UserHistory {
public:
    // Reads the sentences `store` keeps. A history in a file that is not the
    // user's own is neither read nor written; one that cannot be read is
    // written to from now on. Either way one log line says so and the
    // history starts empty.
    explicit UserHistory(const CikuDb &store);

    // The words of one commit, in order.
    void learn(const CikuDb &store, const std::vector<std::string> &words);
    // Forgets every sentence that holds `word`, here and in the store.
    void forget(const CikuDb &store, std::string_view word);
    // Forgets every sentence, here and in the store.
    void clear(const CikuDb &store);

    const SentenceHistory &sentences() const { return history_; }

private:
    SentenceHistory history_;
    bool stored_ = false; // whether the store's table is the user's own to write
};

} // namespace mirvek
