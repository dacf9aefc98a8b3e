/*
 * Builds the user's word-pair bonus: each pair is stored as its first word, a NUL and its second,
 * so a lookup joins its two words the same way, while second words alone answer may_follow.
 */
#include "lexicon/shared_answers.h"

namespace mirvek {

UserPairs::UserPairs(const std::vector<WordPair> &pairs) {
    for (const WordPair &pair : pairs) {
        pairs_.insert(std::string(pair.first).append(1, '\0').append(pair.second));
        seconds_.insert(pair.second);
    }
}

bool UserPairs::may_follow(std::string_view word) const { return seconds_.find(word) != seconds_.end(); }

double UserPairs::bonus(std::string_view before, const Candidate &word, const History &) const {
    return pairs_.count(std::string(before).append(1, '\0').append(word.text)) ? kBonus : 0.0;
}

} // namespace mirvek
