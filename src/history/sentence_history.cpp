/*
 * Keeps the user's recent sentences in three pools, each with its own running unigram and bigram
 * counts, plus a followers index over all pools ranked by pool-weighted count. add() pushes a
 * sentence into the newest pool and carries each overflow into the next, counting it out of one
 * pool and into the other. Every addition or removal of a sentence goes through count(), so the
 * pool maps and the index stay in agreement; clear() resets both at once. probability(),
 * pair_part() and word_part() read only the pool maps.
 */
#include "history/sentence_history.h"

#include <algorithm>

#include "db/sentence_text.h"

namespace mirvek {
namespace {

// The start of a sentence, as the word before its first: no stored word
// equals it, since words hold no control characters.
constexpr std::string_view kStart = "\x01<s>";
// Of a word's probability, the share its bigram after the previous word gives;
// the unigram's third counts only where the model expects the word
// (HistoryBonus), so it can weigh that much without flattening contexts.
constexpr double kBigramShare = 0.68;

// A pair is stored as one string, the previous word, the sentence_text separator, then the word,
// so a bigram costs one hash lookup.
std::string bigram_key(std::string_view prev, std::string_view word) {
    std::string key;
    key.reserve(prev.size() + 1 + word.size());
    key.append(prev).append(1, sentence_text::kSeparator).append(word);
    return key;
}

// No entry stays at zero or below: one that falls there is erased, so a missing key means a count
// of 0 and knows() can test for a positive count.
void bump(auto &counts, std::string_view key, std::int32_t delta) {
    auto it = counts.find(key);
    if (it == counts.end()) {
        it = counts.emplace(std::string(key), 0).first;
    }
    it->second += delta;
    if (it->second <= 0) {
        counts.erase(it);
    }
}

} // namespace

// Each sentence also counts the start mark once and a bigram from it to its first word, so the
// start's weighted frequency is the divisor pair_part() uses for first words.
void SentenceHistory::Pool::count(std::string_view text, std::int32_t delta) {
    std::string_view prev = kStart;
    bump(unigrams, kStart, delta);
    sentence_text::for_each_word(text, [&](std::string_view word) {
        bump(unigrams, word, delta);
        bump(bigrams, bigram_key(prev, word), delta);
        prev = word;
    });
}

std::int32_t SentenceHistory::Pool::unigram(std::string_view word) const {
    const auto it = unigrams.find(word);
    return it == unigrams.end() ? 0 : it->second;
}

std::int32_t SentenceHistory::Pool::bigram(std::string_view prev, std::string_view word) const {
    const auto it = bigrams.find(bigram_key(prev, word));
    return it == bigrams.end() ? 0 : it->second;
}

void SentenceHistory::count(std::size_t pool, std::string_view text, std::int32_t delta) {
    pools_[pool].count(text, delta);
    // Each occurrence in the index weighs as its pool does, so a pair in a sentence falling from
    // pool 0 into pool 1 keeps its occurrence count but drops from 1/256 to 1/32768.
    const double weight = delta * occurrence_weight(pool);
    std::string_view prev;
    sentence_text::for_each_word(text, [&](std::string_view word) {
        // The sentence start is skipped here: a first word is no follower in the index.
        if (!prev.empty()) {
            auto followers = followers_.find(prev);
            if (followers == followers_.end()) {
                followers = followers_.emplace(std::string(prev), Followers{}).first;
            }
            auto &[words, ranked] = followers->second;
            auto following = words.find(word);
            if (following == words.end()) {
                following = words.emplace(std::string(word), Following{}).first;
            }
            Following &counted = following->second;
            // The ranked set is keyed by weight, so the old entry must be erased with the old
            // weight before it changes, or it could not be found again.
            if (counted.occurrences > 0) {
                ranked.erase({counted.weight, following->first});
            }
            counted.occurrences += delta;
            counted.weight += weight;
            if (counted.occurrences > 0) {
                ranked.insert({counted.weight, following->first});
            } else {
                // The set entry viewed this map key, and it was erased above, so freeing the key
                // leaves no dangling view.
                words.erase(following);
                if (words.empty()) {
                    followers_.erase(followers);
                }
            }
        }
        prev = word;
    });
}

bool SentenceHistory::add(std::string text) {
    if (!sentence_text::storable(text)) {
        return false;
    }
    // The sentence enters a pool; if that pool is now over size, its oldest sentence is counted
    // out and carried into the next pool, and one falling out of the last pool is dropped.
    for (std::size_t pool = 0; pool < kPools; ++pool) {
        count(pool, text, 1);
        pools_[pool].sentences.push_front(std::move(text));
        // Stops once a pool stays within its size, so later pools are touched only when the newer
        // ones are full.
        if (pools_[pool].sentences.size() <= kPoolSizes[pool]) {
            return true;
        }
        text = std::move(pools_[pool].sentences.back());
        pools_[pool].sentences.pop_back();
        count(pool, text, -1);
    }
    return true;
}

double SentenceHistory::unigram_frequency(std::string_view word) const {
    double frequency = 0.0;
    for (std::size_t i = 0; i < kPools; ++i) {
        frequency += pools_[i].unigram(word) * occurrence_weight(i);
    }
    return frequency;
}

double SentenceHistory::probability(std::string_view prev, std::string_view word) const {
    if (word.empty() || !knows(word)) {
        return 0.0;
    }
    return std::min(pair_part(prev, word) + word_part(word), 1.0);
}

// Half an occurrence in the newest pool keeps the quotients finite; the
// pools' weighted sizes add up to 1.
double SentenceHistory::pair_part(std::string_view prev, std::string_view word) const {
    if (prev.empty()) {
        prev = kStart;
    }
    double bigram_frequency = 0.0;
    for (std::size_t i = 0; i < kPools; ++i) {
        bigram_frequency += pools_[i].bigram(prev, word) * occurrence_weight(i);
    }
    // Example: prev seen once in pool 0 and followed there by word once gives 0.68 × (1/256) /
    // (1/256 + 1/512) ≈ 0.453.
    return kBigramShare * bigram_frequency / (unigram_frequency(prev) + occurrence_weight(0) / 2);
}

double SentenceHistory::word_part(std::string_view word) const {
    // A word seen once in pool 0 gets 0.32 × (1/256) / (1 + 1/512) ≈ 0.00125.
    return (1 - kBigramShare) * unigram_frequency(word) / (1.0 + occurrence_weight(0) / 2);
}

bool SentenceHistory::knows(std::string_view word) const {
    return std::any_of(pools_.begin(), pools_.end(), [&](const Pool &pool) { return pool.unigram(word) > 0; });
}

std::vector<std::string_view> SentenceHistory::followers(std::string_view prev, std::size_t count) const {
    std::vector<std::string_view> words;
    if (const auto found = followers_.find(prev); found != followers_.end()) {
        // The views point into the index's keys, so they stay valid only until that pair is
        // counted out or the history is cleared.
        for (auto it = found->second.ranked.begin(); it != found->second.ranked.end() && words.size() < count; ++it) {
            words.push_back(it->second);
        }
    }
    return words;
}

void SentenceHistory::forget(std::string_view word) {
    for (std::size_t pool = 0; pool < kPools; ++pool) {
        // Each dropped sentence is counted out before erase_if removes it; a pool thinned this way
        // is not refilled from older pools.
        std::erase_if(pools_[pool].sentences, [&](const std::string &text) {
            if (!sentence_text::holds(text, word)) {
                return false;
            }
            count(pool, text, -1);
            return true;
        });
    }
}

void SentenceHistory::clear() {
    for (Pool &pool : pools_) {
        pool = Pool{};
    }
    followers_.clear();
}

} // namespace mirvek
