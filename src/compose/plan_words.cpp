#include "compose/plan_words.h"

#include <algorithm>
#include <cmath>

#include "util/utf8.h"

namespace mirvek {
namespace {

// Rows read for a span ending in an incomplete syllable: longer words share
// the key prefix and are dropped, so more are read than kept.
constexpr std::int64_t kIncompleteSpanRows = 30;

// Fuzzy readings of a span: only spans of a few syllables (longer words are
// rare and their readings many), at most this many readings each, fewest
// changed syllables first, and the best few words they find.
constexpr std::size_t kMaxFuzzySyllables = 4;
constexpr std::size_t kMaxFuzzyReadings = 4;
constexpr std::size_t kFuzzySpanWords = 6;

// A taught word joins the sentence lattice only when it has no more
// characters than its letters: a long text taught under a short key (an
// address under "dz") is offered for that key alone, and no reading of a
// long input strings copies of it together.
bool fits_lattice(std::string_view taught, std::size_t letters) {
    const std::size_t chars = utf8::char_count(taught);
    return chars > 0 && chars <= letters;
}

void keep_at_most(std::vector<Candidate> &list, std::int64_t limit) {
    if (list.size() > static_cast<std::size_t>(limit)) {
        list.resize(static_cast<std::size_t>(limit));
    }
}

// Adds to `out` the readings of syllables [at, end) that change exactly
// `changes` of them to a fuzzy variant, each after `reading`, until `out`
// is full: the search stops with the readings kept, not after every
// combination the variants allow.
void readings_changing(const std::vector<std::vector<std::string>> &choices, std::size_t at,
                              std::size_t changes, std::string &reading, std::vector<std::string> &out) {
    if (out.size() >= kMaxFuzzyReadings) {
        return;
    }
    if (at == choices.size()) {
        out.push_back(reading);
        return;
    }
    const std::size_t kept = reading.size();
    const auto take = [&](const std::string &syllable, std::size_t still_to_change) {
        reading.append(syllable);
        readings_changing(choices, at + 1, still_to_change, reading, out);
        reading.resize(kept);
    };
    // As typed, while the changes still fit in the syllables after this one.
    if (changes < choices.size() - at) {
        take(choices[at][0], changes);
    }
    for (std::size_t i = 1; changes > 0 && i < choices[at].size(); ++i) {
        take(choices[at][i], changes - 1);
    }
}

} // namespace

bool PlanWords::open_end(std::size_t end) {
    if (plan_.syllables) {
        return plan_.marks[end] != ComposePlan::Inside;
    }
    // Initials and syllables mixed: a word starts wherever such a run to
    // `end` can, and never reaches back over an apostrophe.
    std::size_t not_before = 0;
    for (std::size_t p = end - 1; p > 0 && p + kMaxSpan > end; --p) {
        if (plan_.marks[p] == ComposePlan::Apostrophe) {
            not_before = p;
            break;
        }
    }
    starts_ = MixedStarts(lexicon_.syllable_inventory(), plan_.letters, end, not_before);
    return true;
}

const std::vector<Candidate> &PlanWords::words(std::size_t begin, std::size_t end) {
    last_ = &span_words(begin, end);
    return last_->words;
}

// The words that read letters [0, end) only through fuzzy rules.
std::vector<Candidate> PlanWords::fuzzy_words_to(std::size_t end) {
    if (!open_end(end)) {
        return {};
    }
    const auto &found = span_words(0, end);
    return {found.words.begin() + static_cast<std::ptrdiff_t>(found.exact), found.words.end()};
}

const SpanWords &PlanWords::span_words(std::size_t begin, std::size_t end) {
    const std::string_view span = std::string_view(plan_.letters).substr(begin, end - begin);
    const auto no_fuzzy = [] { return std::vector<Candidate>{}; };
    if (!plan_.syllables) {
        if (!starts_.admits(begin)) {
            return none_;
        }
        return remembered("m", span, [&] {
            const auto split = lexicon_.syllable_inventory().segment_full(span);
            return lexicon_.span_words(span, split ? std::optional(split->size()) : std::nullopt);
        }, no_fuzzy);
    }
    const auto syllable_count = plan_.syllable_count(lexicon_.syllable_inventory(), begin, end);
    if (!syllable_count) {
        return none_;
    }
    const std::size_t count = *syllable_count;
    if (plan_.marks[end] == ComposePlan::IncompleteEnd) {
        return remembered("i" + std::to_string(count), span, [&] { return incomplete_words(span, count); },
                          no_fuzzy);
    }
    // A word that reads the letters with a longer last syllable (lirun for
    // liru) pays as a fuzzy reading does: the syllable is complete as typed,
    // wherever it stands.
    return remembered("s" + std::to_string(count), span, [&] { return whole_syllable_words(begin, end, count); },
                      [&] {
                          auto words = fuzzy_readings_words(begin, end, count);
                          auto longer = lexicon_.extending_words(span, count);
                          words.insert(words.end(), longer.begin(), longer.end());
                          return words;
                      },
                      count == 1);
}

// Words of one character per syllable that read the span once some of
// its syllables are replaced by their fuzzy variants.
std::vector<Candidate> PlanWords::fuzzy_readings_words(std::size_t begin, std::size_t end, std::size_t count) {
    // Only spans of the first split: their syllables are what the marks say.
    if (count > kMaxFuzzySyllables || lexicon_.fuzzy_rule_names().empty() ||
        plan_.marks[begin] == ComposePlan::Alternative || plan_.marks[end] == ComposePlan::Alternative) {
        return {};
    }
    // Each syllable as typed, then its variants.
    std::vector<std::vector<std::string>> choices;
    bool any_variant = false;
    for (std::size_t from = begin, p = begin + 1; p <= end; ++p) {
        if (plan_.marks[p] == ComposePlan::Inside || plan_.marks[p] == ComposePlan::Alternative) {
            continue;
        }
        std::string typed = plan_.letters.substr(from, p - from);
        const auto &variants = lexicon_.variants_of(typed);
        any_variant = any_variant || !variants.empty();
        choices.push_back({std::move(typed)});
        choices.back().insert(choices.back().end(), variants.begin(), variants.end());
        from = p;
    }
    if (!any_variant) {
        return {};
    }
    std::vector<std::string> readings;
    std::string reading;
    for (std::size_t changes = 1; changes <= choices.size(); ++changes) {
        readings_changing(choices, 0, changes, reading, readings);
    }
    CandidateMap found;
    for (const std::string &r : readings) {
        const auto rows = count == 1 ? lexicon_.store().query_pinyin(r, Lexicon::kSpanWords) : lexicon_.store().query_phrase(r, Lexicon::kSpanWords);
        for (const Candidate &c : or_empty(rows)) {
            if (utf8::char_count(c.text) == count) {
                upsert(found, c.text, c.weight);
            }
        }
    }
    return sorted_by_weight(found);
}

// A span split as its letters split on their own reads like any span of
// the decoder; one that apostrophes split otherwise (xi'an) takes only
// the words stored under its letters with one character per syllable.
std::vector<Candidate> PlanWords::whole_syllable_words(std::size_t begin, std::size_t end, std::size_t count) const {
    const std::string_view span = std::string_view(plan_.letters).substr(begin, end - begin);
    if (!plan_.apostrophe_inside(begin, end)) {
        return lexicon_.span_words(span, count);
    }
    if (const auto own = lexicon_.syllable_inventory().segment_full(span); own && own->size() == count) {
        return lexicon_.span_words(span, count);
    }
    std::vector<Candidate> out;
    if (const auto found = lexicon_.store().query_phrase(span, Lexicon::kSpanWords)) {
        for (const Candidate &c : found.value()) {
            if (utf8::char_count(c.text) == count) {
                out.push_back(c);
            }
        }
    }
    return out;
}

// Words whose reading begins with `span`: whole syllables, then the
// beginning of one more.
std::vector<Candidate> PlanWords::incomplete_words(std::string_view span, std::size_t count) const {
    const std::int64_t limit = span.size() < 3 ? Lexicon::kShortSpanWords : Lexicon::kSpanWords;
    if (count == 1) {
        auto found = lexicon_.store().query_pinyin_prefix_top(span, limit);
        return found ? std::move(found.value()) : std::vector<Candidate>{};
    }
    // The words of as many characters as the letters spell syllables, when
    // the spelling says which abbreviation they have.
    if (const auto jp = lexicon_.syllable_inventory().abbreviation(span); jp && jp->size() == count) {
        return or_empty(lexicon_.store().query_phrase_by_key_prefix_jp(span, *jp, limit));
    }
    std::vector<Candidate> out;
    if (const auto found = lexicon_.store().query_phrase_by_key_prefix(span, kIncompleteSpanRows)) {
        for (const Candidate &c : found.value()) {
            if (utf8::char_count(c.text) == count) {
                out.push_back(c);
            }
        }
    }
    keep_at_most(out, limit);
    return out;
}

// What each character of one syllable's words pays for the reading: the
// model scores characters, not readings, so a character read as a rare
// reading of its own (会 as kuai, 的 as di) pays the log of the share of its
// weight that reading has.
std::vector<double> PlanWords::reading_costs(const std::vector<Candidate> &words) const {
    std::vector<double> out;
    out.reserve(words.size());
    for (const Candidate &c : words) {
        auto [at, added] = answers_.character_weights.try_emplace(c.text, 0);
        if (added) {
            const auto found = lexicon_.store().character_weight(c.text);
            at->second = found ? *found : 0;
        }
        const std::int64_t total = at->second;
        out.push_back(c.weight > 0 && c.weight < Lexicon::kTaughtWordWeight && total > c.weight
                          ? kReadingCostWeight * std::log(static_cast<double>(total) / static_cast<double>(c.weight))
                          : 0.0);
    }
    return out;
}

// The words of one span as `lookup` gives them, with the words the user
// taught under exactly its letters added, then the best few of what
// `fuzzy` finds that are not among them; the words of `one_syllable` pay
// for their readings, a word the user taught under the syllable nothing.
template <class Lookup, class FuzzyLookup>
const SpanWords &PlanWords::remembered(const std::string &reading, std::string_view span, Lookup &&lookup,
                                       FuzzyLookup &&fuzzy, bool one_syllable) {
    std::string key = reading;
    key.append(1, '\0').append(span);
    if (const SpanWords *found = answers_.spans.find(key)) {
        return *found;
    }
    const SpanWords &dictionary = dictionary_words(key, lookup, fuzzy, one_syllable);
    const auto &blacklist = lexicon_.blacklist();
    CandidateMap words;
    for (std::size_t i = 0; i < dictionary.exact; ++i) {
        if (!blacklist.count(dictionary.words[i].text)) {
            upsert(words, dictionary.words[i].text, dictionary.words[i].weight);
        }
    }
    for (const LearnedWord &taught : lexicon_.store().user_words_for(span)) {
        if (fits_lattice(taught.value, span.size()) && !blacklist.count(taught.value)) {
            upsert(words, taught.value, Lexicon::kTaughtWordWeight);
        }
    }
    SpanWords entry{sorted_by_weight(words), words.size(), {}};
    if (one_syllable) {
        const auto begin = dictionary.words.begin();
        const auto end = begin + static_cast<std::ptrdiff_t>(dictionary.exact);
        for (const Candidate &c : entry.words) {
            const auto same = std::find_if(begin, end, [&](const Candidate &d) { return d.text == c.text; });
            const bool as_found = same != end && same->weight == c.weight;
            entry.reading_costs.push_back(as_found ? dictionary.reading_costs[same - begin] : 0.0);
        }
    }
    for (auto c = dictionary.words.begin() + static_cast<std::ptrdiff_t>(dictionary.exact);
         c != dictionary.words.end() && entry.words.size() - entry.exact < kFuzzySpanWords; ++c) {
        if (!words.count(c->text) && !blacklist.count(c->text)) {
            entry.words.push_back(*c);
        }
    }
    return answers_.spans.add(std::move(key), std::move(entry));
}

// The span's words as the main dictionary alone gives them: `lookup`'s,
// best first, then all `fuzzy` finds that are not among them.
template <class Lookup, class FuzzyLookup>
const SpanWords &PlanWords::dictionary_words(const std::string &key, Lookup &&lookup, FuzzyLookup &&fuzzy,
                                             bool one_syllable) {
    if (const SpanWords *found = answers_.dictionary_spans.find(key)) {
        return *found;
    }
    CandidateMap words;
    for (const Candidate &c : lookup()) {
        upsert(words, c.text, c.weight);
    }
    SpanWords entry{sorted_by_weight(words), words.size(), {}};
    if (one_syllable) {
        entry.reading_costs = reading_costs(entry.words);
    }
    for (Candidate &c : fuzzy()) {
        if (!words.count(c.text)) {
            entry.words.push_back(std::move(c));
        }
    }
    return answers_.dictionary_spans.add(key, std::move(entry));
}

} // namespace mirvek
