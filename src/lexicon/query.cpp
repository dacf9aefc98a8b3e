// The ranked pinyin candidate list shown on every keystroke.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "ffi/mirvek_ime.h"
#include "lexicon/lexicon.h"
#include "lang/lang.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

constexpr std::int64_t kSingleCharLimit = 50;
constexpr std::int64_t kMainLimit = 50;
constexpr std::int64_t kAlternativeLimit = 10;
constexpr std::int64_t kFuzzyPenalty = 1000000;
constexpr std::int64_t kExactLimit = 10;
constexpr std::int64_t kHeadLimit = 20;
// The abbreviation lookup serves the mixed stage (20) and the exact stage (10).
constexpr std::int64_t kAbbreviationFetch = 20;
constexpr std::size_t kPlainShare = 40;
constexpr std::size_t kFuzzyShare = 10;
constexpr std::size_t kResultLength = 50;
constexpr std::int64_t kFallbackLimit = 50;

struct FuzzyRule {
    std::string_view name;
    bool initial; // initial rules rewrite the start of the input, final rules its end
    std::array<std::pair<std::string_view, std::string_view>, 2> pairs;
};

constexpr std::array<FuzzyRule, 14> kFuzzyRules{{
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
    {"l_n", true, {{{"l", "n"}, {"n", "l"}}}},
    {"f_h", true, {{{"f", "h"}, {"h", "f"}}}},
    {"r_l", true, {{{"r", "l"}, {"l", "r"}}}},
    {"k_g", true, {{{"k", "g"}, {"g", "k"}}}},
}};

// Whether the rules are named, in order, as the public header lists them.
constexpr bool named_as_published() {
    std::string_view published = MIRVEK_IME_FUZZY_RULES;
    for (const FuzzyRule &rule : kFuzzyRules) {
        if (!published.starts_with(rule.name)) {
            return false;
        }
        published.remove_prefix(rule.name.size());
        if (!published.empty()) {
            if (published.front() != ' ') {
                return false;
            }
            published.remove_prefix(1);
        }
    }
    return published.empty();
}
static_assert(named_as_published(), "the rules differ from MIRVEK_IME_FUZZY_RULES");

const FuzzyRule *find_fuzzy_rule(std::string_view name) {
    const auto rule =
        std::find_if(kFuzzyRules.begin(), kFuzzyRules.end(), [&](const FuzzyRule &r) { return r.name == name; });
    return rule == kFuzzyRules.end() ? nullptr : &*rule;
}

// The input followed by the alternatives the fuzzy rules give it, each
// itself a single syllable of the inventory.
std::vector<std::string> fuzzy_readings(const Syllables &syllables, const std::vector<std::string> &rules,
                                        std::string_view input) {
    std::vector<std::string> readings{std::string(input)};
    for (const std::string &name : rules) {
        const FuzzyRule *rule = find_fuzzy_rule(name);
        if (rule == nullptr) {
            continue;
        }
        for (const auto &[from, to] : rule->pairs) {
            std::string alternative;
            if (rule->initial && input.starts_with(from)) {
                alternative = std::string(to).append(input.substr(from.size()));
            } else if (!rule->initial && input.ends_with(from)) {
                alternative = std::string(input.substr(0, input.size() - from.size())).append(to);
            } else {
                continue;
            }
            const auto split = syllables.segment(alternative);
            if (split.size() != 1 || split.front() != alternative) {
                continue;
            }
            if (std::find(readings.begin(), readings.end(), alternative) == readings.end()) {
                readings.push_back(std::move(alternative));
            }
        }
    }
    return readings;
}

void upsert_all(CandidateMap &map, const Candidates &found) {
    for (const Candidate &c : found) {
        upsert(map, c.text, c.weight);
    }
}

// The lookups of the typed letters themselves, each made once per keystroke
// with the largest limit any stage asks for.
struct InputLookups {
    Candidates pinyin;        // single characters read as the input
    Candidates phrases;       // words stored under the input
    Candidates abbreviations; // words whose abbreviation is the input
    Candidates initials;      // single characters whose initial is the input
};

InputLookups look_up(const CikuDb &db, std::string_view input) {
    return {or_empty(db.query_pinyin(input, kMainLimit)), or_empty(db.query_phrase(input, kMainLimit)),
            or_empty(db.query_phrase_by_jp(input, kAbbreviationFetch)),
            or_empty(db.query_pinyin_jp(input, kExactLimit))};
}

// Everything found for one input before the user's words and lists apply.
struct Pool {
    CandidateMap words;
    std::unordered_set<std::string> exact;      // found by the exact lookups
    std::unordered_set<std::string> head;       // the best few of the input's own readings
    std::unordered_set<std::string> fuzzy_only; // found only through a fuzzy reading
};

// Single characters read as the input, and the words of as many characters
// as the input has syllables.
void add_readings(Pool &pool, const InputLookups &found, std::size_t syllable_count) {
    upsert_all(pool.words, found.pinyin);
    for (const Candidate &c : found.phrases) {
        if (utf8::char_count(c.text) == syllable_count) {
            upsert(pool.words, c.text, c.weight);
        }
    }
}

// The exact stage: the best few of each exact lookup, kept whatever their length.
void add_exact(Pool &pool, const InputLookups &found) {
    for (const Candidates *rows : {&found.phrases, &found.abbreviations, &found.pinyin, &found.initials}) {
        for (const Candidate &c : first_rows(*rows, kExactLimit)) {
            upsert(pool.words, c.text, c.weight);
            pool.exact.insert(c.text);
        }
    }
}

void mark_head(Pool &pool, const InputLookups &found) {
    for (const Candidates *rows : {&found.phrases, &found.pinyin}) {
        for (const Candidate &c : first_rows(*rows, kHeadLimit)) {
            pool.head.insert(c.text);
        }
    }
}

// Characters of the fuzzy alternatives, penalised; run after every other
// stage, so a text counts as fuzzy only when nothing else found it.
void add_fuzzy(Pool &pool, const CikuDb &db, const std::vector<std::string> &readings) {
    for (std::size_t i = 1; i < readings.size(); ++i) {
        for (const Candidate &c : or_empty(db.query_pinyin(readings[i], kAlternativeLimit))) {
            if (!pool.words.count(c.text)) {
                pool.fuzzy_only.insert(c.text);
            }
            upsert(pool.words, c.text, add_weight(c.weight, -kFuzzyPenalty));
        }
    }
}

// The words taught under exactly the input, minus blacklisted ones, and the
// dictionary's words with the lists applied; a taught word is listed once.
std::vector<Candidate> apply_user_data(Pool &pool, const CikuDb &db, std::string_view input) {
    std::vector<LearnedWord> learned = db.user_words_for(input);
    std::vector<std::string_view> texts = texts_of(pool.words);
    for (const LearnedWord &w : learned) {
        texts.push_back(w.value);
    }
    const ListedWords listed = db.listed_among(texts);
    pool.words = apply_lists(std::move(pool.words), listed);
    std::vector<Candidate> taught;
    for (LearnedWord &w : learned) {
        if (!listed.blacklisted.count(w.value)) {
            pool.words.erase(w.value);
            taught.push_back({std::move(w.value), Lexicon::kTaughtWordWeight});
        }
    }
    return taught;
}

// Head-set words first, then exact matches, then words before single
// characters, then weight: a total order, so hash order never shows.
std::vector<Candidate> ranked(const Pool &pool) {
    std::vector<Candidate> sorted = to_list(pool.words);
    const auto rank = [&](const Candidate &c) {
        return std::array<int, 3>{pool.head.count(c.text) ? 0 : 1, pool.exact.count(c.text) ? 0 : 1,
                                  utf8::char_count(c.text) >= 2 ? 0 : 1};
    };
    std::sort(sorted.begin(), sorted.end(), [&](const Candidate &a, const Candidate &b) {
        const auto ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : weight_order(a, b);
    });
    return sorted;
}

// Taught words, then the ranked words with at most a few fuzzy ones after
// the best of the rest, cut to the result length.
std::vector<Candidate> assemble(std::vector<Candidate> taught, std::vector<Candidate> sorted,
                                const std::unordered_set<std::string> &fuzzy_only) {
    std::vector<Candidate> plain, fuzzy;
    for (Candidate &c : sorted) {
        (fuzzy_only.count(c.text) ? fuzzy : plain).push_back(std::move(c));
    }
    std::vector<Candidate> result = std::move(taught);
    const std::size_t plain_take = fuzzy.empty() ? plain.size() : std::min(plain.size(), kPlainShare);
    result.insert(result.end(), std::make_move_iterator(plain.begin()),
                  std::make_move_iterator(plain.begin() + static_cast<std::ptrdiff_t>(plain_take)));
    const std::size_t fuzzy_take = std::min(fuzzy.size(), kFuzzyShare);
    result.insert(result.end(), std::make_move_iterator(fuzzy.begin()),
                  std::make_move_iterator(fuzzy.begin() + static_cast<std::ptrdiff_t>(fuzzy_take)));
    if (result.size() > kResultLength) {
        result.resize(kResultLength);
    }
    return result;
}

// Nothing found: the characters of the first syllable, best first, without
// blacklisted ones. A lone a, e or o that only turns up once letters before
// it were skipped is a letter of some other word (the o of "windows"), not
// a syllable the user typed: nothing is found then.
std::vector<Candidate> first_syllable_fallback(const CikuDb &db, std::string_view input,
                                               const std::vector<std::string> &segments) {
    if (segments.empty() || (segments.front().size() == 1 && !input.starts_with(segments.front()))) {
        return {};
    }
    Candidates found = or_empty(db.query_pinyin(segments.front(), kFallbackLimit));
    std::vector<std::string_view> texts;
    for (const Candidate &c : found) {
        texts.push_back(c.text);
    }
    const ListedWords listed = db.listed_among(texts);
    std::erase_if(found, [&](const Candidate &c) { return listed.blacklisted.count(c.text) > 0; });
    return found;
}

// Whether `words`, the query's list for `input`, holds nothing but the words
// taught under it. Taught words all weigh the same and come first, so the
// user's words are read only for a list that could be theirs alone.
bool only_taught(const CikuDb &db, std::string_view input, const std::vector<Candidate> &words) {
    return std::all_of(words.begin(), words.end(),
                       [](const Candidate &c) { return c.weight == Lexicon::kTaughtWordWeight; }) &&
           (words.empty() || db.user_words_for(input).size() >= words.size());
}

} // namespace

std::size_t Lexicon::set_fuzzy_rules(std::string_view names) {
    std::array<bool, kFuzzyRules.size()> named{};
    const auto take = [&](std::string_view name) {
        if (const FuzzyRule *rule = find_fuzzy_rule(name)) {
            named[static_cast<std::size_t>(rule - kFuzzyRules.data())] = true;
        }
    };
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < names.size();) {
        const std::size_t at = pos;
        const auto cp = utf8::next(names, pos);
        if (!cp) {
            ++pos;
        } else if (*cp == ',' || utf8::is_space(*cp)) {
            take(names.substr(start, at - start));
            start = pos;
        }
    }
    take(names.substr(start));
    // The rules in effect, each once and in the table's order whatever the
    // list's, so a list read back and set again changes nothing.
    std::vector<std::string> rules;
    for (std::size_t i = 0; i < kFuzzyRules.size(); ++i) {
        if (named[i]) {
            rules.emplace_back(kFuzzyRules[i].name);
        }
    }
    fuzzy_rules = std::move(rules);
    // Remembered readings were found under the old rules.
    answers_.dictionary_spans.clear();
    answers_.spans.clear();
    answers_.readings.clear();
    answers_.variants.clear();
    ++generation_;
    return fuzzy_rules.size();
}

std::vector<std::string> Lexicon::fuzzy_variants(std::string_view syllable) const {
    std::vector<std::string> readings = fuzzy_readings(syllables, fuzzy_rules, syllable);
    readings.erase(readings.begin());
    return readings;
}

std::vector<Candidate> Lexicon::query(std::string_view input) const {
    const CikuDb::Snapshot snapshot(db);
    std::vector<Candidate> words = query_words(input);
    if (utf8::char_count(input) == 1 || !only_taught(db, input, words)) {
        return words;
    }
    // What the user taught under letters the dictionary has no word for
    // comes first, and hides none of the characters offered without it.
    for (Candidate &c : first_syllable_fallback(db, input, syllables.segment(input))) {
        if (words.size() < kResultLength &&
            std::none_of(words.begin(), words.end(), [&](const Candidate &w) { return w.text == c.text; })) {
            words.push_back(std::move(c));
        }
    }
    return words;
}

std::vector<Candidate> Lexicon::query_words(std::string_view input) const {
    const CikuDb::Snapshot snapshot(db);
    // One typed letter: the best characters beginning with it, and words
    // stored under exactly that letter.
    if (utf8::char_count(input) == 1) {
        CandidateMap map;
        upsert_all(map, or_empty(db.query_pinyin_prefix_top(input, kSingleCharLimit)));
        upsert_all(map, or_empty(db.query_phrase(input, kSingleCharLimit)));
        return sorted_by_weight(apply_blacklist_whitelist(std::move(map)));
    }

    const std::vector<std::string> segments = syllables.segment(input);
    const std::size_t syllable_count = std::max<std::size_t>(segments.size(), 1);
    const InputLookups found = look_up(db, input);
    last_hit = {std::string(input), db.data_version(), !found.phrases.empty() || !found.abbreviations.empty()};

    Pool pool;
    add_readings(pool, found, syllable_count);
    upsert_all(pool.words, query_phrase_mixed(input, found.abbreviations));
    add_exact(pool, found);
    mark_head(pool, found);
    if (segments.size() <= 1) {
        add_fuzzy(pool, db, fuzzy_readings(syllables, fuzzy_rules, input));
    }

    std::vector<Candidate> taught = apply_user_data(pool, db, input);
    return assemble(std::move(taught), ranked(pool), pool.fuzzy_only);
}

std::int32_t Lexicon::classify_input(std::string_view text) const {
    // Most inputs are decided by their letters alone; only the rest need to
    // know whether the dictionary has them.
    const std::int32_t unknown = lang::decide(syllables, text, false);
    if (unknown == lang::decide(syllables, text, true)) {
        return unknown;
    }
    // One lock of the dictionary for the version check and the lookups.
    const db::ReadTransaction snapshot(db.main());
    const std::int64_t version = db.data_version();
    bool hit = false;
    if (version >= 0 && last_hit.input == text && last_hit.data_version == version) {
        hit = last_hit.hit;
    } else {
        const auto phrase = db.query_phrase(text, 1);
        hit = phrase && !phrase->empty();
        if (!hit) {
            const auto abbreviation = db.query_phrase_by_jp(text, 1);
            hit = abbreviation && !abbreviation->empty();
        }
    }
    return lang::decide(syllables, text, hit);
}

std::int32_t Lexicon::classify_input_as(std::string_view text, bool has_dictionary_hit) const {
    return lang::decide(syllables, text, has_dictionary_hit);
}

} // namespace mirvek
