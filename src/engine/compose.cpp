// The candidates for a whole input, typed one key at a time: the sentence
// decoder's reading of all of it, the words that read all of it and the words
// that read a leading part, with the work of the previous keystroke reused.
//
// Cost per keystroke: the input is split into syllables again (linear in its
// length), the lattice is decoded again only from the first position whose
// letters or syllable boundaries changed (each position looks at most
// kMaxSpan letters back), and only spans and leading parts not met before are
// looked up in the dictionary. Appending or removing a letter therefore costs
// about the same at any length; an edit in the middle costs the positions
// after it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "engine/ime_engine.h"
#include "lang/lang.h"
#include "lattice/model_scorer.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

// As many as the query offers: a user paging for a rarer word of a leading
// part finds every word it would.
constexpr std::size_t kWholeWordLimit = 50;
constexpr std::size_t kLeadingWordLimit = 50;
constexpr std::int64_t kShortSpanLimit = 12; // spans of one or two letters
constexpr std::int64_t kSpanLimit = 6;
// Rows read for a span ending in an incomplete syllable: longer words share
// the key prefix and are dropped, so more are read than kept.
constexpr std::int64_t kIncompleteSpanRows = 30;
constexpr std::int64_t kTaughtWeight = 100000;
constexpr std::size_t kMaxSyllable = 6;

// Fuzzy readings of a span: only spans of a few syllables (longer words are
// rare and their readings many), at most this many readings each, fewest
// changed syllables first, and the best few words they find.
constexpr std::size_t kMaxFuzzySyllables = 4;
constexpr std::size_t kMaxFuzzyReadings = 4;
constexpr std::size_t kFuzzySpanWords = 6;
// What a word read through a fuzzy rule pays in the sentence's score (a
// natural log): enough that an exact reading of about the same likelihood
// wins, small enough that a common word read fuzzily beats rare exact ones.
constexpr double kFuzzyCost = 8.0;
constexpr std::size_t kFuzzyWholeWords = 10;
// Runner-up readings of the whole input, when asked for, come after the
// words that read it all, each only when it scores within this margin (a
// natural log) of the best, which drops the unlikely ones.
constexpr double kRunnerUpMargin = 6.0;

// A taught word joins the sentence lattice only when it has no more
// characters than its letters: a long text taught under a short key (an
// address under "dz") is offered for that key alone, and no reading of a
// long input strings copies of it together.
bool fits_lattice(std::string_view taught, std::size_t letters) {
    const std::size_t chars = utf8::char_count(taught);
    return chars > 0 && chars <= letters;
}

// With the language model, the weights that decode the development phrases
// best, and a wider beam: paths now differ by their last words too. Initials
// and mixed input lean more on the dictionary's weights: with less typed to
// tell words apart, how common a word is says more. Full pinyin earns 1 per
// word: every word costs the model a factor, which otherwise favours the
// dictionary's long compounds over the shorter words the model knows in
// context. (Both measured on each half of the development phrases.)
constexpr std::size_t kModelBeamWidth = 8;

ModelScorerWeights model_weights(bool full_pinyin) {
    ModelScorerWeights w;
    w.model = lm::ScorerWeights{1.0, full_pinyin ? 0.1 : 0.3, 2.0};
    w.word_penalty = full_pinyin ? -1.0 : 1.0;
    w.exact_length_bonus = 2.0;
    return w;
}

using Plan = ComposePlan;

bool is_initial(char c) { return std::strchr("aeiouv", c) == nullptr; }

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

bool is_apostrophe(char c) { return c == '\''; }

// Marks the syllable ends of the other splits of `group` (letters
// [from, from + size)) whose syllables after the first all begin with a
// consonant. Pinyin writes an apostrophe before a syllable that begins with
// a vowel, so letters typed without one read as such a split too: xineirong
// is xi'nei'rong (的内容 after d) as much as xin'ei'rong, which reads first.
void mark_alternatives(const Syllables &syllables, std::string_view group, std::size_t from, Plan &plan) {
    const auto syllable_at = [&](std::size_t p, std::size_t len) {
        return p + len <= group.size() && (p == 0 || is_initial(group[p])) && syllables.is_syllable(group.substr(p, len));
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
        if (from_start[p] && to_end[p] && plan.marks[from + p] == Plan::Inside) {
            plan.marks[from + p] = Plan::Alternative;
        }
    }
}
bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

// Marks the syllable ends of `group` (letters [from, from + size)) as
// boundaries: the complete split or, for the last group, whole syllables
// followed by one incomplete syllable. False when neither exists.
bool mark_syllables(const Syllables &syllables, std::string_view group, std::size_t from, bool last, Plan &plan) {
    const auto mark_split = [&](std::string_view text, std::size_t at) {
        const auto split = syllables.segment_full(text);
        if (!split) {
            return false;
        }
        for (const std::string &s : *split) {
            at += s.size();
            plan.marks[at] = Plan::Boundary;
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
            plan.marks[from + group.size()] = Plan::IncompleteEnd;
            return true;
        }
    }
    return false;
}

// Lower-case letters and apostrophes, at least one letter.
std::optional<Plan> make_plan(const Syllables &syllables, std::string_view input) {
    Plan plan;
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
    plan.marks.assign(n + 1, Plan::Inside);

    // Apostrophes split the letters into groups, each read on its own.
    std::vector<std::size_t> cuts{0};
    for (const std::size_t a : apostrophes) {
        if (a > cuts.back() && a < n) {
            cuts.push_back(a);
        }
    }
    cuts.push_back(n);
    plan.syllables = true;
    plan.marks[0] = Plan::Boundary;
    for (std::size_t g = 0; g + 1 < cuts.size() && plan.syllables; ++g) {
        const std::string_view group = std::string_view(plan.letters).substr(cuts[g], cuts[g + 1] - cuts[g]);
        plan.syllables = mark_syllables(syllables, group, cuts[g], g + 2 == cuts.size(), plan);
    }
    if (plan.syllables) {
        plan.ends_before.assign(n + 1, 0);
        for (std::size_t p = 1; p <= n; ++p) {
            const bool first_split = plan.marks[p] != Plan::Inside && plan.marks[p] != Plan::Alternative;
            plan.ends_before[p] = plan.ends_before[p - 1] + (first_split ? 1 : 0);
        }
    } else {
        plan.marks.assign(n + 1, Plan::Inside);
        for (std::size_t g = 1; g + 1 < cuts.size(); ++g) {
            plan.marks[cuts[g]] = Plan::Apostrophe;
        }
    }
    return plan;
}

} // namespace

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

namespace {

// The first position from which two plans' lattices may differ, less one:
// every span ending at or before it has the same letters, boundaries and
// reading in both.
std::size_t unchanged_prefix(const Plan &before, const Plan &now) {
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

void keep_at_most(std::vector<Candidate> &list, std::int64_t limit) {
    if (list.size() > static_cast<std::size_t>(limit)) {
        list.resize(static_cast<std::size_t>(limit));
    }
}

} // namespace

UserPairs::UserPairs(const std::vector<WordPair> &pairs) {
    for (const WordPair &pair : pairs) {
        pairs_.insert(std::string(pair.first).append(1, '\0').append(pair.second));
        seconds_.insert(pair.second);
    }
}

bool UserPairs::may_follow(std::string_view word) const { return seconds_.find(word) != seconds_.end(); }

double UserPairs::bonus(std::string_view before, std::string_view word) const {
    return pairs_.count(std::string(before).append(1, '\0').append(word)) ? kBonus : 0.0;
}

const char *kind_name(ComposeCandidate::Kind kind) {
    switch (kind) {
    case ComposeCandidate::Kind::Sentence: return "sentence";
    case ComposeCandidate::Kind::Prefix: return "prefix";
    case ComposeCandidate::Kind::Word: break;
    }
    return "word";
}

namespace {

// The lattice words of a plan, looked up once per span text and reading and
// remembered across keystrokes.
class ComposeSource final : public WordSource {
public:
    ComposeSource(const ImeEngine &engine, const Syllables &syllables, const CikuDb &db, const Plan &plan,
                  ComposeMemory &memory)
        : engine_(engine), syllables_(syllables), db_(db), plan_(plan), memory_(memory) {}

    bool open_end(std::size_t end) override {
        if (plan_.syllables) {
            return plan_.marks[end] != Plan::Inside;
        }
        // Initials and syllables mixed: a word starts wherever such a run to
        // `end` can, and never reaches back over an apostrophe.
        first_ = end > kMaxSpan ? end - kMaxSpan : 0;
        for (std::size_t p = end - 1; p > first_; --p) {
            if (plan_.marks[p] == Plan::Apostrophe) {
                first_ = p;
                break;
            }
        }
        viable_ = syllables_.mixed_viable_starts(std::string_view(plan_.letters).substr(first_, end - first_));
        return true;
    }

    const std::vector<Candidate> &words(std::size_t begin, std::size_t end) override {
        last_ = &span_words(begin, end);
        return last_->words;
    }

    double cost(std::size_t, std::size_t, std::size_t index) override {
        return index < last_->exact ? 0.0 : kFuzzyCost;
    }

    // The words that read letters [0, end) only through fuzzy rules.
    std::vector<Candidate> fuzzy_words_to(std::size_t end) {
        if (!open_end(end)) {
            return {};
        }
        const auto &found = span_words(0, end);
        return {found.words.begin() + static_cast<std::ptrdiff_t>(found.exact), found.words.end()};
    }

private:
    using SpanWords = ComposeMemory::SpanWords;

    const SpanWords &span_words(std::size_t begin, std::size_t end) {
        const std::string_view span = std::string_view(plan_.letters).substr(begin, end - begin);
        const auto no_fuzzy = [] { return std::vector<Candidate>{}; };
        if (!plan_.syllables) {
            if (begin < first_ || !viable_[begin - first_]) {
                return none_;
            }
            return remembered("m", span, [&] {
                const auto split = syllables_.segment_full(span);
                return engine_.span_words(span, split ? std::optional(split->size()) : std::nullopt);
            }, no_fuzzy);
        }
        const auto syllable_count = plan_.syllable_count(syllables_, begin, end);
        if (!syllable_count) {
            return none_;
        }
        const std::size_t count = *syllable_count;
        if (plan_.marks[end] == Plan::IncompleteEnd) {
            return remembered("i" + std::to_string(count), span, [&] { return incomplete_words(span, count); },
                              no_fuzzy);
        }
        return remembered("s" + std::to_string(count), span, [&] { return whole_syllable_words(begin, end, count); },
                          [&] { return fuzzy_readings_words(begin, end, count); });
    }

    const std::vector<std::string> &variants_of(const std::string &syllable) {
        if (const auto found = memory_.variants.find(syllable); found != memory_.variants.end()) {
            return found->second;
        }
        return memory_.variants.emplace(syllable, engine_.fuzzy_variants(syllable)).first->second;
    }

    // Adds to `out` the readings of syllables [at, end) that change exactly
    // `changes` of them to a fuzzy variant, each after `reading`, until `out`
    // is full: the search stops with the readings kept, not after every
    // combination the variants allow.
    static void readings_changing(const std::vector<std::vector<std::string>> &choices, std::size_t at,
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

    // Words of one character per syllable that read the span once some of
    // its syllables are replaced by their fuzzy variants.
    std::vector<Candidate> fuzzy_readings_words(std::size_t begin, std::size_t end, std::size_t count) {
        // Only spans of the first split: their syllables are what the marks say.
        if (count > kMaxFuzzySyllables || engine_.fuzzy_rule_names().empty() ||
            plan_.marks[begin] == Plan::Alternative || plan_.marks[end] == Plan::Alternative) {
            return {};
        }
        // Each syllable as typed, then its variants.
        std::vector<std::vector<std::string>> choices;
        bool any_variant = false;
        for (std::size_t from = begin, p = begin + 1; p <= end; ++p) {
            if (plan_.marks[p] == Plan::Inside || plan_.marks[p] == Plan::Alternative) {
                continue;
            }
            std::string typed = plan_.letters.substr(from, p - from);
            const auto &variants = variants_of(typed);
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
            const auto rows = count == 1 ? db_.query_pinyin(r, kSpanLimit) : db_.query_phrase(r, kSpanLimit);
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
    std::vector<Candidate> whole_syllable_words(std::size_t begin, std::size_t end, std::size_t count) const {
        const std::string_view span = std::string_view(plan_.letters).substr(begin, end - begin);
        const bool apostrophe_inside = plan_.offsets[end - 1] - plan_.offsets[begin] != end - 1 - begin;
        if (!apostrophe_inside) {
            return engine_.span_words(span, count);
        }
        if (const auto own = syllables_.segment_full(span); own && own->size() == count) {
            return engine_.span_words(span, count);
        }
        std::vector<Candidate> out;
        if (const auto found = db_.query_phrase(span, kSpanLimit)) {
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
    std::vector<Candidate> incomplete_words(std::string_view span, std::size_t count) const {
        const std::int64_t limit = span.size() < 3 ? kShortSpanLimit : kSpanLimit;
        if (count == 1) {
            auto found = db_.query_pinyin_prefix_top(span, limit);
            return found ? std::move(found.value()) : std::vector<Candidate>{};
        }
        std::vector<Candidate> out;
        if (const auto found = db_.query_phrase_by_key_prefix(span, kIncompleteSpanRows)) {
            for (const Candidate &c : found.value()) {
                if (utf8::char_count(c.text) == count) {
                    out.push_back(c);
                }
            }
        }
        keep_at_most(out, limit);
        return out;
    }

    // The words of one span as `lookup` gives them, with the words the user
    // taught under exactly its letters added, then the best few of what
    // `fuzzy` finds that are not among them.
    template <class Lookup, class FuzzyLookup>
    const SpanWords &remembered(const std::string &reading, std::string_view span, Lookup &&lookup,
                                FuzzyLookup &&fuzzy) {
        std::string key = reading;
        key.append(1, '\0').append(span);
        if (const SpanWords *found = memory_.spans.find(key)) {
            return *found;
        }
        const auto &blacklist = *memory_.blacklist;
        CandidateMap words;
        for (const Candidate &c : lookup()) {
            if (!blacklist.count(c.text)) {
                upsert(words, c.text, c.weight);
            }
        }
        for (const LearnedWord &taught : db_.user_words_for(span)) {
            if (fits_lattice(taught.value, span.size()) && !blacklist.count(taught.value)) {
                upsert(words, taught.value, kTaughtWeight);
            }
        }
        SpanWords entry{sorted_by_weight(words), words.size()};
        for (Candidate &c : fuzzy()) {
            if (entry.words.size() - entry.exact >= kFuzzySpanWords) {
                break;
            }
            if (!words.count(c.text) && !blacklist.count(c.text)) {
                entry.words.push_back(std::move(c));
            }
        }
        return memory_.spans.add(std::move(key), std::move(entry));
    }

    const ImeEngine &engine_;
    const Syllables &syllables_;
    const CikuDb &db_;
    const Plan &plan_;
    ComposeMemory &memory_;
    std::size_t first_ = 0;
    std::vector<char> viable_;
    const SpanWords none_;
    const SpanWords *last_ = &none_; // what words() gave last, for cost()
};

// Collects candidates in order, each text once per length, never an empty
// or a blacklisted one.
class CandidateList {
public:
    explicit CandidateList(const std::unordered_set<std::string> &blacklist) : blacklist_(blacklist) {}

    void add(ComposeCandidate::Kind kind, std::size_t len, const std::string &word) {
        if (!word.empty() && !blacklist_.count(word) &&
            seen_.insert(std::to_string(len).append(1, '\0').append(word)).second) {
            list_.push_back({kind, len, word});
        }
    }
    bool has(std::size_t len, const std::string &word) const {
        return seen_.count(std::to_string(len).append(1, '\0').append(word)) > 0;
    }
    bool empty() const { return list_.empty(); }
    std::vector<ComposeCandidate> take() { return std::move(list_); }

private:
    const std::unordered_set<std::string> &blacklist_;
    std::vector<ComposeCandidate> list_;
    std::unordered_set<std::string> seen_;
};

} // namespace

const ComposeMemory::Reading &ImeEngine::reading_of(std::string_view letters) {
    std::string key(letters);
    if (const ComposeMemory::Reading *found = compose_memory_.readings.find(key)) {
        return *found;
    }
    ComposeMemory::Reading reading{query_words(letters), {}, false};
    reading.dictionary_hit = last_hit.input == letters && last_hit.hit;
    for (LearnedWord &taught : db.user_words_for(letters)) {
        if (!taught.value.empty() && !compose_blacklist().count(taught.value)) {
            reading.taught.push_back(std::move(taught.value));
        }
    }
    return compose_memory_.readings.add(std::move(key), std::move(reading));
}

const std::unordered_set<std::string> &ImeEngine::compose_blacklist() {
    if (!compose_memory_.blacklist) {
        std::unordered_set<std::string> words;
        for (NameListEntry &entry : db.read_name_list(NameList::Blacklist)) {
            if (!entry.value.empty()) {
                words.insert(std::move(entry.value));
            }
        }
        compose_memory_.blacklist = std::move(words);
    }
    return *compose_memory_.blacklist;
}

void ImeEngine::set_language_model(std::optional<lm::Model> model) {
    language_model = std::move(model);
    compose_memory_.model_ids.clear();
    compose_memory_.decoder =
        Decoder(ComposeMemory::kMaxLetters + 1, language_model ? kModelBeamWidth : kBeamWidth);
}

std::size_t ImeEngine::set_sentence_readings(std::size_t count) {
    sentence_readings = std::clamp<std::size_t>(count, 1, kMaxSentenceReadings);
    return sentence_readings;
}

std::vector<ComposeCandidate> ImeEngine::compose(std::string_view input) {
    using Kind = ComposeCandidate::Kind;
    if (input.empty() || input.size() > ComposeMemory::kMaxLetters) {
        return {};
    }
    const CikuDb::Snapshot snapshot(db);
    if (const CikuDb::DataStamp now = db.data_stamp(); !(now == compose_memory_.stamp)) {
        compose_memory_.stamp = now;
        compose_memory_.clear();
    }
    CandidateList list(compose_blacklist());
    // The query's list for the whole input, as the query ranks it.
    const auto as_query = [&](std::string_view text) {
        for (const Candidate &c : query(text)) {
            list.add(Kind::Word, input.size(), c.text);
        }
        return list.take();
    };

    std::optional<Plan> plan = make_plan(syllables, input);
    // Anything but lower-case letters and apostrophes, and single letters,
    // are what the query makes of them.
    if (!plan) {
        return std::all_of(input.begin(), input.end(), is_apostrophe) ? std::vector<ComposeCandidate>{}
                                                                      : as_query(input);
    }
    const std::string &letters = plan->letters;
    const std::size_t n = letters.size();
    if (n == 1) {
        return as_query(letters);
    }
    // Letters that are no pinyin as typed so far, and neither initials alone
    // nor syllables with initials, are an English word.
    if (!plan->syllables && !abbreviates_syllables(syllables, letters) && classify_input(letters) == lang::English) {
        return as_query(letters);
    }

    ComposeSource source(*this, syllables, db, *plan, compose_memory_);
    const WordWeightScorer word_scorer(plan->syllables);
    std::optional<ModelScorer> model_scorer;
    if (language_model) {
        if (compose_memory_.model_ids.size() > ComposeMemory::kMaxModelIds) {
            compose_memory_.model_ids.clear();
        }
        model_scorer.emplace(*language_model, plan->syllables, model_weights(plan->syllables),
                             &compose_memory_.model_ids);
    }
    const Scorer &scorer = model_scorer ? static_cast<const Scorer &>(*model_scorer) : word_scorer;
    const std::size_t unchanged = unchanged_prefix(compose_memory_.plan, *plan);
    if (!compose_memory_.pairs) {
        compose_memory_.pairs.emplace(db.user_pairs());
    }
    // Every reading the last beam holds: a taught word may already stand for
    // the best, and a reading that spells a blacklisted word with other
    // words (中+国 for 中国) is no reading the user wants.
    std::vector<Decoded> decoded =
        compose_memory_.decoder.decode(n, unchanged, source, scorer, kModelBeamWidth, &*compose_memory_.pairs);
    compose_memory_.plan = *plan;
    std::erase_if(decoded, [&](const Decoded &d) {
        return std::any_of(compose_blacklist().begin(), compose_blacklist().end(),
                           [&](const std::string &word) { return d.sentence.find(word) != std::string::npos; });
    });

    const bool apostrophes = n != input.size();
    const ComposeMemory::Reading whole = reading_of(letters);
    // Set last: the classification asked for next needs no lookup of its own.
    const auto note_whole_hit = [&] {
        last_hit = {letters, compose_memory_.stamp.main_version, whole.dictionary_hit};
    };
    // Words reading all the letters only through fuzzy rules; the query
    // knows none of them.
    const std::vector<Candidate> fuzzy_whole =
        plan->syllables && n <= kMaxSpan && plan->marks[n] == Plan::Boundary ? source.fuzzy_words_to(n)
                                                                              : std::vector<Candidate>{};
    if (decoded.empty() && whole.words.empty() && whole.taught.empty() && fuzzy_whole.empty()) {
        return as_query(letters);
    }

    // A word reads letters [0, end) when it has one character per syllable,
    // or, for initials and mixed input, no more than the most pieces the
    // letters split into; words the user taught under those letters always
    // do. The count is found once per end, not once per word.
    std::vector<std::optional<std::size_t>> pieces_to(n + 1);
    const auto pieces = [&](std::size_t end) {
        if (!pieces_to[end]) {
            pieces_to[end] = plan->syllables ? plan->syllable_count(syllables, 0, end).value_or(0)
                                             : syllables.most_pieces(std::string_view(letters).substr(0, end));
        }
        return *pieces_to[end];
    };
    const auto reads = [&](const ComposeMemory::Reading &r, const Candidate &c, std::size_t end) {
        if (std::find(r.taught.begin(), r.taught.end(), c.text) != r.taught.end()) {
            return true;
        }
        const std::size_t chars = utf8::char_count(c.text);
        const std::size_t count = pieces(end);
        return plan->syllables ? chars >= count && (end == n || chars == count) : chars <= count;
    };

    // Apostrophes may split letters otherwise than they split on their own;
    // the query knows nothing of that, the lattice's words do.
    const auto words_for = [&](std::size_t end) -> const std::vector<Candidate> & {
        const ComposeMemory::Reading &r = reading_of(std::string_view(letters).substr(0, end));
        if (plan->syllables && plan->offsets[end - 1] - plan->offsets[0] >= end) {
            source.open_end(end);
            return source.words(0, end);
        }
        return r.words;
    };

    if (apostrophes) {
        for (LearnedWord &taught : db.user_words_for(input)) {
            list.add(Kind::Word, input.size(), taught.value);
        }
    }
    for (const std::string &taught : whole.taught) {
        list.add(Kind::Word, input.size(), taught);
    }
    // A taught word is the reading the user chose before: it counts among
    // the readings offered.
    const std::size_t readings_left = sentence_readings - (list.empty() ? 0 : 1);
    // The best reading not already offered as a taught word. A reading of
    // several words whose text is also one word is that word, listed in the
    // query's order; a single word stands as the sentence only when the
    // query cannot find it: read through a fuzzy rule, or typed half as
    // initials (jinjru).
    const auto lead = std::find_if(decoded.begin(), decoded.end(),
                                   [&](const Decoded &d) { return !list.has(input.size(), d.sentence); });
    const auto in_whole = [&](const std::string &word) {
        return std::any_of(whole.words.begin(), whole.words.end(), [&](const Candidate &c) { return c.text == word; });
    };
    if (lead != decoded.end() &&
        (apostrophes || ((lead->nwords >= 2 || !fuzzy_whole.empty() || !plan->syllables) && !in_whole(lead->sentence)))) {
        list.add(Kind::Sentence, input.size(), lead->sentence);
    }
    std::size_t taken = 0;
    for (const Candidate &c : words_for(n)) {
        if (taken < kWholeWordLimit && reads(whole, c, n)) {
            list.add(Kind::Word, input.size(), c.text);
            ++taken;
        }
    }
    for (std::size_t i = 0; i < fuzzy_whole.size() && i < kFuzzyWholeWords; ++i) {
        list.add(Kind::Word, input.size(), fuzzy_whole[i].text);
    }
    // The other readings, as many as asked for besides the best, each close
    // enough to it.
    if (lead != decoded.end()) {
        std::size_t runners_up = 0;
        for (auto other = lead + 1; other != decoded.end() && runners_up + 1 < readings_left; ++other) {
            if (other->nwords >= 2 && lead->score - other->score <= kRunnerUpMargin) {
                list.add(Kind::Sentence, input.size(), other->sentence);
                ++runners_up;
            }
        }
    }
    for (std::size_t end = std::min(n - 1, kMaxSpan); end > 0; --end) {
        if (plan->syllables && plan->marks[end] == Plan::Inside) {
            continue;
        }
        const ComposeMemory::Reading &part = reading_of(std::string_view(letters).substr(0, end));
        taken = 0;
        for (const Candidate &c : words_for(end)) {
            if (taken < kLeadingWordLimit && reads(part, c, end)) {
                list.add(Kind::Prefix, plan->offsets[end], c.text);
                ++taken;
            }
        }
    }
    note_whole_hit();
    std::vector<ComposeCandidate> out = list.take();
    // Letters a user cannot have meant as pinyin that spell an English word
    // (hello, python: no whole syllables) are offered as typed right after
    // the best reading, not behind a page of characters strung together.
    if (!apostrophes && (!plan->syllables || plan->marks[n] == Plan::IncompleteEnd) && db.is_english_word(letters) &&
        !list.has(input.size(), letters)) {
        out.insert(out.begin() + (out.empty() ? 0 : 1), {Kind::Word, input.size(), letters});
    }
    return out;
}

} // namespace mirvek
