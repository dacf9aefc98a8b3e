// The ranked pinyin candidate list shown on every keystroke.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "engine/ime_engine.h"
#include "lang/lang.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

// Caps passed to each store lookup: with one typed letter both lookups take up to 50 each before
// merging, and the full input's own pinyin lookup takes 50.
constexpr std::int64_t kSingleCharLimit = 50;
constexpr std::int64_t kMainLimit = 50;
// Each fuzzy alternative reading gets its own lookup of at most 10, so an input with three
// alternatives adds at most 30 texts.
constexpr std::int64_t kAlternativeLimit = 10;
// Subtracted from each weight found under a fuzzy alternative reading before it is merged into the
// map.
constexpr std::int64_t kFuzzyPenalty = 1000000;
constexpr std::int64_t kExactLimit = 10;
constexpr std::int64_t kHeadLimit = 20;
// The weight every taught word is reported with; taught words are placed ahead of the sorted list
// whatever their weight.
constexpr std::int64_t kUserWordWeight = 100000;
// With fuzzy words present, at most 40 plain and 10 fuzzy follow the taught words, and the whole
// list is then cut to 50: 3 taught + 40 + 10 = 53 keeps 50, losing the last three fuzzy words.
constexpr std::size_t kPlainShare = 40;
constexpr std::size_t kFuzzyShare = 10;
constexpr std::size_t kResultLength = 50;
constexpr std::int64_t kFallbackLimit = 50;

// A rule rewrites the start of the input (initial) or its end (final), trying each of its two
// pairs in turn.
struct FuzzyRule {
    std::string_view name;
    bool initial; // initial rules rewrite the start of the input, final rules its end
    std::array<std::pair<std::string_view, std::string_view>, 2> pairs;
};

// Each rule lists both directions, so either spelling yields the other; names are matched against
// the strings in fuzzy_rules.
constexpr std::array<FuzzyRule, 10> kFuzzyRules{{
    {"z_zh", true, {{{"zh", "z"}, {"z", "zh"}}}},
    {"c_ch", true, {{{"ch", "c"}, {"c", "ch"}}}},
    {"s_sh", true, {{{"sh", "s"}, {"s", "sh"}}}},
    {"an_ang", false, {{{"an", "ang"}, {"ang", "an"}}}},
    {"en_eng", false, {{{"en", "eng"}, {"eng", "en"}}}},
    {"in_ing", false, {{{"in", "ing"}, {"ing", "in"}}}},
    {"un_ong", false, {{{"un", "ong"}, {"ong", "un"}}}},
    {"ai_an", false, {{{"ai", "an"}, {"an", "ai"}}}},
    {"ian_iang", false, {{{"ian", "iang"}, {"iang", "ian"}}}},
    {"uan_uang", false, {{{"uan", "uang"}, {"uang", "uan"}}}},
}};

// The input followed by the alternatives the fuzzy rules give it, each
// itself a single syllable of the inventory.
std::vector<std::string> fuzzy_readings(const Syllables &syllables, const std::vector<std::string> &rules,
                                        std::string_view input) {
    // The input itself stays at index 0; query_words looks up only the entries after it as
    // alternatives.
    std::vector<std::string> readings{std::string(input)};
    // A name with no rule in the table is skipped without notice.
    for (const std::string &name : rules) {
        const auto rule = std::find_if(kFuzzyRules.begin(), kFuzzyRules.end(),
                                       [&](const FuzzyRule &r) { return r.name == name; });
        if (rule == kFuzzyRules.end()) {
            continue;
        }
        for (const auto &[from, to] : rule->pairs) {
            std::string alternative;
            // starts_with compares text, not initials: "zhan" under z_zh yields "zan" from the
            // first pair and "zhhan" from the second, and the syllable check below drops "zhhan".
            if (rule->initial && input.starts_with(from)) {
                alternative = std::string(to).append(input.substr(from.size()));
            } else if (!rule->initial && input.ends_with(from)) {
                alternative = std::string(input.substr(0, input.size() - from.size())).append(to);
            } else {
                continue;
            }
            // Every rule rewrites the original input, never an earlier alternative, so "zan" with
            // z_zh and an_ang gives "zhan" and "zang" but not "zhang".
            const auto split = syllables.segment(alternative);
            if (split.size() != 1 || split.front() != alternative) {
                continue;
            }
            // Two rules can give the same text: "ian" yields "iang" from both an_ang and ian_iang,
            // and it is kept once.
            if (std::find(readings.begin(), readings.end(), alternative) == readings.end()) {
                readings.push_back(std::move(alternative));
            }
        }
    }
    return readings;
}

// A failed lookup contributes nothing; its error is not passed on.
void upsert_all(CandidateMap &map, const Result<Candidates> &found) {
    if (found) {
        for (const Candidate &c : found.value()) {
            upsert(map, c.text, c.weight);
        }
    }
}

void collect_texts(std::unordered_set<std::string> &set, const Result<Candidates> &found) {
    if (found) {
        for (const Candidate &c : found.value()) {
            set.insert(c.text);
        }
    }
}

} // namespace

std::vector<Candidate> ImeEngine::query(std::string_view input) const {
    // One read transaction covers both query_words and the fallback lookup below.
    const db::ReadTransaction snapshot(db.main());
    std::vector<Candidate> words = query_words(input);
    // A one-letter input has already had its prefix lookup in query_words, so an empty answer
    // stands.
    if (!words.empty() || utf8::char_count(input) == 1) {
        return words;
    }
    // Nothing reads the whole input: the characters of its first syllable.
    const std::vector<std::string> first = syllables.segment(input);
    if (first.empty()) {
        return {};
    }
    // The characters of whatever segment puts first, found by plain pinyin lookup and not passed
    // through the blacklist, whitelist or ranking.
    auto found = db.query_pinyin(first.front(), kFallbackLimit);
    return found ? std::move(found.value()) : std::vector<Candidate>{};
}

std::vector<Candidate> ImeEngine::query_words(std::string_view input) const {
    const db::ReadTransaction snapshot(db.main());
    // One typed letter: the best characters beginning with it, and words
    // stored under exactly that letter.
    if (utf8::char_count(input) == 1) {
        CandidateMap map;
        upsert_all(map, db.query_pinyin_prefix_top(input, kSingleCharLimit));
        upsert_all(map, db.query_phrase(input, kSingleCharLimit));
        // The one-letter path has no fuzzy readings, rank tiers or taught words: only the lists
        // and weight order.
        return sorted_by_weight(apply_blacklist_whitelist(std::move(map)));
    }

    const std::vector<std::string> segments = syllables.segment(input);
    // At least 1, so an input that does not segment is treated as one syllable when phrase lengths
    // are filtered below.
    const std::size_t syllable_count = std::max<std::size_t>(segments.size(), 1);
    // Fuzzy alternatives only for inputs of at most one syllable; longer inputs get no
    // alternatives and the loop below does nothing.
    const std::vector<std::string> readings =
        segments.size() <= 1 ? fuzzy_readings(syllables, fuzzy_rules, input) : std::vector{std::string(input)};

    CandidateMap map;
    upsert_all(map, db.query_pinyin(input, kMainLimit));

    std::unordered_set<std::string> fuzzy_words;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const auto found = db.query_pinyin(readings[i], kAlternativeLimit);
        if (!found) {
            continue;
        }
        for (const Candidate &c : found.value()) {
            // A text found through any alternative goes to the fuzzy group even if the plain
            // reading found it too.
            fuzzy_words.insert(c.text);
            upsert(map, c.text, add_weight(c.weight, -kFuzzyPenalty));
        }
    }

    if (const auto phrases = db.query_phrase(input, kMainLimit)) {
        for (const Candidate &c : phrases.value()) {
            // Phrases must have one character per syllable: "nihao" splits into two syllables, so
            // only two-character phrases are kept.
            if (utf8::char_count(c.text) == syllable_count) {
                upsert(map, c.text, c.weight);
            }
        }
    }
    for (const Candidate &c : query_phrase_mixed(input)) {
        upsert(map, c.text, c.weight);
    }

    // Up to 10 texts from each of four lookups; they are merged into the map, and their texts form
    // the second rank tier.
    CandidateMap exact;
    upsert_all(exact, db.query_phrase(input, kExactLimit));
    upsert_all(exact, db.query_phrase_by_jp(input, kExactLimit));
    upsert_all(exact, db.query_pinyin(input, kExactLimit));
    upsert_all(exact, db.query_pinyin_jp(input, kExactLimit));
    std::unordered_set<std::string> exact_set;
    for (const auto &[text, weight] : exact) {
        upsert(map, text, weight);
        exact_set.insert(text);
    }

    // The head set only ranks texts already in the map; nothing here is added to it.
    std::unordered_set<std::string> head_set;
    collect_texts(head_set, db.query_phrase(input, kHeadLimit));
    collect_texts(head_set, db.query_pinyin(input, kHeadLimit));

    // The lists are applied before taught words are taken out, so the whitelist bonus reaches only
    // texts that stay in the map.
    map = apply_blacklist_whitelist(std::move(map));

    std::vector<Candidate> user_list;
    // Each taught word that is not blacklisted leaves the map, so it appears once, at the front in
    // the store's order.
    for (LearnedWord &learned : db.user_words_for(input)) {
        if (!db.is_blacklisted(learned.value)) {
            map.erase(learned.value);
            user_list.push_back({std::move(learned.value), kUserWordWeight});
        }
    }

    // Head-set words first, then exact matches, then words before single
    // characters, then weight: a total order, so hash order never shows.
    std::vector<Candidate> sorted = to_list(map);
    // Arrays compare element by element and 0 sorts first: a two-character head-set word, {0,1,0},
    // comes before an exact single character outside the head set, {1,0,1}.
    const auto rank = [&](const Candidate &c) {
        return std::array<int, 3>{head_set.count(c.text) ? 0 : 1, exact_set.count(c.text) ? 0 : 1,
                                  utf8::char_count(c.text) >= 2 ? 0 : 1};
    };
    std::sort(sorted.begin(), sorted.end(), [&](const Candidate &a, const Candidate &b) {
        const auto ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : weight_order(a, b);
    });

    std::vector<Candidate> plain, fuzzy;
    for (Candidate &c : sorted) {
        (fuzzy_words.count(c.text) ? fuzzy : plain).push_back(std::move(c));
    }
    std::vector<Candidate> result = std::move(user_list);
    // With no fuzzy words every plain word is kept here, though the final cut still applies.
    const std::size_t plain_take = fuzzy.empty() ? plain.size() : std::min(plain.size(), kPlainShare);
    result.insert(result.end(), std::make_move_iterator(plain.begin()),
                  std::make_move_iterator(plain.begin() + static_cast<std::ptrdiff_t>(plain_take)));
    const std::size_t fuzzy_take = std::min(fuzzy.size(), kFuzzyShare);
    result.insert(result.end(), std::make_move_iterator(fuzzy.begin()),
                  std::make_move_iterator(fuzzy.begin() + static_cast<std::ptrdiff_t>(fuzzy_take)));
    // Taught words count against the 50 too.
    if (result.size() > kResultLength) {
        result.resize(kResultLength);
    }
    return result;
}

std::int32_t ImeEngine::classify_input(std::string_view text) const {
    bool hit = false;
    if (!text.empty()) {
        // A failed lookup counts as no hit, and empty text is decided without any lookup.
        const auto phrase = db.query_phrase(text, 1);
        hit = phrase && !phrase->empty();
        if (!hit) {
            const auto abbreviation = db.query_phrase_by_jp(text, 1);
            hit = abbreviation && !abbreviation->empty();
        }
    }
    return lang::decide(syllables, text, hit);
}

} // namespace mirvek
