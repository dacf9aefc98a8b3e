// Learned words in the user database's user_word table.
#include "db/ciku_db.h"

namespace mirvek {

std::int64_t CikuDb::next_seq() const {
    if (!user_) {
        return 1;
    }
    auto stmt = user_->prepare("SELECT COALESCE(MAX(seq),0)+1 FROM user_word");
    if (!stmt || stmt->step() != db::Statement::Step::Row) {
        return 1;
    }
    return stmt->integer(0).value_or(1);
}

Status CikuDb::add_user_word(std::string_view key, std::string_view value) const {
    if (!user_) {
        return success();
    }
    const std::int64_t seq = next_seq();
    return user_->run("INSERT INTO user_word(key,value,weight,seq) VALUES(?1,?2,?3,?4)\n"
                      "             ON CONFLICT(key,value) DO UPDATE SET seq=excluded.seq",
                      key, value, std::int64_t{100000}, seq);
}

std::vector<LearnedWord> CikuDb::user_words_for(std::string_view key) const {
    std::vector<LearnedWord> out;
    if (!user_) {
        return out;
    }
    auto stmt = user_->prepare("SELECT value, seq FROM user_word WHERE key=?1 ORDER BY seq ASC");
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
