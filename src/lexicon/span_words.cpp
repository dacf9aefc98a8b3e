// The words that can cover one span of the letters being decoded.
#include "lexicon/lexicon.h"
#include "util/utf8.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace mirvek {
namespace {

// The abbreviation and reading pattern of letters typed as whole syllables
// and initials together (wox: "wx" and "wox*"), split into the fewest
// pieces; nothing unless both kinds are there.
std::optional<std::pair<std::string, std::string>> mixed_pattern(const Syllables &syllables, std::string_view span) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    constexpr std::size_t kLongestSyllable = 6;
    // fewest[p]: the fewest pieces covering span[p, n); next[p]: the length of the first.
    std::vector<std::size_t> fewest(span.size() + 1, kNone), next(span.size() + 1, 0);
    fewest.back() = 0;
    for (std::size_t p = span.size(); p-- > 0;) {
        for (std::size_t len = std::min(kLongestSyllable, span.size() - p); len >= 1; --len) {
            if (syllables.is_piece(span.substr(p, len)) && fewest[p + len] != kNone && fewest[p + len] + 1 < fewest[p]) {
                fewest[p] = fewest[p + len] + 1;
                next[p] = len;
            }
        }
    }
    if (fewest[0] == kNone) {
        return std::nullopt;
    }
    std::string jp, pattern;
    bool whole = false, initial = false;
    for (std::size_t p = 0; p < span.size(); p += next[p]) {
        jp += span[p];
        if (next[p] == 1) {
            pattern.append(1, span[p]).append(1, '*');
            initial = true;
        } else {
            pattern.append(span.substr(p, next[p]));
            whole = true;
        }
    }
    if (!whole || !initial) {
        return std::nullopt;
    }
    return std::pair{jp, pattern};
}

constexpr std::int64_t kSpanPrefixLimit = 6;
constexpr std::size_t kShortestPrefixSpan = 3;
constexpr std::int64_t kInitialLimit = 12;
} // namespace

MixedStarts::MixedStarts(const Syllables &syllables, std::string_view letters, std::size_t end,
                         std::size_t not_before)
    : first_(std::max(end > kMaxSpan ? end - kMaxSpan : 0, not_before)),
      viable_(syllables.mixed_viable_starts(letters.substr(first_, end - first_))) {}

std::vector<Candidate> Lexicon::span_hits(std::string_view input, std::size_t start, std::size_t end) const {
    if (start >= end || end > input.size()) {
        return {};
    }
    const std::string_view span = input.substr(start, end - start);
    const auto split = syllables.segment_full(span);
    return span_words(span, split ? std::optional(split->size()) : std::nullopt);
}

std::vector<Candidate> Lexicon::extending_words(std::string_view span, std::size_t syllable_count) const {
    // Single characters live in the pinyin table, not among the phrases;
    // and a last syllable no longer one begins with (guo) cannot grow.
    if (span.size() <= kShortestPrefixSpan || syllable_count < 2) {
        return {};
    }
    const auto split = syllables.segment_full(span);
    if (!split || split->size() != syllable_count || !syllables.has_longer(split->back())) {
        return {};
    }
    std::string jp;
    for (const std::string &syllable : *split) {
        jp += syllable.front();
    }
    return or_empty(db.query_phrase_by_key_prefix_jp(span, jp, kSpanPrefixLimit));
}

std::vector<Candidate> Lexicon::span_words(std::string_view span, std::optional<std::size_t> syllable_count) const {
    const std::int64_t limit = span.size() < 3 ? kShortSpanWords : kSpanWords;
    // An unsegmentable span (an abbreviation, say) may stand for one
    // character per letter.
    const std::size_t longest = syllable_count ? *syllable_count : syllables.most_pieces(span);

    CandidateMap hits;
    const auto add = [&](const Result<Candidates> &found, bool single_chars_only) {
        if (!found) {
            return;
        }
        for (const Candidate &c : found.value()) {
            const std::size_t chars = utf8::char_count(c.text);
            if (chars == 0 || chars > longest || (single_chars_only && chars != 1)) {
                continue;
            }
            upsert(hits, c.text, c.weight);
        }
    };
    add(db.query_phrase(span, limit), false);
    // No syllable begins with i, u or v, so letters holding one abbreviate nothing.
    if (span.find_first_of("iuv") == std::string_view::npos) {
        add(db.query_phrase_by_jp(span, limit), false);
    }
    // Letters typed as whole syllables are read as they are: a word whose key
    // only begins with them has a longer last syllable (lirun for liru).
    if (!syllable_count && span.size() > kShortestPrefixSpan) {
        add(db.query_phrase_by_key_prefix(span, kSpanPrefixLimit), false);
    }
    if (!syllable_count) {
        if (const auto mixed = mixed_pattern(syllables, span)) {
            add(db.query_phrase_by_jp_matching(mixed->first, mixed->second, limit), false);
        }
    }
    if (span.size() == 1) {
        add(db.query_pinyin_jp(span, kInitialLimit), true);
    } else if (syllable_count) {
        add(db.query_pinyin(span, limit), true);
    }

    std::vector<Candidate> out = sorted_by_weight(hits);
    if (out.size() > static_cast<std::size_t>(limit)) {
        out.resize(static_cast<std::size_t>(limit));
    }
    return out;
}

} // namespace mirvek
