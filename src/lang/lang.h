#pragma once
// Whether typed letters read as pinyin or as an English word.
#include <cstdint>
#include <string_view>

#include "syllable/syllables.h"

namespace mirvek::lang {

enum Code : std::int32_t { Empty = 0, Pinyin = 1, English = 2, SingleLetter = 3 };

// `has_dictionary_hit`: the text as typed is the full-pinyin or abbreviation
// key of some dictionary word.
std::int32_t decide(const Syllables &syllables, std::string_view text, bool has_dictionary_hit);

} // namespace mirvek::lang
