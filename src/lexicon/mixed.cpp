// Multi-character words for readings that are not plain full pinyin of the
// whole input: abbreviations (zg), an initial plus full pinyin (zguo) and
// reading prefixes (zhongg).
#include "lexicon/lexicon.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

constexpr std::int64_t kAbbreviationLimit = 20;
constexpr std::int64_t kMixedLimit = 15;
constexpr std::int64_t kPrefixLimit = 15;
constexpr std::size_t kResultLength = 15;

// Keeps only texts of two or more characters, so no single character enters through this stage.
void add_words(CandidateMap &map, std::span<const Candidate> found) {
    for (const Candidate &c : found) {
        if (utf8::char_count(c.text) > 1) {
            upsert(map, c.text, c.weight);
        }
    }
}

} // namespace

std::vector<Candidate> Lexicon::query_phrase_mixed(std::string_view input, const Candidates &abbreviations) const {
    if (input.size() < 2) {
        return {};
    }
    const bool full = syllables.is_full_pinyin(input);
    // Full pinyin that splits into one syllable, such as "zhong", gets nothing here.
    if (full && syllables.segment(input).size() == 1) {
        return {};
    }
    CandidateMap words;
    // The abbreviation rows and the initial-plus-syllables reading apply only to letters that are
    // not full pinyin.
    if (!full) {
        add_words(words, first_rows(abbreviations, kAbbreviationLimit));
        // The first character becomes the initial and the rest must be full pinyin: "zguo" splits
        // into "z" and "guo".
        const std::size_t head_bytes = utf8::prefix_bytes(input, 1);
        const std::string_view head = input.substr(0, head_bytes);
        const std::string_view tail = input.substr(head_bytes);
        if (syllables.is_full_pinyin(tail)) {
            add_words(words, or_empty(db.query_phrase_reverse_mixed(head, tail, kMixedLimit)));
        }
    }
    // The prefix lookup runs for full pinyin too, such as "zhongg".
    add_words(words, or_empty(db.query_phrase_by_key_prefix(input, kPrefixLimit)));
    // The merged words are sorted by weight and cut to the best 15.
    std::vector<Candidate> out = sorted_by_weight(words);
    if (out.size() > kResultLength) {
        out.resize(kResultLength);
    }
    return out;
}

} // namespace mirvek
