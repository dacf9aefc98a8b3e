// Teaching words and steering candidates with the word blacklist and whitelist.
#include <algorithm>
#include <iterator>

#include "lexicon/lexicon.h"
#include "util/utf8.h"

namespace mirvek {
namespace {
constexpr std::int64_t kWhitelistBonus = 10000000;
// A committed text is split into words only when it is sentence-sized, and
// its words are looked for up to this many characters long.
constexpr std::size_t kMaxSplitChars = 32;
constexpr std::size_t kMaxWordChars = 4;
constexpr std::int64_t kWordCheckLimit = 50;
} // namespace

void Lexicon::learn(std::string_view letters, std::string_view text, std::vector<std::string> words) {
    const std::string key = learning_key(letters);
    if (words.empty()) {
        words = committed_words(key, text);
    }
    if (words.empty()) {
        words.emplace_back(text);
    }
    std::vector<std::string_view> texts(words.begin(), words.end());
    texts.push_back(text);
    // What the user removed stays removed: neither the text nor a sentence
    // or pair with it in is learned again from a commit.
    const ListedWords listed = db.listed_among(texts);
    if (listed.blacklisted.count(std::string(text))) {
        return;
    }
    // Queued, not written: the commit returns at once and what it taught is
    // offered from the next keystroke on.
    db.queue_user_word(key, text);
    learn_sentence(words, listed);
}

void Lexicon::learn_words(const std::vector<std::string> &words) {
    learn_sentence(words, db.listed_among(std::vector<std::string_view>(words.begin(), words.end())));
}

void Lexicon::learn_sentence(const std::vector<std::string> &words, const ListedWords &listed) {
    if (!listed.blacklisted.empty()) {
        return;
    }
    std::vector<WordPair> pairs;
    for (std::size_t i = 1; i < words.size(); ++i) {
        pairs.push_back({words[i - 1], words[i]});
    }
    db.queue_user_pairs(pairs);
    user_history().learn(db, words);
}

void Lexicon::teach_word(std::string_view key, std::string_view word) const {
    if (db.listed_among({word}).blacklisted.empty()) {
        db.queue_user_word(learning_key(key), word);
    }
}

std::string Lexicon::learning_key(std::string_view letters) const {
    // Each stretch between apostrophes once: "'ni''hao'" is ni'hao.
    std::string key;
    for (std::size_t start = 0; start < letters.size();) {
        const std::size_t end = std::min(letters.find('\'', start), letters.size());
        if (end > start) {
            if (!key.empty()) {
                key += '\'';
            }
            key += letters.substr(start, end - start);
        }
        start = end + 1;
    }
    // An apostrophe goes when the syllables stay the same without it.
    const auto spelled = syllables.spell(key);
    if (!spelled) {
        return key;
    }
    for (std::size_t at = key.find('\''); at != std::string::npos; at = key.find('\'', at)) {
        std::string without = key;
        without.erase(at, 1);
        if (const auto respelled = syllables.spell(without); respelled && respelled->text == spelled->text) {
            key = std::move(without);
        } else {
            ++at;
        }
    }
    return key;
}

std::vector<LearnedWord> Lexicon::taught_as_typed(std::string_view letters) const {
    const std::string key = learning_key(letters);
    std::vector<LearnedWord> words = db.user_words_for(key);
    if (key != letters) {
        std::vector<LearnedWord> older = db.user_words_for(letters);
        words.insert(words.end(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
    }
    return words;
}

UserHistory &Lexicon::user_history() {
    if (!history_) {
        history_.emplace(db);
    }
    return *history_;
}

std::vector<std::string> Lexicon::committed_words(std::string_view key, std::string_view text) const {
    const std::vector<char32_t> chars = utf8::decode(text);
    if (chars.size() < 2 || chars.size() > kMaxSplitChars) {
        return {};
    }
    const auto split = syllables.segment_full(key);
    if (!split || split->size() != chars.size()) {
        return {};
    }
    const std::size_t n = chars.size();
    // fewest[i]: the fewest words that cover the first i characters, the
    // last of them starting at from[i].
    std::vector<std::size_t> fewest(n + 1, n + 1), from(n + 1, 0);
    fewest[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::string letters, piece;
        for (std::size_t j = i + 1; j <= n && j - i <= kMaxWordChars; ++j) {
            letters += (*split)[j - 1];
            utf8::append(piece, chars[j - 1]);
            const bool word = j - i == 1 || std::ranges::any_of(or_empty(db.query_phrase(letters, kWordCheckLimit)),
                                                                [&](const Candidate &c) { return c.text == piece; });
            if (word && fewest[i] + 1 < fewest[j]) {
                fewest[j] = fewest[i] + 1;
                from[j] = i;
            }
        }
    }
    std::vector<std::string> words;
    for (std::size_t j = n; j > 0; j = from[j]) {
        std::string piece;
        for (std::size_t c = from[j]; c < j; ++c) {
            utf8::append(piece, chars[c]);
        }
        words.insert(words.begin(), std::move(piece));
    }
    return words;
}

Status Lexicon::user_add(std::string_view key, std::string_view word) const {
    // The store's add quietly does nothing without a user database; a caller
    // asking to teach a word must not be told it was kept.
    if (db.user() == nullptr) {
        return Failure{kNoUserDatabase};
    }
    return db.add_user_word(key, word);
}

Result<std::int64_t> Lexicon::user_remove(std::string_view key, std::string_view word) {
    user_history().forget(db, word);
    return db.remove_user_word(key, word);
}

Status Lexicon::user_clear() {
    user_history().clear(db);
    return db.clear_user_words();
}

Result<std::int64_t> Lexicon::list_add(NameList list, std::string_view word, std::string_view reason) {
    if (list == NameList::Blacklist) {
        user_history().forget(db, word);
    }
    return db.write_name_list(list, word, reason);
}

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

CandidateMap Lexicon::apply_blacklist_whitelist(CandidateMap map) const {
    const ListedWords listed = db.listed_among(texts_of(map));
    return apply_lists(std::move(map), listed);
}

} // namespace mirvek
