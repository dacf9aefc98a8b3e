#include "compose/composition.h"

#include <algorithm>
#include <optional>

#include "compose/deeper_words.h"
#include "compose/plan_words.h"
#include "history/history_bonus.h"
#include "lang/lang.h"
#include "lattice/model_scorer.h"
#include "predict/predict.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

using Kind = ComposeCandidate::Kind;

// As many as the query offers: a user paging for a rarer word of a leading
// part finds every word it would.
constexpr std::size_t kWholeWordLimit = 50;
constexpr std::size_t kLeadingWordLimit = 50;
constexpr std::size_t kFuzzyWholeWords = 10;
// Runner-up readings of the whole input, when asked for, come after the
// words that read it all, each only when it scores within this margin (a
// natural log) of the best, which drops the unlikely ones.
constexpr double kRunnerUpMargin = 6.0;

// With the language model, the weights that decode the development phrases
// best, and a wider beam: paths now differ by their last words too. Initials
// and mixed input lean more on the dictionary's weights: with less typed to
// tell words apart, how common a word is says more. Full pinyin earns 1 per
// word: every word costs the model a factor, which otherwise favours the
// dictionary's long compounds over the shorter words the model knows in
// context. (Both measured on each half of the development phrases.)
constexpr std::size_t kModelBeamWidth = 8;

constexpr double kModelWeight = 1.0;
constexpr double kLn10 = 2.302585092994046;

ModelScorerWeights model_weights(bool full_pinyin) {
    ModelScorerWeights w;
    w.model = lm::ScorerWeights{kModelWeight, full_pinyin ? 0.1 : 0.3, 2.0};
    w.word_penalty = full_pinyin ? -1.0 : 1.0;
    w.exact_length_bonus = 2.0;
    return w;
}

// Letters as a key to learn under: the separators the user typed around
// them say nothing.
std::string_view trimmed_key(std::string_view key) {
    const std::size_t first = key.find_first_not_of('\'');
    if (first == std::string_view::npos) {
        return {};
    }
    return key.substr(first, key.find_last_not_of('\'') - first + 1);
}

void keep_last(std::vector<std::string> &words, std::size_t count) {
    if (words.size() > count) {
        words.erase(words.begin(), words.end() - static_cast<std::ptrdiff_t>(count));
    }
}

bool spells_any(const std::string &sentence, const std::unordered_set<std::string> &words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string &word) { return sentence.find(word) != std::string::npos; });
}

// Puts the candidate list of one decoded input together, in its order: the
// taught words, the best reading, the words reading all the letters, the
// runner-up readings, then the words of each leading part.
class ListAssembly {
public:
    ListAssembly(Lexicon &lexicon, const ComposePlan &plan, PlanWords &source, SharedAnswers &answers,
                 std::string_view input, std::vector<Decoded> decoded)
        : lexicon_(lexicon), plan_(plan), source_(source), answers_(answers), input_(input), n_(plan.letters.size()),
          decoded_(std::move(decoded)), whole_(lexicon.reading_of(plan.letters)), list_(lexicon.blacklist()),
          pieces_to_(n_ + 1) {
        // Words reading all the letters only through fuzzy rules; the query
        // knows none of them.
        if (plan_.syllables && n_ <= kMaxSpan && plan_.marks[n_] == ComposePlan::Boundary) {
            fuzzy_whole_ = source_.fuzzy_words_to(n_);
        }
    }

    // Whether nothing at all reads the letters.
    bool nothing_found() const {
        return decoded_.empty() && whole_.words.empty() && whole_.taught.empty() && fuzzy_whole_.empty();
    }
    bool dictionary_hit() const { return whole_.dictionary_hit; }

    std::vector<ComposeCandidate> assemble(std::size_t sentence_readings) {
        add_taught();
        // A taught word is the reading the user chose before: it counts
        // among the readings offered.
        const std::size_t readings_left = sentence_readings - (list_.empty() ? 0 : 1);
        const auto lead = add_best_reading();
        add_words_to(n_, whole_, Kind::Word, input_.size(), kWholeWordLimit);
        for (std::size_t i = 0; i < fuzzy_whole_.size() && i < kFuzzyWholeWords; ++i) {
            list_.add(Kind::Word, input_.size(), fuzzy_whole_[i].text);
        }
        add_runners_up(lead, readings_left);
        add_leading_parts();
        add_deeper_parts();
        std::vector<ComposeCandidate> out = list_.take();
        offer_english_as_typed(out);
        return out;
    }

private:
    bool apostrophes() const { return n_ != input_.size(); }

    void add_taught() {
        if (apostrophes()) {
            for (LearnedWord &taught : lexicon_.taught_as_typed(input_)) {
                list_.add(Kind::Word, input_.size(), taught.value);
            }
        }
        for (const std::string &taught : whole_.taught) {
            list_.add(Kind::Word, input_.size(), taught);
        }
    }

    // The best reading not already offered as a taught word. A reading of
    // several words whose text is also one word is that word, listed in the
    // query's order; a single word stands as the sentence only when the
    // query cannot find it: read through a fuzzy rule, or typed half as
    // initials (jinjru).
    std::vector<Decoded>::const_iterator add_best_reading() {
        const auto lead = std::find_if(decoded_.cbegin(), decoded_.cend(),
                                       [&](const Decoded &d) { return !list_.has(input_.size(), d.sentence); });
        if (lead == decoded_.cend()) {
            return lead;
        }
        const bool whole_word = std::any_of(whole_.words.begin(), whole_.words.end(),
                                            [&](const Candidate &c) { return c.text == lead->sentence; });
        if (apostrophes() ||
            ((lead->nwords >= 2 || !fuzzy_whole_.empty() || !plan_.syllables) && !whole_word)) {
            list_.add(Kind::Sentence, input_.size(), lead->sentence);
        }
        return lead;
    }

    // The other readings, as many as asked for besides the best, each close
    // enough to it.
    void add_runners_up(std::vector<Decoded>::const_iterator lead, std::size_t readings_left) {
        if (lead == decoded_.cend()) {
            return;
        }
        std::size_t runners_up = 0;
        for (auto other = lead + 1; other != decoded_.cend() && runners_up + 1 < readings_left; ++other) {
            if (other->nwords >= 2 && lead->score - other->score <= kRunnerUpMargin) {
                list_.add(Kind::Sentence, input_.size(), other->sentence);
                ++runners_up;
            }
        }
    }

    void add_leading_parts() {
        for (std::size_t end = std::min(n_ - 1, kMaxSpan); end > 0; --end) {
            if (plan_.syllables && plan_.marks[end] == ComposePlan::Inside) {
                continue;
            }
            const LettersReading &part = lexicon_.reading_of(std::string_view(plan_.letters).substr(0, end));
            add_words_to(end, part, Kind::Prefix, plan_.offsets[end], kLeadingWordLimit);
        }
    }

    // Last, past everything ranked, the dictionary's deeper words for the
    // short leading parts read as initials, down to the characters of the
    // first letter: whatever the letters were meant as, any phrase can be
    // built piece by piece. Letters split by the user's apostrophes, or read
    // as syllables past the first (initials rarely are: za-z for z-a-z),
    // were not typed as initials.
    void add_deeper_parts() {
        // The syllable being typed counts as one.
        if (apostrophes() || (plan_.syllables && (plan_.marks[n_] != ComposePlan::IncompleteEnd ||
                                                  plan_.ends_before[n_] > 2))) {
            return;
        }
        for (std::size_t end = std::min(n_, kLongestDeeperPart); end > 0; --end) {
            const Kind kind = end == n_ ? Kind::Word : Kind::Prefix;
            for (const Candidate &c : deeper_words(lexicon_, answers_, std::string_view(plan_.letters).substr(0, end))) {
                list_.add(kind, end, c.text);
            }
        }
    }

    // The words of letters [0, end) that read them, at most `limit`.
    // Apostrophes may split letters otherwise than they split on their own;
    // the query knows nothing of that, the lattice's words do.
    void add_words_to(std::size_t end, const LettersReading &reading, Kind kind, std::size_t len, std::size_t limit) {
        const std::vector<Candidate> *words = &reading.words;
        if (plan_.syllables && plan_.apostrophe_inside(0, end)) {
            source_.open_end(end);
            words = &source_.words(0, end);
        }
        std::size_t taken = 0;
        for (const Candidate &c : *words) {
            if (taken < limit && reads(reading, c, end)) {
                list_.add(kind, len, c.text);
                ++taken;
            }
        }
    }

    // A word reads letters [0, end) when it has one character per syllable,
    // or, for initials and mixed input, no more than the most pieces the
    // letters split into; words the user taught under those letters always do.
    bool reads(const LettersReading &reading, const Candidate &c, std::size_t end) {
        if (std::find(reading.taught.begin(), reading.taught.end(), c.text) != reading.taught.end()) {
            return true;
        }
        const std::size_t chars = utf8::char_count(c.text);
        const std::size_t count = pieces(end);
        return plan_.syllables ? chars >= count && (end == n_ || chars == count) : chars <= count;
    }

    // Found once per end, not once per word.
    std::size_t pieces(std::size_t end) {
        if (!pieces_to_[end]) {
            const Syllables &syllables = lexicon_.syllable_inventory();
            pieces_to_[end] = plan_.syllables ? plan_.syllable_count(syllables, 0, end).value_or(0)
                                              : syllables.most_pieces(std::string_view(plan_.letters).substr(0, end));
        }
        return *pieces_to_[end];
    }

    // Letters a user cannot have meant as pinyin that spell an English word
    // (hello, python: no whole syllables) are offered as typed right after
    // the best reading, not behind a page of characters strung together.
    void offer_english_as_typed(std::vector<ComposeCandidate> &out) const {
        const std::string &letters = plan_.letters;
        if (!apostrophes() && (!plan_.syllables || plan_.marks[n_] == ComposePlan::IncompleteEnd) &&
            lexicon_.store().is_english_word(letters) && !list_.has(input_.size(), letters)) {
            out.insert(out.begin() + (out.empty() ? 0 : 1), {Kind::Word, input_.size(), letters});
        }
    }

    Lexicon &lexicon_;
    const ComposePlan &plan_;
    PlanWords &source_;
    SharedAnswers &answers_;
    std::string_view input_;
    std::size_t n_;
    std::vector<Decoded> decoded_;
    const LettersReading whole_;
    std::vector<Candidate> fuzzy_whole_;
    CandidateList list_;
    std::vector<std::optional<std::size_t>> pieces_to_;
};

} // namespace

const char *kind_name(ComposeCandidate::Kind kind) {
    switch (kind) {
    case Kind::Sentence: return "sentence";
    case Kind::Prefix: return "prefix";
    case Kind::Word: break;
    }
    return "word";
}

Composition::Composition(Lexicon &lexicon, const ComposeSettings &settings)
    : lexicon_(lexicon), settings_(settings),
      decoder_(kMaxLetters + 1, lexicon.model() ? kModelBeamWidth : kBeamWidth) {}

// The query's list for `text`, standing for the whole input, then `more`.
std::vector<ComposeCandidate> Composition::as_query(std::string_view text, std::size_t len,
                                                    const Candidates &more) const {
    CandidateList list(lexicon_.blacklist());
    for (const Candidate &c : lexicon_.query(text)) {
        list.add(Kind::Word, len, c.text);
    }
    for (const Candidate &c : more) {
        list.add(Kind::Word, len, c.text);
    }
    return list.take();
}

std::vector<ComposeCandidate> Composition::compose(std::string_view input) {
    if (input.empty() || input.size() > kMaxLetters) {
        return {};
    }
    const CikuDb::Snapshot snapshot(lexicon_.store());
    SharedAnswers &answers = lexicon_.shared_answers();
    if (lexicon_.answers_generation() != generation_) {
        generation_ = lexicon_.answers_generation();
        drop_lattice();
    }

    const std::optional<ComposePlan> plan = ComposePlan::make(lexicon_.syllable_inventory(), input);
    // Anything but lower-case letters and apostrophes, and single letters,
    // are what the query makes of them.
    if (!plan) {
        return input.find_first_not_of('\'') == std::string_view::npos ? std::vector<ComposeCandidate>{}
                                                                        : as_query(input, input.size());
    }
    const std::string &letters = plan->letters;
    // One letter left, as after picks for all the others: the rarer
    // characters of the initial too.
    if (letters.size() == 1) {
        return as_query(letters, input.size(), deeper_words(lexicon_, answers, letters));
    }
    // Letters that are no pinyin as typed so far, and neither initials alone
    // nor syllables with initials, are an English word.
    if (!plan->syllables && !abbreviates_syllables(lexicon_.syllable_inventory(), letters) &&
        lexicon_.classify_input(letters) == lang::English) {
        return as_query(letters, input.size());
    }

    PlanWords source(lexicon_, answers, *plan);
    ListAssembly assembly(lexicon_, *plan, source, answers, input, decode(*plan, source, answers));
    if (assembly.nothing_found()) {
        return as_query(letters, input.size());
    }
    std::vector<ComposeCandidate> out = assembly.assemble(settings_.sentence_readings);
    // Noted last: the classification asked for next needs no lookup of its own.
    lexicon_.note_dictionary_hit(letters, assembly.dictionary_hit());
    return out;
}

// Every reading the last beam holds: a taught word may already stand for
// the best, and a reading that spells a blacklisted word with other words
// (中+国 for 中国) is no reading the user wants.
std::vector<Decoded> Composition::decode(const ComposePlan &plan, PlanWords &source, SharedAnswers &answers) {
    const WordWeightScorer word_scorer(plan.syllables);
    std::optional<ModelScorer> model_scorer;
    if (const lm::Model *model = lexicon_.model()) {
        model_scorer.emplace(*model, plan.syllables, model_weights(plan.syllables), &answers.model_ids);
        model_scorer->follow(follows_);
    }
    const WordScorer &scorer = model_scorer ? static_cast<const WordScorer &>(*model_scorer) : word_scorer;
    // With a model, the user's sentences lift the pairs they hold towards
    // how often the user says them; without one, a flat bonus per known pair.
    std::optional<HistoryBonus> history;
    if (model_scorer) {
        history.emplace(
            lexicon_.history(),
            [&](const History &context, const Candidate &word) {
                return ModelReading{model_scorer->log10_probability(context, word), model_scorer->log10_alone(word)};
            },
            kLn10 * kModelWeight);
        history->set_context(follows_.empty() ? std::string() : follows_.back());
    } else if (!answers.pairs) {
        answers.pairs.emplace(lexicon_.store().user_pairs());
    }
    const PairBonus *pairs = history ? static_cast<const PairBonus *>(&*history) : &*answers.pairs;
    std::vector<Decoded> decoded = decoder_.decode(plan.letters.size(), unchanged_prefix(plan_, plan), source,
                                                   scorer, kModelBeamWidth, pairs);
    plan_ = plan;
    const auto &blacklist = lexicon_.blacklist();
    std::erase_if(decoded, [&](const Decoded &d) { return spells_any(d.sentence, blacklist); });
    return decoded;
}

// The words of `text` picked or committed under `key`, as the model reads
// them: the dictionary's split, or the whole text when it has none.
std::vector<std::string> Composition::words_of(std::string_view key, const std::string &text) const {
    std::vector<std::string> words = lexicon_.committed_words(trimmed_key(key), text);
    if (words.empty()) {
        words.push_back(text);
    }
    return words;
}

// The lattice's first beam starts from what readings follow: nothing decoded
// before holds once that changes.
void Composition::drop_lattice() {
    decoder_.reset();
    plan_ = {};
}

void Composition::follow_anew() {
    follows_ = context_;
    for (const Pick &pick : picks_) {
        follows_.insert(follows_.end(), pick.words.begin(), pick.words.end());
    }
    keep_last(follows_, kContextWords);
    drop_lattice();
}

void Composition::pick(std::string_view key, std::string_view word) {
    picks_.push_back({std::string(key), std::string(word), words_of(key, std::string(word))});
    follow_anew();
}

void Composition::unpick() {
    if (!picks_.empty()) {
        picks_.pop_back();
        follow_anew();
    }
}

void Composition::commit(std::string_view key, std::optional<std::string_view> word, bool learn) {
    std::string all_keys, text;
    std::vector<std::string> words;
    for (const Pick &pick : picks_) {
        all_keys += pick.key;
        text += pick.word;
        words.insert(words.end(), pick.words.begin(), pick.words.end());
    }
    all_keys += key;
    text += word ? *word : key;
    if (word) {
        const std::vector<std::string> last = words_of(key, std::string(*word));
        words.insert(words.end(), last.begin(), last.end());
    }
    // Each part under its own letters and the whole text under all of them;
    // letters committed as typed are not worth learning.
    if (learn) {
        for (const Pick &pick : picks_) {
            teach(pick.key, pick.word);
        }
        if (word && !picks_.empty()) {
            teach(key, *word);
        }
        if (const std::string_view trimmed = trimmed_key(all_keys); word && !trimmed.empty()) {
            // Letters typed as initials say little about how the text
            // splits: the pieces picked for them are no words to pair.
            lexicon_.learn(trimmed, text,
                           lexicon_.syllable_inventory().segment_full(trimmed) ? words
                                                                               : std::vector<std::string>{text});
        }
    }
    picks_.clear();
    // Letters typed as they are end the Chinese text a reading would follow.
    context_.clear();
    if (word) {
        context_ = std::move(words);
        keep_last(context_, kContextWords);
        predict::extend_tail(written_, text);
    } else {
        written_.clear();
    }
    follow_anew();
}

// A single character picked on its way to a phrase says which word the
// user meant here, not that it should lead its syllable everywhere: the
// sentence history keeps it in its context instead.
void Composition::teach(std::string_view key, std::string_view word) {
    if (const std::string_view trimmed = trimmed_key(key); !trimmed.empty() && utf8::char_count(word) > 1) {
        lexicon_.teach_word(trimmed, word);
    }
}

void Composition::reset() {
    picks_.clear();
    context_.clear();
    written_.clear();
    follow_anew();
}

std::vector<std::string> Composition::predict(std::size_t count) {
    // Read as the model splits it: the dictionary's split of a commit keeps
    // to words of a few characters, and the commit before counts too. The
    // sentence history, though, holds the words as the commits were split.
    return predict::after_text(lexicon_, written_, count, context_.empty() ? std::string_view() : context_.back());
}

// The rest of a longer word continues the last committed word: the model
// then reads the longer word.
void Composition::follow(std::string_view text, bool learn) {
    picks_.clear();
    // The pair the user completed is what to predict better next time;
    // the text is taught under no letters, since none were typed for it.
    if (learn) {
        std::vector<std::string> words;
        if (!context_.empty()) {
            words.push_back(context_.back());
        }
        words.emplace_back(text);
        lexicon_.learn_words(words);
    }
    predict::extend_tail(written_, text);
    const lm::Model *model = lexicon_.model();
    if (!context_.empty() && model != nullptr && model->find(context_.back() + std::string(text))) {
        context_.back() += text;
    } else {
        context_.emplace_back(text);
        keep_last(context_, kContextWords);
    }
    follow_anew();
}

} // namespace mirvek
