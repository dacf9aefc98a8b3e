#pragma once
// A back-off trigram model as plain lists: what the builder reads from a
// source model and writes into the file the engine maps.
#include <cstdint>
#include <string>
#include <vector>

namespace mirvek::lm {

struct UnigramWeights {
    float prob = 0;     // log10 p(word)
    float backoff = 0;  // log10 back-off weight of the word as a context
};

// Word ids index NGrams::words; n-grams are in reading order.
struct BigramEntry {
    std::uint32_t before = 0, word = 0;
    float prob = 0;     // log10 p(word | before)
    float backoff = 0;  // log10 back-off weight of the pair as a context
};

struct TrigramEntry {
    std::uint32_t first = 0, before = 0, word = 0;
    float prob = 0;  // log10 p(word | first before)
};

struct NGrams {
    std::vector<std::string> words;
    std::vector<UnigramWeights> unigrams;  // one per word
    std::vector<BigramEntry> bigrams;
    std::vector<TrigramEntry> trigrams;
};

} // namespace mirvek::lm
