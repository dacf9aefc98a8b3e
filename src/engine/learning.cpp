// Teaching words and steering candidates with the word blacklist and whitelist.
#include "engine/ime_engine.h"

namespace mirvek {
namespace {
constexpr std::int64_t kWhitelistBonus = 10000000;
} // namespace

Status ImeEngine::user_add(std::string_view key, std::string_view word) const {
    // The store's add quietly does nothing without a user database; a caller
    // asking to teach a word must not be told it was kept.
    if (db.user() == nullptr) {
        return Failure{kNoUserDatabase};
    }
    return db.add_user_word(key, word);
}

Result<std::int64_t> ImeEngine::user_remove(std::string_view key, std::string_view word) const {
    const db::Connection *user = db.user();
    if (user == nullptr) {
        return std::int64_t{0};
    }
    auto done = user->run("DELETE FROM user_word WHERE key=?1 AND value=?2", key, word);
    if (!done) {
        return done.failure();
    }
    return user->changes();
}

Status ImeEngine::user_clear() const {
    const db::Connection *user = db.user();
    if (user == nullptr) {
        return success();
    }
    return user->run("DELETE FROM user_word");
}

CandidateMap ImeEngine::apply_blacklist_whitelist(CandidateMap map) const {
    const auto blacklist = db.blacklist_set();
    const auto whitelist = db.whitelist_set();
    CandidateMap result;
    result.reserve(map.size());
    for (auto &[text, weight] : map) {
        if (blacklist.count(text)) {
            continue;
        }
        const std::int64_t bonus = whitelist.count(text) ? kWhitelistBonus : 0;
        result.emplace(text, add_weight(weight, bonus));
    }
    return result;
}

} // namespace mirvek
