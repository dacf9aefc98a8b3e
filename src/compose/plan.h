#pragma once
// How composing reads the letters of one input: as whole syllables (the last
// perhaps incomplete) or, failing that, as initials and syllables mixed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syllable/syllables.h"

namespace mirvek {

struct ComposePlan {
    // What a letter position is to the lattice. An Alternative boundary ends
    // a syllable of another split of the letters than the one read first.
    enum Mark : std::uint8_t { Inside = 0, Boundary = 1, Apostrophe = 2, IncompleteEnd = 3, Alternative = 4 };

    // The plan of lower-case letters and apostrophes with at least one
    // letter; nothing for any other input.
    static std::optional<ComposePlan> make(const Syllables &syllables, std::string_view input);

    bool syllables = false;
    std::string letters;                 // the input without its apostrophes
    std::vector<std::size_t> offsets;    // input byte offset of each letter position
    std::vector<std::uint8_t> marks;     // one Mark per letter position
    std::vector<std::size_t> ends_before; // syllables of the first split ending at or before each position

    // The syllables of letters [begin, end) when both positions are
    // boundaries; nothing when no split of those letters reads them all.
    std::optional<std::size_t> syllable_count(const Syllables &syllables, std::size_t begin, std::size_t end) const;
    // Whether an apostrophe was typed inside letters [begin, end).
    bool apostrophe_inside(std::size_t begin, std::size_t end) const {
        return offsets[end - 1] - offsets[begin] != end - 1 - begin;
    }
};

// The first position from which two plans' lattices may differ, less one:
// every span ending at or before it has the same letters, boundaries and
// reading in both.
std::size_t unchanged_prefix(const ComposePlan &before, const ComposePlan &now);

// Whether letters read as syllables some of which are typed as their
// initial alone (woxhj, wxianghj, nihzm).
bool abbreviates_syllables(const Syllables &syllables, std::string_view letters);

} // namespace mirvek
