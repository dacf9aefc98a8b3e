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

std::string bigram_key(std::string_view prev, std::string_view word) {
    std::string key;
    key.reserve(prev.size() + 1 + word.size());
    key.append(prev).append(1, sentence_text::kSeparator).append(word);
    return key;
}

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

bool SentenceHistory::add(std::string text) {
    if (!sentence_text::storable(text)) {
        return false;
    }
    for (Pool &pool : pools_) {
        pool.count(text, 1);
        pool.sentences.push_front(std::move(text));
        if (pool.sentences.size() <= kPoolSizes[&pool - pools_.data()]) {
            return true;
        }
        text = std::move(pool.sentences.back());
        pool.sentences.pop_back();
        pool.count(text, -1);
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
    return kBigramShare * bigram_frequency / (unigram_frequency(prev) + occurrence_weight(0) / 2);
}

double SentenceHistory::word_part(std::string_view word) const {
    return (1 - kBigramShare) * unigram_frequency(word) / (1.0 + occurrence_weight(0) / 2);
}

bool SentenceHistory::knows(std::string_view word) const {
    return std::any_of(pools_.begin(), pools_.end(), [&](const Pool &pool) { return pool.unigram(word) > 0; });
}

void SentenceHistory::forget(std::string_view word) {
    for (Pool &pool : pools_) {
        std::erase_if(pool.sentences, [&](const std::string &text) {
            if (!sentence_text::holds(text, word)) {
                return false;
            }
            pool.count(text, -1);
            return true;
        });
    }
}

void SentenceHistory::clear() {
    for (Pool &pool : pools_) {
        pool = Pool{};
    }
}

} // namespace mirvek
