#pragma once
// The main dictionary's words for a short leading part of the letters, read
// every letter as an initial, deeper than the query ranks them: a rarer word
// or character stays within reach of a user building a phrase piece by piece.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "db/ciku_db.h"
#include "lexicon/candidates.h"

namespace mirvek {

class DeeperWords {
public:
    // Longer parts are built from shorter pieces.
    static constexpr std::size_t kLongestPart = 4;

    // The words of `part` (1 to kLongestPart letters), heaviest first:
    // characters for a single letter. Looked up once while the part stays
    // the same, so typing on costs nothing.
    const Candidates &of(const CikuDb &db, std::string_view part);
    // What was read is stale: the dictionary may have changed.
    void clear() { parts_ = {}; }

private:
    struct Part {
        std::string letters;
        Candidates words;
    };
    std::array<Part, kLongestPart> parts_; // by length, less one
};

} // namespace mirvek
