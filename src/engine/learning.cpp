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
    return db.remove_user_word(key, word);
}

Status ImeEngine::user_clear() const { return db.clear_user_words(); }

CandidateMap apply_lists(CandidateMap map, const ListedWords &listed) {
    CandidateMap result;
    result.reserve(map.size());
    for (auto &[text, weight] : map) {
        if (listed.blacklisted.count(text)) {
            continue;
        }
        const std::int64_t bonus = listed.whitelisted.count(text) ? kWhitelistBonus : 0;
        result.emplace(text, add_weight(weight, bonus));
    }
    return result;
}

std::vector<std::string_view> texts_of(const CandidateMap &map) {
    std::vector<std::string_view> texts;
    texts.reserve(map.size());
    for (const auto &[text, weight] : map) {
        texts.push_back(text);
    }
    return texts;
}

CandidateMap ImeEngine::apply_blacklist_whitelist(CandidateMap map) const {
    const ListedWords listed = db.listed_among(texts_of(map));
    return apply_lists(std::move(map), listed);
}

} // namespace mirvek
