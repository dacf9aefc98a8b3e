#pragma once
// Sentence decoding by beam search over the words that cover spans of the
// typed letters.
#include <cstdint>
#include <string>
#include <vector>

namespace mirvek {

// A partial reading covering the letters up to one position.
struct Hyp {
    std::string sentence;
    double score = 0.0;
    std::uint32_t nwords = 0;
};

// One finished reading.
struct Decoded {
    std::string sentence;
    double score = 0.0;
    std::uint32_t nwords = 0;
};

// Offers `hyp` to `beam`: one entry per sentence text (the higher score
// stays), best first, at most the beam width.
void push_beam(std::vector<Hyp> &beam, Hyp hyp);

} // namespace mirvek
