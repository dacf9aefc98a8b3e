#pragma once
// Everything the compositions of one engine handle share: the dictionary and
// the user's words, the language model, the fuzzy rules, and the answers
// found in them, kept for as long as what they depend on stays the same.
// Used by one thread at a time, as its handle is.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/ciku_db.h"
#include "history/user_history.h"
#include "lattice/lattice.h"
#include "lexicon/candidates.h"
#include "lexicon/shared_answers.h"
#include "lm/model.h"
#include "predict/successors.h"
#include "syllable/syllables.h"
#include "util/result.h"

namespace mirvek {

// Where the words ending at one position of letters typed as initials and
// syllables mixed may begin: wherever a run of whole syllables and initials
// reaching that position can start, at most kMaxSpan letters back and never
// before `not_before` (an apostrophe the user typed).
class MixedStarts {
public:
    MixedStarts() = default;
    MixedStarts(const Syllables &syllables, std::string_view letters, std::size_t end, std::size_t not_before = 0);
    bool admits(std::size_t begin) const { return begin >= first_ && viable_[begin - first_] != 0; }

private:
    std::size_t first_ = 0;
    std::vector<char> viable_;
};

class Lexicon {
public:
    // What a word the user taught weighs against the dictionary's words.
    static constexpr std::int64_t kTaughtWordWeight = 100000;
    // How many words a span of the sentence lattice takes: more for spans of
    // one or two letters, whose words are many and short.
    static constexpr std::int64_t kShortSpanWords = 12;
    static constexpr std::int64_t kSpanWords = 6;

    // Opens the store for the main dictionary at `main_path`, the model and
    // the fuzzy rules beside it.
    static Result<std::unique_ptr<Lexicon>> create(const std::string &main_path);

    // Replaces the fuzzy rules with the known rule names of a list separated
    // by commas or white space, each once in the rule table's order; returns
    // how many were taken. fuzzy.txt is read the same way.
    std::size_t set_fuzzy_rules(std::string_view names);

    // Pinyin candidates for typed letters, ranked for display.
    std::vector<Candidate> query(std::string_view input) const;
    // The same list without its last resort: empty, not the first syllable's
    // characters, when nothing reads the whole input.
    std::vector<Candidate> query_words(std::string_view input) const;
    std::int32_t classify_input(std::string_view text) const;
    // The classification with the dictionary's answer given by the caller.
    std::int32_t classify_input_as(std::string_view text, bool has_dictionary_hit) const;

    // Words typed as abbreviations, mixed readings or reading prefixes;
    // `abbreviations` is the input's abbreviation lookup, best 20 at least.
    std::vector<Candidate> query_phrase_mixed(std::string_view input, const Candidates &abbreviations) const;
    // Words that can cover input[start, end), for sentence decoding.
    std::vector<Candidate> span_hits(std::string_view input, std::size_t start, std::size_t end) const;
    // Words that can cover `span`, read as `syllable_count` whole syllables
    // or, without a count, as initials and syllables mixed.
    std::vector<Candidate> span_words(std::string_view span, std::optional<std::size_t> syllable_count) const;
    // Words of `syllable_count` characters whose reading is `span` with its
    // last syllable longer (lirun for liru): what the letters become as
    // typing goes on, not what they read now.
    std::vector<Candidate> extending_words(std::string_view span, std::size_t syllable_count) const;
    std::vector<Decoded> decode(std::string_view input, int n) const;

    std::vector<Candidate> query_t9(std::string_view digits) const;
    std::vector<Candidate> query_wubi(std::string_view code) const;
    std::optional<std::string> pinyin_for(std::string_view word) const { return db.pinyin_for_word(word); }

    // Teaching while typing: best effort, a failing user database is ignored.
    // A commit: `text` is kept under all its letters `key`, and its words
    // (the dictionary's split of it when none are given) join the user's
    // sentence history, which every later reading consults, and its pairs,
    // which readings favour when there is no model.
    void learn(std::string_view key, std::string_view text, std::vector<std::string> words = {});
    // The words of a text committed without letters (a picked prediction):
    // they join the sentence history and its pairs as a commit's do, and
    // nothing is taught under letters. Nothing at all with a blacklisted word.
    void learn_words(const std::vector<std::string> &words);
    // One word under its letters, without a sentence of its own: a part of
    // a commit.
    void teach_word(std::string_view key, std::string_view word) const;
    // The key words typed as `letters` are learned under: the letters
    // without apostrophes, but for those that part the syllables elsewhere
    // than the letters alone would (xi'an), whichever way they were typed
    // (shuangpin composes ni'hao).
    std::string learning_key(std::string_view letters) const;
    // The words taught under letters typed with apostrophes: under their
    // learning key, and under the letters as they are, where they were kept
    // before keys were made one way.
    std::vector<LearnedWord> taught_as_typed(std::string_view letters) const;
    // The words of a text committed under `key`, as the dictionary splits it
    // along its syllables (fewest words); empty unless every character has a
    // syllable.
    std::vector<std::string> committed_words(std::string_view key, std::string_view text) const;
    Status user_add(std::string_view key, std::string_view word) const;
    // Removing a word also forgets the sentences that hold it.
    Result<std::int64_t> user_remove(std::string_view key, std::string_view word);
    Status user_clear();
    std::vector<UserWord> user_words() const { return db.list_user_words(); }
    // Drops blacklisted texts and lifts whitelisted ones.
    CandidateMap apply_blacklist_whitelist(CandidateMap map) const;

    // The word blacklist and whitelist.
    std::vector<NameListEntry> list_entries(NameList list) const { return db.read_name_list(list); }
    // A blacklisted word leaves the sentence history too.
    Result<std::int64_t> list_add(NameList list, std::string_view word, std::string_view reason);
    Result<std::int64_t> list_remove(NameList list, std::string_view word) const {
        return db.write_name_list(list, word, std::nullopt);
    }

    // Main dictionary editing and browsing.
    std::vector<SearchRow> dict_search(std::string_view query, std::int64_t limit, std::int64_t offset) const {
        return db.search_main_dict_page(query, limit, offset);
    }
    std::int64_t dict_count(std::string_view query) const { return db.search_main_dict_count(query); }
    Status dict_upsert(std::string_view key, std::string_view value, std::int64_t weight) const {
        return db.main_upsert_word(key, value, weight);
    }
    Result<std::uint64_t> dict_delete(std::string_view key, std::string_view value) const {
        return db.main_delete_word(key, value);
    }
    std::int64_t dict_max_weight(std::string_view key) const { return db.dict_max_weight(key); }

    const std::vector<std::string> &fuzzy_rule_names() const { return fuzzy_rules; }
    // The other syllables the enabled fuzzy rules let `syllable` stand for,
    // each one rule away from it, in rule order.
    std::vector<std::string> fuzzy_variants(std::string_view syllable) const;
    // Read-only view of the store, for tools that watch its statements.
    const CikuDb &store() const { return db; }
    const Syllables &syllable_inventory() const { return syllables; }
    // The sentence model beside the dictionary; null when there is none.
    const lm::Model *model() const { return language_model ? &*language_model : nullptr; }
    // Replaces the model; the answers found with the old one are dropped.
    void set_language_model(std::optional<lm::Model> model);
    // The model's prediction lists beside the dictionary, read on first use;
    // null when there are none.
    const predict::Successors *successors() { return successors_.get(model()); }

    // The answers compositions share, first checked against the databases:
    // call once per keystroke, inside the snapshot the keystroke reads.
    SharedAnswers &shared_answers();
    // Changes whenever shared answers are dropped: a lattice decoded under
    // another generation may hold words that are no longer there.
    std::uint64_t answers_generation() const { return generation_; }
    // The query's words and the taught words for `letters`, remembered.
    const LettersReading &reading_of(std::string_view letters);
    // The user's committed sentences, read from the user database when
    // first needed.
    const SentenceHistory &history() { return user_history().sentences(); }
    // The blacklisted words, read once per change of the databases.
    const std::unordered_set<std::string> &blacklist();
    // fuzzy_variants, remembered.
    const std::vector<std::string> &variants_of(const std::string &syllable);
    // Whether the dictionary holds `letters` as the last query found it,
    // for the classification that follows a keystroke.
    void note_dictionary_hit(std::string_view letters, bool hit);

private:
    explicit Lexicon(CikuDb store) : db(std::move(store)) {}
    void load_fuzzy_rules(const std::string &main_path);
    UserHistory &user_history();
    // The sentence part of learn(), with what the lists say of its words.
    void learn_sentence(const std::vector<std::string> &words, const ListedWords &listed);

    Syllables syllables;
    std::vector<std::string> fuzzy_rules;
    CikuDb db;
    std::optional<lm::Model> language_model;  // absent: sentences are scored by word weights alone
    predict::SuccessorsBeside successors_;
    // Whether the dictionary knows the last typed letters, as the query
    // found it, so the classification asked for right after needs no lookup
    // of its own. Valid while the main dictionary's data version is unchanged.
    struct DictionaryHit {
        std::string input;
        std::int64_t data_version = -1;
        bool hit = false;
    };
    mutable DictionaryHit last_hit;

    std::optional<UserHistory> history_;
    SharedAnswers answers_;
    CikuDb::DataStamp answers_stamp_;
    std::uint64_t generation_ = 0;
};

} // namespace mirvek
