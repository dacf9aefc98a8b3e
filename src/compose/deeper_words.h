#pragma once
// The main dictionary's words for a short leading part of the letters, read
// every letter as an initial, deeper than the query ranks them: a rarer word
// or character stays within reach of a user building a phrase piece by piece.
#include <cstddef>
#include <string_view>

#include "lexicon/lexicon.h"

namespace mirvek {

// Longer parts are built from shorter pieces.
inline constexpr std::size_t kLongestDeeperPart = 4;

// The words of `part` (1 to kLongestDeeperPart letters), heaviest first:
// characters for a single letter. Kept with the lexicon's answers from the
// main dictionary, so neither typing on nor a commit reads them again. The
// reference holds until the next call.
const Candidates &deeper_words(Lexicon &lexicon, SharedAnswers &answers, std::string_view part);

} // namespace mirvek
