// Word pairs the user has committed next to each other, in the user
// database's user_pair table: the sentence scorer's evidence that a pair is
// the user's own. The table keeps the most recent kMaxUserPairs pairs.
#include "db/ciku_db.h"

namespace mirvek {

Status CikuDb::add_user_pairs(const std::vector<WordPair> &pairs) const {
    if (!user_ || pairs.empty()) {
        return success();
    }
    // One sentence's pairs go in together: one write to the disk, not one
    // per pair, and none of them when any fails.
    if (auto begun = user_->exec("BEGIN"); !begun) {
        return begun;
    }
    Status done = success();
    for (const WordPair &pair : pairs) {
        // A pair seen again moves to the newest end, away from the trim.
        done = user_->run("INSERT INTO user_pair(first,second,seq) "
                          "VALUES(?1,?2,(SELECT COALESCE(MAX(seq),0)+1 FROM user_pair)) "
                          "ON CONFLICT(first,second) DO UPDATE SET seq=excluded.seq",
                          pair.first, pair.second);
        if (!done) {
            break;
        }
    }
    if (done) {
        done = user_->run("DELETE FROM user_pair WHERE seq <= (SELECT MAX(seq) FROM user_pair) - ?1", kMaxUserPairs);
    }
    if (done) {
        done = user_->exec("COMMIT");
    }
    if (!done) {
        (void)user_->exec("ROLLBACK");
    }
    return done;
}

std::vector<WordPair> CikuDb::user_pairs() const {
    std::vector<WordPair> out;
    if (!user_) {
        return out;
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
