#pragma once
// Sentence decoding by beam search over the words that cover spans of the
// typed letters.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mirvek {

// The beam width of decoding by word weights alone (the sentence exports);
// readings scored by the language model keep wider beams.
inline constexpr std::size_t kBeamWidth = 4;
// No word covers more letters than this.
inline constexpr std::size_t kMaxSpan = 24;

// What a scorer remembers of the words already placed, so that a word can be
// scored by its neighbours: room for the last two words of an n-gram model.
// Scorers that look at words alone leave it empty.
struct History {
    std::array<std::uint32_t, 2> words{};
    friend bool operator==(const History &, const History &) = default;
};

// A partial reading covering the letters up to one position.
struct Hyp {
    Hyp() = default;
    Hyp(std::string sentence, double score, std::uint32_t nwords, History history = {})
        : sentence(std::move(sentence)), score(score), nwords(nwords), history(history) {}

    std::string sentence;
    double score = 0.0;
    std::uint32_t nwords = 0;
    History history;
    std::size_t last_word = 0; // where the last word begins in `sentence`
};

// One finished reading.
struct Decoded {
    std::string sentence;
    double score = 0.0;
    std::uint32_t nwords = 0;
};

// Offers `hyp` to `beam`: one entry per sentence text and history (the higher
// score stays), best first, at most `width` entries. Readings whose histories
// differ stay apart, since a later word may score them differently.
void push_beam(std::vector<Hyp> &beam, Hyp hyp, std::size_t width = kBeamWidth);

} // namespace mirvek
