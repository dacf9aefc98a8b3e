// Writing what commits teach: learned words, word pairs and sentences, one
// batch in one transaction.
#include "db/ciku_db.h"

namespace mirvek {
namespace {

// Sentences go in a savepoint of their own: a sentence table this version
// cannot write (damaged, of another shape) costs the history its sentences,
// which the history reports when it reads the table, never the words.
void write_sentences(const db::Connection &conn, const std::vector<std::string> &sentences) {
    if (!conn.exec("SAVEPOINT sentences")) {
        return;
    }
    Status done = success();
    for (std::size_t i = 0; done && i < sentences.size(); ++i) {
        done = conn.run("INSERT INTO user_sentence(words) VALUES(?1)", sentences[i]);
    }
    if (done) {
        done = conn.run("DELETE FROM user_sentence WHERE seq <= (SELECT MAX(seq) FROM user_sentence) - ?1",
                        CikuDb::kMaxUserSentences);
    }
    (void)conn.exec(done ? "RELEASE sentences" : "ROLLBACK TO sentences; RELEASE sentences");
}

} // namespace

Status CikuDb::write_learned(const db::Connection &conn, const db::PendingWrites &batch) {
    if (batch.empty()) {
        return success();
    }
    // One write to the disk for the batch, and none of it when any row
    // fails. The write lock is taken first, so a lock held elsewhere fails
    // the whole batch, to be tried again, never a part of it. Inside a read
    // transaction the caller holds on the same connection, a savepoint nests.
    const bool outermost = conn.autocommit();
    if (auto begun = conn.exec(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT learned"); !begun) {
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
    if (done && !batch.sentences.empty()) {
        write_sentences(conn, batch.sentences);
    }
    if (done) {
        done = conn.exec(outermost ? "COMMIT" : "RELEASE learned");
    }
    if (!done) {
        (void)conn.exec(outermost ? "ROLLBACK" : "ROLLBACK TO learned; RELEASE learned");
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
