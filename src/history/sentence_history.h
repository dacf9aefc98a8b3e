#pragma once
// The user's recent sentences as a word bigram model weighted towards the
// latest: three pools of the newest 128, the 8,192 before them and the
// 65,536 before those, holding half, a quarter and a quarter of the weight.
// A sentence falls from a full pool into the next and out of the last. Counts
// follow every addition and removal, so a lookup is a few hash probes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirvek {

class SentenceHistory {
public:
    static constexpr std::size_t kPools = 3;
    static constexpr std::array<std::size_t, kPools> kPoolSizes{128, 8192, 65536};
    static constexpr std::array<double, kPools> kPoolShares{0.5, 0.25, 0.25};
    static constexpr std::size_t kMaxSentences = kPoolSizes[0] + kPoolSizes[1] + kPoolSizes[2];

    // Adds the newest sentence, in the form of db/sentence_text.h; false (and
    // nothing added) for an empty one.
    bool add(std::string text);

    // How likely `word` is to follow `prev` (empty: the start of a sentence)
    // in the user's sentences, in [0, 1]: a third from the word's own weighted
    // frequency, two thirds from how often it followed `prev`. 0 for a word
    // the history never saw.
    double probability(std::string_view prev, std::string_view word) const;
    // Its two parts: the bigram's, from how often `word` followed `prev`,
    // and the unigram's, from how often the user says `word` at all.
    double pair_part(std::string_view prev, std::string_view word) const;
    double word_part(std::string_view word) const;
    // Whether any kept sentence holds `word`; a word that is not can earn no
    // probability after anything.
    bool knows(std::string_view word) const;

    // The words that followed `prev` in the kept sentences, at most `count`,
    // the most often first as probability() weighs the pools, ties by text.
    // Read from an index kept in order with the counts: a few steps per word
    // given, however many sentences are kept.
    std::vector<std::string_view> followers(std::string_view prev, std::size_t count) const;

    // Drops every sentence holding `word`, from every pool.
    void forget(std::string_view word);
    void clear();

    // Sentences held by pool `pool`, newest first.
    const std::deque<std::string> &pool(std::size_t pool) const { return pools_[pool].sentences; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Counts = std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>>;

    struct Pool {
        std::deque<std::string> sentences; // newest first
        Counts unigrams;                   // each word, and the sentence start and end marks
        Counts bigrams;                    // "prev<US>word"
        void count(std::string_view text, std::int32_t delta);
        std::int32_t unigram(std::string_view word) const;
        std::int32_t bigram(std::string_view prev, std::string_view word) const;
    };

    // How often one word followed another, over all pools.
    struct Following {
        std::int32_t occurrences = 0;
        double weight = 0; // each occurrence weighted by its pool
    };
    using Ranked = std::pair<double, std::string_view>; // a weight and a word
    struct HeavierFirst {
        bool operator()(const Ranked &a, const Ranked &b) const {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        }
    };
    // The words that followed one word, also kept in rank order so that the
    // best few cost no more after a word that thousands have followed.
    struct Followers {
        std::unordered_map<std::string, Following, TextHash, std::equal_to<>> words;
        std::set<Ranked, HeavierFirst> ranked; // views of the keys of `words`
    };

    // The weight of one occurrence in each pool: its share over its size.
    static double occurrence_weight(std::size_t pool) { return kPoolShares[pool] / kPoolSizes[pool]; }
    double unigram_frequency(std::string_view word) const;
    // Counts `text` into pool `pool` and the followers index (a negative
    // delta takes it out).
    void count(std::size_t pool, std::string_view text, std::int32_t delta);

    std::array<Pool, kPools> pools_;
    // word -> the words that followed it: the bigrams of every pool by their
    // first word, not counting the sentence start.
    std::unordered_map<std::string, Followers, TextHash, std::equal_to<>> followers_;
};

} // namespace mirvek
