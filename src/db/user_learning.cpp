// Writing what commits teach: learned words, word pairs and sentences, one
// batch in one transaction.
#include "db/ciku_db.h"

namespace mirvek {

Status CikuDb::write_learned(const db::Connection &conn, const db::PendingWrites &batch) {
    if (batch.empty()) {
        return success();
    }
    // A savepoint, not BEGIN: it nests inside a read transaction the caller
    // may hold on the same connection. One write to the disk for the batch,
    // and none of it when any row fails.
    if (auto begun = conn.exec("SAVEPOINT learned"); !begun) {
        return begun;
    }
    Status done = success();
    for (const db::QueuedWord &word : batch.words) {
        // The next sequence number is drawn inside the insert, so two
        // processes teaching at once still get distinct numbers.
        done = conn.run("INSERT INTO user_word(key,value,weight,seq) "
                        "VALUES(?1,?2,?3,(SELECT COALESCE(MAX(seq),0)+1 FROM user_word))\n"
                        "             ON CONFLICT(key,value) DO UPDATE SET seq=excluded.seq",
                        word.key, word.value, kLearnedWordWeight);
        if (!done) {
            break;
        }
    }
    for (std::size_t i = 0; done && i < batch.pairs.size(); ++i) {
        // A pair seen again moves to the newest end, away from the trim.
        done = conn.run("INSERT INTO user_pair(first,second,seq) "
                        "VALUES(?1,?2,(SELECT COALESCE(MAX(seq),0)+1 FROM user_pair)) "
                        "ON CONFLICT(first,second) DO UPDATE SET seq=excluded.seq",
                        batch.pairs[i].first, batch.pairs[i].second);
    }
    if (done && !batch.pairs.empty()) {
        done = conn.run("DELETE FROM user_pair WHERE seq <= (SELECT MAX(seq) FROM user_pair) - ?1", kMaxUserPairs);
    }
    for (std::size_t i = 0; done && i < batch.sentences.size(); ++i) {
        done = conn.run("INSERT INTO user_sentence(words) VALUES(?1)", batch.sentences[i]);
    }
    if (done && !batch.sentences.empty()) {
        done = conn.run("DELETE FROM user_sentence WHERE seq <= (SELECT MAX(seq) FROM user_sentence) - ?1",
                        kMaxUserSentences);
    }
    if (done) {
        done = conn.exec("RELEASE learned");
    }
    if (!done) {
        (void)conn.exec("ROLLBACK TO learned; RELEASE learned");
    }
    return done;
}

void CikuDb::queue_user_word(std::string_view key, std::string_view value) const {
    if (writes_) {
        writes_->add_word(std::string(key), std::string(value));
    }
}

void CikuDb::queue_user_pairs(const std::vector<WordPair> &pairs) const {
    if (writes_) {
        writes_->add_pairs(pairs);
    }
}

bool CikuDb::flush_learning() const { return !writes_ || writes_->flush(); }

} // namespace mirvek
