#pragma once
// The 409 toneless pinyin syllables (ü written v) and the ways typed letters
// split into them. Pure functions of the text: no I/O, no state beyond the
// inventory, bytes compared as they are (no case folding).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvek {

// Typed letters as they are shown: "woxianghuijia" as "wo'xiang'hui'jia".
struct Spelling {
    std::string text;
    bool complete = true; // no syllable is left incomplete
};

class Syllables {
public:
    static constexpr std::size_t kCount = 409;

    Syllables();

    // The complete split, taking at each step the longest syllable whose
    // remainder can still be covered; nullopt when none exists.
    std::optional<std::vector<std::string>> segment_full(std::string_view text) const;
    // The complete split when there is one, else a greedy longest-match split
    // that skips bytes it cannot cover.
    std::vector<std::string> segment(std::string_view text) const;
    bool is_full_pinyin(std::string_view text) const;
    // Whole syllables and single initial letters (either case) in any order.
    bool mixed_viable(std::string_view text) const;
    // For every start b, whether text[b, end) is mixed-viable: the answers for
    // all spans ending at one position in a single pass.
    std::vector<char> mixed_viable_starts(std::string_view text) const;

    // Longest first, stable among equal lengths.
    const std::array<std::string_view, kCount> &inventory() const { return sorted_; }
    // Whether some syllable begins with `text` (every syllable begins with "").
    bool begins_syllable(std::string_view text) const;
    // Whether a longer syllable begins with `text` (guo has none, ru has run).
    bool has_longer(std::string_view text) const;
    bool is_syllable(std::string_view text) const;
    // A whole syllable or a single initial letter: what mixed input is made of.
    bool is_piece(std::string_view text) const;
    // The most pieces, whole syllables and single initials, that text splits
    // into: the most characters a word typed so can have. 0 when it does not split.
    std::size_t most_pieces(std::string_view text) const;
    // The letters with an apostrophe between syllables, those typed kept where
    // they are; nullopt when some stretch between them reads as no pinyin. A
    // syllable may be left incomplete (an initial alone, "zhong'g", "w'x'h'j"),
    // and the fewest syllables win, complete ones before incomplete ones.
    std::optional<Spelling> spell(std::string_view letters) const;
    // The first letter of each syllable of that spelling (zhong'g: "zg"), as
    // the dictionary abbreviates words; nothing when it does not spell.
    std::optional<std::string> abbreviation(std::string_view letters) const;

private:
    // Length of the first (longest) syllable at `pos` whose end satisfies
    // `reachable`, or 0.
    template <class Reachable>
    std::size_t match_at(std::string_view text, std::size_t pos, Reachable &&reachable) const;
    std::vector<char> reachability(std::string_view text, bool allow_initials) const;
    // Appends the spelling of one stretch without apostrophes; false when it has none.
    bool spell_stretch(std::string_view stretch, Spelling &out) const;

    std::array<std::string_view, kCount> sorted_;
    // Every syllable, and every leading part of one, as the base-27 number of
    // its letters, sorted: a match is a binary search rather than a scan of
    // the inventory, which segmenting makes at every position of every keystroke.
    std::vector<std::uint32_t> syllable_codes_;
    std::vector<std::uint32_t> prefix_codes_;
};

} // namespace mirvek
