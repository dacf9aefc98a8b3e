// Reading typed letters as syllables for the lattice: where syllables end,
// where an apostrophe or a still incomplete syllable stands, and where
// another split of the same letters ends one.
#include "compose/plan.h"

#include <algorithm>
#include <cstring>

namespace mirvek {
namespace {

constexpr std::size_t kMaxSyllable = 6;

bool is_initial(char c) { return std::strchr("aeiouv", c) == nullptr; }

bool is_apostrophe(char c) { return c == '\''; }

// Marks the syllable ends of the other splits of `group` (letters
// [from, from + size)) whose syllables after the first all begin with a
// consonant, or with a vowel where the first split has that syllable too.
// Pinyin writes an apostrophe before a syllable that begins with a vowel, so
// letters typed without one read as such a split too: xineirong is
// xi'nei'rong (的内容 after d) as much as xin'ei'rong, which reads first, and
// stays so with an er further on (deneironger).
void mark_alternatives(const Syllables &syllables, std::string_view group, std::size_t from, ComposePlan &plan) {
    const auto syllable_at = [&](std::size_t p, std::size_t len) {
        return p + len <= group.size() &&
               (p == 0 || is_initial(group[p]) || plan.marks[from + p] == ComposePlan::Boundary) &&
               syllables.is_syllable(group.substr(p, len));
    };
    std::vector<char> from_start(group.size() + 1, 0), to_end(group.size() + 1, 0);
    from_start[0] = 1;
    for (std::size_t p = 0; p < group.size(); ++p) {
        for (std::size_t len = 1; from_start[p] && len <= kMaxSyllable; ++len) {
            if (syllable_at(p, len)) {
                from_start[p + len] = 1;
            }
        }
    }
    to_end[group.size()] = 1;
    for (std::size_t p = group.size(); p-- > 0;) {
        for (std::size_t len = 1; !to_end[p] && len <= kMaxSyllable && p + len <= group.size(); ++len) {
            to_end[p] = to_end[p + len] && syllable_at(p, len);
        }
    }
    for (std::size_t p = 1; p < group.size(); ++p) {
        if (from_start[p] && to_end[p] && plan.marks[from + p] == ComposePlan::Inside) {
            plan.marks[from + p] = ComposePlan::Alternative;
        }
    }
}
bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

// Marks the syllable ends of `group` (letters [from, from + size)) as
// boundaries: the complete split or, for the last group, whole syllables
// followed by one incomplete syllable. False when neither exists.
bool mark_syllables(const Syllables &syllables, std::string_view group, std::size_t from, bool last, ComposePlan &plan) {
    const auto mark_split = [&](std::string_view text, std::size_t at) {
        const auto split = syllables.segment_full(text);
        if (!split) {
            return false;
        }
        for (const std::string &s : *split) {
            at += s.size();
            plan.marks[at] = ComposePlan::Boundary;
        }
        return true;
    };
    if (mark_split(group, from)) {
        mark_alternatives(syllables, group, from, plan);
        return true;
    }
    if (!last) {
        return false;
    }
    for (std::size_t tail = 1; tail < kMaxSyllable && tail <= group.size(); ++tail) {
        const std::string_view head = group.substr(0, group.size() - tail);
        if (syllables.begins_syllable(group.substr(head.size())) &&
            (head.empty() || mark_split(head, from))) {
            mark_alternatives(syllables, head, from, plan);
            plan.marks[from + group.size()] = ComposePlan::IncompleteEnd;
            return true;
        }
    }
    return false;
}

} // namespace

// Whether letters read as syllables some of which are typed as their initial
// alone (woxhj, wxianghj, nihzm): no vowel at all, or a split into syllables
// of two letters or more and single initials that needs at least two
// initials however many syllables it takes, or one in a longer input
// (fangdjing). A, e and o stand alone as the initials of syllables that
// have no consonant (rgyjazl: 如果已经安装了). Short words such as "hello"
// (he l lo) or "the" (t he) do not read so.
bool abbreviates_syllables(const Syllables &syllables, std::string_view letters) {
    if (std::all_of(letters.begin(), letters.end(), is_initial)) {
        return true;
    }
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    constexpr std::size_t kOneInitialLetters = 6;
    // fewest[p]: the fewest initials in a split of letters[p, n).
    std::vector<std::size_t> fewest(letters.size() + 1, kNone);
    fewest.back() = 0;
    for (std::size_t p = letters.size(); p-- > 0;) {
        if (syllables.is_piece(letters.substr(p, 1)) && fewest[p + 1] != kNone) {
            fewest[p] = fewest[p + 1] + 1;
        }
        for (std::size_t len = 2; len <= kMaxSyllable && p + len <= letters.size(); ++len) {
            const std::string_view piece = letters.substr(p, len);
            if (fewest[p + len] != kNone && fewest[p + len] < fewest[p] &&
                std::find(syllables.inventory().begin(), syllables.inventory().end(), piece) !=
                    syllables.inventory().end()) {
                fewest[p] = fewest[p + len];
            }
        }
    }
    return fewest[0] != kNone && (fewest[0] >= 2 || (fewest[0] == 1 && letters.size() >= kOneInitialLetters));
}

// Lower-case letters and apostrophes, at least one letter.
std::optional<ComposePlan> ComposePlan::make(const Syllables &syllables, std::string_view input) {
    ComposePlan plan;
    std::vector<std::size_t> apostrophes; // letter positions an apostrophe stands before
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (is_apostrophe(input[i])) {
            apostrophes.push_back(plan.letters.size());
        } else if (is_lower_letter(input[i])) {
            plan.offsets.push_back(i);
            plan.letters += input[i];
        } else {
            return std::nullopt;
        }
    }
    if (plan.letters.empty()) {
        return std::nullopt;
    }
    const std::size_t n = plan.letters.size();
    plan.offsets.push_back(input.size());
    plan.marks.assign(n + 1, ComposePlan::Inside);

    // Apostrophes split the letters into groups, each read on its own.
    std::vector<std::size_t> cuts{0};
    for (const std::size_t a : apostrophes) {
        if (a > cuts.back() && a < n) {
            cuts.push_back(a);
        }
    }
    cuts.push_back(n);
    plan.syllables = true;
    plan.marks[0] = ComposePlan::Boundary;
    for (std::size_t g = 0; g + 1 < cuts.size() && plan.syllables; ++g) {
        const std::string_view group = std::string_view(plan.letters).substr(cuts[g], cuts[g + 1] - cuts[g]);
        plan.syllables = mark_syllables(syllables, group, cuts[g], g + 2 == cuts.size(), plan);
    }
    if (plan.syllables) {
        plan.ends_before.assign(n + 1, 0);
        for (std::size_t p = 1; p <= n; ++p) {
            const bool first_split = plan.marks[p] != ComposePlan::Inside && plan.marks[p] != ComposePlan::Alternative;
            plan.ends_before[p] = plan.ends_before[p - 1] + (first_split ? 1 : 0);
        }
    } else {
        plan.marks.assign(n + 1, ComposePlan::Inside);
        for (std::size_t g = 1; g + 1 < cuts.size(); ++g) {
            plan.marks[cuts[g]] = ComposePlan::Apostrophe;
        }
    }
    return plan;
}


std::optional<std::size_t> ComposePlan::syllable_count(const Syllables &syllables, std::size_t begin,
                                                      std::size_t end) const {
    if (begin >= end || marks[begin] == Inside || marks[end] == Inside) {
        return std::nullopt;
    }
    if (marks[begin] != Alternative && marks[end] != Alternative) {
        return ends_before[end] - ends_before[begin];
    }
    const auto split = syllables.segment_full(std::string_view(letters).substr(begin, end - begin));
    return split ? std::optional(split->size()) : std::nullopt;
}

// The first position from which two plans' lattices may differ, less one:
// every span ending at or before it has the same letters, boundaries and
// reading in both.
std::size_t unchanged_prefix(const ComposePlan &before, const ComposePlan &now) {
    if (before.letters.empty() || before.syllables != now.syllables) {
        return 0;
    }
    const std::size_t common = std::min(before.letters.size(), now.letters.size());
    std::size_t p = 0;
    while (p < common && before.letters[p] == now.letters[p] && before.marks[p] == now.marks[p]) {
        ++p;
    }
    // Letters [0, p) agree; the mark at p agrees too unless the walk stopped on it.
    return p > 0 && before.marks[p] != now.marks[p] ? p - 1 : p;
}

} // namespace mirvek
