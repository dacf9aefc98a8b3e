/*
 * Keeps the syllables in an array sorted longest first, and also as two sorted vectors of base-27
 * letter codes: one for whole syllables, one for every leading part of a syllable. Each membership
 * test is therefore a binary search. Splitting marks, in one backward pass, each position from
 * which the rest can be covered; match_at then takes, at each position, the longest syllable
 * ending at a marked one. spell keeps, for each apostrophe-free stretch, the split with the fewest
 * units and then the fewest incomplete ones, and abbreviation reads first letters off that
 * spelling.
 */
#include "syllable/syllables.h"

#include <algorithm>
#include <cstring>

#include "syllable/inventory.h"

namespace mirvek {
namespace {

// The syllables separated by white space, ü written v.
constexpr std::string_view kInventory = kSyllableInventory;

// 27 to the sixth is 387,420,489, so a code of six letters fits in 32 bits; a seventh letter could
// overflow it.
constexpr std::size_t kLongestSyllable = 6;

// Lower-case letters are the digits 1 to 26 of a number in base 27, so no
// two strings of up to kLongestSyllable letters share a number; 0 is no letter.
std::uint32_t letter_digit(char c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint32_t>(c - 'a' + 1) : 0; }
// Worked: "b" is 2 and "ba" is 2 × 27 + 1 = 55. No digit is 0, so "a" (1) and "aa" (28) differ,
// and only the empty string has code 0.
std::uint32_t append_letter(std::uint32_t code, std::uint32_t digit) { return code * 27 + digit; }

// The number of a string of lower-case letters, none for anything else.
std::optional<std::uint32_t> letters_code(std::string_view text) {
    if (text.size() > kLongestSyllable) {
        return std::nullopt;
    }
    std::uint32_t code = 0;
    for (const char c : text) {
        const std::uint32_t digit = letter_digit(c);
        // Any byte outside a to z, upper case included, gives no code, so every lookup made
        // through it answers false.
        if (digit == 0) {
            return std::nullopt;
        }
        code = append_letter(code, digit);
    }
    return code;
}

bool contains(const std::vector<std::uint32_t> &sorted, std::uint32_t code) {
    return std::binary_search(sorted.begin(), sorted.end(), code);
}

void sort_unique(std::vector<std::uint32_t> &codes) {
    std::sort(codes.begin(), codes.end());
    // Leading parts repeat across syllables, and the binary_search in contains needs the vector
    // sorted.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

bool is_initial_letter(char c) {
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower >= 'a' && lower <= 'z' && !std::strchr("aeiouv", lower);
}

} // namespace

Syllables::Syllables() {
    std::size_t n = 0;
    std::size_t pos = 0;
    while (pos < kInventory.size() && n < kCount) {
        const std::size_t begin = kInventory.find_first_not_of(" \n", pos);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(kInventory.find_first_of(" \n", begin), kInventory.size());
        sorted_[n++] = kInventory.substr(begin, end - begin);
        pos = end;
    }
    std::stable_sort(sorted_.begin(), sorted_.begin() + n,
                     [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    for (const std::string_view s : sorted_) {
        // Each inventory word must be lower-case letters, six at most; otherwise letters_code
        // gives nothing and this dereference has no value to read.
        syllable_codes_.push_back(*letters_code(s));
        // len starts at 0, so code 0 is stored and begins_syllable("") holds.
        for (std::size_t len = 0; len <= s.size(); ++len) {
            prefix_codes_.push_back(*letters_code(s.substr(0, len)));
        }
    }
    sort_unique(syllable_codes_);
    sort_unique(prefix_codes_);
}

bool Syllables::is_syllable(std::string_view text) const {
    const auto code = letters_code(text);
    return code && contains(syllable_codes_, *code);
}

// A lone vowel counts only as a syllable such as "a". Upper-case lone initials count, but
// upper-case syllables never do.
bool Syllables::is_piece(std::string_view text) const {
    return is_syllable(text) || (text.size() == 1 && is_initial_letter(text[0]));
}

// most[p] takes the best count over every piece starting at p. Worked, with a, an, na and nan as
// syllables, for "nan": most[2]=1 ("n"), most[1]=2 ("a", "n") and most[0]=3 ("n", "a", "n"), which
// beats the single "nan".
std::size_t Syllables::most_pieces(std::string_view text) const {
    constexpr std::size_t kLongest = 6;
    // most[p]: the most pieces covering text[p, n), or 0 when none do (p < n).
    std::vector<std::size_t> most(text.size() + 1, 0);
    for (std::size_t p = text.size(); p-- > 0;) {
        for (std::size_t len = 1; len <= kLongest && p + len <= text.size(); ++len) {
            // most[n] stays 0, so reaching the end is tested by position; anywhere else, 0 means
            // the rest cannot be covered.
            if (is_piece(text.substr(p, len)) && (p + len == text.size() || most[p + len] > 0)) {
                most[p] = std::max(most[p], most[p + len] + 1);
            }
        }
    }
    return text.empty() ? 0 : most[0];
}

bool Syllables::begins_syllable(std::string_view text) const {
    const auto code = letters_code(text);
    return code && contains(prefix_codes_, *code);
}

// A longer syllable starts with text exactly when some one-letter extension still begins a
// syllable, so trying a to z is enough. The loop ends once the last letter steps past z.
bool Syllables::has_longer(std::string_view text) const {
    std::string longer(text);
    longer.push_back('a');
    for (; longer.back() <= 'z'; ++longer.back()) {
        if (begins_syllable(longer)) {
            return true;
        }
    }
    return false;
}

template <class Reachable>
std::size_t Syllables::match_at(std::string_view text, std::size_t pos, Reachable &&reachable) const {
    // The codes of the 1, 2, ... letters from `pos`, as long as they are letters.
    std::array<std::uint32_t, kLongestSyllable + 1> codes{};
    std::size_t letters = 0;
    for (; letters < kLongestSyllable && pos + letters < text.size(); ++letters) {
        const std::uint32_t digit = letter_digit(text[pos + letters]);
        if (digit == 0) {
            break;
        }
        codes[letters + 1] = append_letter(codes[letters], digit);
    }
    // Longest first: in "fangan", "fang" is tried before "fan".
    for (std::size_t len = letters; len > 0; --len) {
        if (contains(syllable_codes_, codes[len]) && reachable(pos + len)) {
            return len;
        }
    }
    return 0;
}

std::vector<char> Syllables::reachability(std::string_view text, bool allow_initials) const {
    const std::size_t n = text.size();
    std::vector<char> reach(n + 1, 0);
    reach[n] = 1;
    const auto reachable = [&](std::size_t end) { return reach[end] != 0; };
    // Entries are filled from the end, so match_at only reads entries already set. reach[p] is 1
    // when text[p, n) splits wholly into syllables, or also into lone initials when allow_initials
    // is set.
    for (std::size_t p = n; p-- > 0;) {
        if (match_at(text, p, reachable) > 0) {
            reach[p] = 1;
        } else if (allow_initials && is_initial_letter(text[p]) && reach[p + 1]) {
            reach[p] = 1;
        }
    }
    return reach;
}

std::optional<std::vector<std::string>> Syllables::segment_full(std::string_view text) const {
    std::vector<std::string> out;
    if (text.empty()) {
        return out;
    }
    const std::vector<char> reach = reachability(text, false);
    if (!reach[0]) {
        return std::nullopt;
    }
    const auto reachable = [&](std::size_t end) { return reach[end] != 0; };
    std::size_t e = 0;
    while (e < text.size()) {
        // reach[e] was set by this same match_at call, so a reachable e always yields a length,
        // and the zero check only guards that. Worked: "fangan" gives "fang" then "an", because
        // position 4 is reachable.
        const std::size_t len = match_at(text, e, reachable);
        if (len == 0) {
            return std::nullopt;
        }
        out.emplace_back(text.substr(e, len));
        e += len;
    }
    return out;
}

std::vector<std::string> Syllables::segment(std::string_view text) const {
    if (auto full = segment_full(text)) {
        return std::move(*full);
    }
    std::vector<std::string> out;
    // Takes the longest syllable at each position whatever follows. A byte that matches nothing is
    // dropped, so the result can hold fewer letters than the text.
    const auto anywhere = [](std::size_t) { return true; };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = match_at(text, i, anywhere);
        if (len > 0) {
            out.emplace_back(text.substr(i, len));
            i += len;
        } else {
            ++i;
        }
    }
    return out;
}

bool Syllables::is_full_pinyin(std::string_view text) const {
    return !text.empty() && segment_full(text).has_value();
}

bool Syllables::mixed_viable(std::string_view text) const {
    return !text.empty() && reachability(text, true)[0] != 0;
}

std::vector<char> Syllables::mixed_viable_starts(std::string_view text) const {
    // Reachability of the end from b looks only at text[b, end), so one
    // backward pass answers every suffix.
    std::vector<char> reach = reachability(text, true);
    // reach[n] is always 1 and stands for the empty span; dropping it leaves one answer per start
    // position.
    reach.pop_back();
    return reach;
}

bool Syllables::spell_stretch(std::string_view stretch, Spelling &out) const {
    // units counts the syllables and leading parts used and incomplete counts the leading parts
    // among them; from is where the last unit begins. SIZE_MAX marks a prefix no split has
    // reached.
    struct Best {
        std::size_t units = SIZE_MAX;
        std::size_t incomplete = 0;
        std::size_t from = 0;
    };
    // best[i]: the best split of the first i letters.
    std::vector<Best> best(stretch.size() + 1);
    best[0].units = 0;
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        if (best[i].units == SIZE_MAX) {
            continue;
        }
        for (std::size_t n = 1; n <= kLongestSyllable && i + n <= stretch.size(); ++n) {
            const std::string_view unit = stretch.substr(i, n);
            const bool complete = is_syllable(unit);
            if (!complete && !begins_syllable(unit)) {
                continue;
            }
            const Best candidate{best[i].units + 1, best[i].incomplete + (complete ? 0 : 1), i};
            Best &slot = best[i + n];
            // Fewer units win, then fewer incomplete ones; on a full tie the first one found is
            // kept. Worked: "zhongg" ends as "zhong" plus "g", which is 2 units with 1 incomplete.
            if (candidate.units < slot.units ||
                (candidate.units == slot.units && candidate.incomplete < slot.incomplete)) {
                slot = candidate;
            }
        }
    }
    if (best.back().units == SIZE_MAX) {
        return false;
    }
    // Accumulates over stretches, so one incomplete unit anywhere clears it. An empty stretch
    // appends nothing and succeeds.
    out.complete = out.complete && best.back().incomplete == 0;
    std::vector<std::string_view> units;
    for (std::size_t end = stretch.size(); end > 0; end = best[end].from) {
        units.push_back(stretch.substr(best[end].from, end - best[end].from));
    }
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        out.text += *unit;
        if (unit + 1 != units.rend()) {
            out.text += '\'';
        }
    }
    return true;
}

std::optional<Spelling> Syllables::spell(std::string_view letters) const {
    Spelling out;
    std::size_t start = 0;
    while (true) {
        // Typed apostrophes bound the stretches and are copied back into the text. A trailing
        // apostrophe leaves an empty last stretch.
        const auto apostrophe = letters.find('\'', start);
        const auto stretch = letters.substr(start, apostrophe == std::string_view::npos ? apostrophe
                                                                                         : apostrophe - start);
        if (!spell_stretch(stretch, out)) {
            return std::nullopt;
        }
        if (apostrophe == std::string_view::npos) {
            return out;
        }
        out.text += '\'';
        start = apostrophe + 1;
    }
}

std::optional<std::string> Syllables::abbreviation(std::string_view letters) const {
    const auto spelling = spell(letters);
    if (!spelling) {
        return std::nullopt;
    }
    std::string out;
    bool starts = true;
    for (const char c : spelling->text) {
        // A run of apostrophes adds nothing, since only a letter clears starts.
        if (c == '\'') {
            starts = true;
        } else if (starts) {
            out += c;
            starts = false;
        }
    }
    return out;
}

} // namespace mirvek
