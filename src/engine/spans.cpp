// The words that can cover one span of the letters being decoded.
#include "engine/ime_engine.h"
#include "util/utf8.h"

namespace mirvek {
namespace {
// Spans shorter than 3 bytes get 12 words per lookup and in the final list; longer spans get 6.
constexpr std::int64_t kShortSpanLimit = 12; // spans of one or two letters
constexpr std::int64_t kSpanLimit = 6;
constexpr std::int64_t kSpanPrefixLimit = 6;
constexpr std::int64_t kInitialLimit = 12;
} // namespace

std::vector<Candidate> ImeEngine::span_hits(std::string_view input, std::size_t start, std::size_t end) const {
    // A reversed, empty or out-of-range span gives nothing.
    if (start >= end || end > input.size()) {
        return {};
    }
    const std::string_view span = input.substr(start, end - start);
    // A syllable count only when the whole span segments; otherwise span_words reads it as
    // initials and syllables mixed.
    const auto split = syllables.segment_full(span);
    return span_words(span, split ? std::optional(split->size()) : std::nullopt);
}

std::vector<Candidate> ImeEngine::span_words(std::string_view span, std::optional<std::size_t> syllable_count) const {
    const std::int64_t limit = span.size() < 3 ? kShortSpanLimit : kSpanLimit;
    // An unsegmentable span (an abbreviation, say) may stand for one
    // character per letter.
    const std::size_t longest = syllable_count.value_or(span.size());

    CandidateMap hits;
    const auto add = [&](const Result<Candidates> &found, bool single_chars_only) {
        if (!found) {
            return;
        }
        for (const Candidate &c : found.value()) {
            const std::size_t chars = utf8::char_count(c.text);
            // A span read as two syllables drops three-character words, while the unsegmented "nh"
            // allows up to two.
            if (chars == 0 || chars > longest || (single_chars_only && chars != 1)) {
                continue;
            }
            upsert(hits, c.text, c.weight);
        }
    };
    add(db.query_phrase(span, limit), false);
    add(db.query_phrase_by_jp(span, limit), false);
    // Prefix lookup only for spans longer than 3 bytes.
    if (span.size() > 3) {
        add(db.query_phrase_by_key_prefix(span, kSpanPrefixLimit), false);
    }
    // Single characters come from initials for a one-letter span and from pinyin for a fully
    // segmented span; a multi-letter span that does not segment gets neither.
    if (span.size() == 1) {
        add(db.query_pinyin_jp(span, kInitialLimit), true);
    } else if (syllable_count) {
        add(db.query_pinyin(span, limit), true);
    }

    // The merged words are cut again to the per-lookup limit.
    std::vector<Candidate> out = sorted_by_weight(hits);
    if (out.size() > static_cast<std::size_t>(limit)) {
        out.resize(static_cast<std::size_t>(limit));
    }
    return out;
}

} // namespace mirvek
