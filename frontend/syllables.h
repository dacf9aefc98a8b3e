// Pinyin syllables for showing typed letters: "woxianghuijia" is shown as
// "wo'xiang'hui'jia". Only for display and for telling whether letters can
// be pinyin at all; reading them is the engine's work.
#ifndef MIRVEK_FRONTEND_SYLLABLES_H
#define MIRVEK_FRONTEND_SYLLABLES_H

#include <optional>
#include <string>
#include <string_view>

namespace mirvek::frontend {

struct Spelling {
    std::string text;      // "wo'xiang'hui'jia"
    bool complete = true;  // no syllable is left incomplete
};

// The letters with an apostrophe between syllables, those typed kept where
// they are; nullopt when some stretch reads as no pinyin at all. A syllable
// may be left incomplete (an initial alone, "zhong'g", "w'x'h'j"), and the
// fewest syllables win, complete ones before incomplete ones.
std::optional<Spelling> spellSyllables(std::string_view letters);

} // namespace mirvek::frontend

#endif
