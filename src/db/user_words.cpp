// Learned words in the user database's user_word table.
#include "db/ciku_db.h"

namespace mirvek {

Status CikuDb::add_user_word(std::string_view key, std::string_view value) const {
    if (!user_) {
        return success();
    }
    // The next sequence number is drawn inside the insert, so two processes
    // teaching at once still get distinct numbers.
    return user_->run("INSERT INTO user_word(key,value,weight,seq) "
                      "VALUES(?1,?2,?3,(SELECT COALESCE(MAX(seq),0)+1 FROM user_word))\n"
                      "             ON CONFLICT(key,value) DO UPDATE SET seq=excluded.seq",
                      key, value, std::int64_t{100000});
}

Result<std::int64_t> CikuDb::remove_user_word(std::string_view key, std::string_view value) const {
    if (!user_) {
        return std::int64_t{0};
    }
    auto done = user_->run("DELETE FROM user_word WHERE key=?1 AND value=?2", key, value);
    if (!done) {
        return done.failure();
    }
    return user_->changes();
}

Status CikuDb::clear_user_words() const {
    if (!user_) {
        return success();
    }
    return user_->run("DELETE FROM user_word");
}

std::vector<LearnedWord> CikuDb::user_words_for(std::string_view key) const {
    std::vector<LearnedWord> out;
    if (!user_) {
        return out;
    }
    auto stmt = user_->prepare("SELECT value, seq FROM user_word WHERE key=?1 ORDER BY seq DESC, value");
    if (!stmt || !stmt->bind(1, key)) {
        return out;
    }
    while (stmt->step() == db::Statement::Step::Row) {
        const auto value = stmt->text(0);
        const auto seq = stmt->integer(1);
        if (value && seq) {
            out.push_back({std::string(*value), *seq});
        }
    }
    return out;
}

std::vector<UserWord> CikuDb::list_user_words() const {
    std::vector<UserWord> out;
    if (!user_) {
        return out;
    }
    auto stmt = user_->prepare("SELECT key, value, weight, seq FROM user_word ORDER BY seq ASC");
    if (!stmt) {
        return out;
    }
    while (stmt->step() == db::Statement::Step::Row) {
        const auto key = stmt->text(0);
        const auto value = stmt->text(1);
        const auto weight = stmt->integer(2);
        const auto seq = stmt->integer(3);
        if (key && value && weight && seq) {
            out.push_back({std::string(*key), std::string(*value), *weight, *seq});
        }
    }
    return out;
}

} // namespace mirvek
