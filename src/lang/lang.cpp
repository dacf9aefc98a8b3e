/*
 * Classifies typed text in a fixed order: empty, any non-letter, a single letter, a full syllable
 * split, then a syllable-and-initial mix backed by a dictionary hit; anything left is English.
 */
#include "lang/lang.h"

#include <algorithm>
#include <string>

namespace mirvek::lang {
namespace {
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
} // namespace

std::int32_t decide(const Syllables &syllables, std::string_view text, bool has_dictionary_hit) {
    if (text.empty()) {
        return Empty;
    }
    // A digit or any other non-letter makes the text pinyin before the letter-only tests run.
    if (!std::all_of(text.begin(), text.end(), is_ascii_letter)) {
        return Pinyin;
    }
    if (text.size() == 1) {
        return SingleLetter;
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    if (syllables.segment_full(lower)) {
        return Pinyin;
    }
    // A mix of syllables and initials counts as pinyin only with a dictionary hit.
    if (has_dictionary_hit && syllables.mixed_viable(lower)) {
        return Pinyin;
    }
    return English;
}

} // namespace mirvek::lang
