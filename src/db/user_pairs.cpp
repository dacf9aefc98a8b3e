// Word pairs the user has committed next to each other, in the user
// database's user_pair table: the sentence scorer's evidence that a pair is
// the user's own. The table keeps the most recent kMaxUserPairs pairs.
#include <algorithm>

#include "db/ciku_db.h"

namespace mirvek {

std::vector<WordPair> CikuDb::user_pairs() const {
    std::vector<WordPair> out;
    if (!user_) {
        return out;
    }
    // Queued pairs are the newest.
    if (writes_) {
        out = writes_->unwritten_pairs();
        std::reverse(out.begin(), out.end());
    }
    // Without the table (a user database this version could not add it to)
    // the prepare fails and there are no pairs.
    auto stmt = user_->prepare("SELECT first, second FROM user_pair ORDER BY seq DESC LIMIT ?1");
    if (!stmt || !stmt->bind(1, kMaxUserPairs)) {
        return out;
    }
    while (stmt->step() == db::Statement::Step::Row) {
        const auto first = stmt->text(0);
        const auto second = stmt->text(1);
        if (first && second) {
            out.push_back({std::string(*first), std::string(*second)});
        }
    }
    return out;
}

} // namespace mirvek
