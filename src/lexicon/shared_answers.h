#pragma once
// What the compositions of one lexicon reuse from each other's lookups, each
// part kept exactly as long as what its answers were found under.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/ciku_db.h"
#include "lattice/decoder.h"
#include "lattice/model_scorer.h"
#include "lexicon/recent_answers.h"

namespace mirvek {

// The word pairs of the user's committed sentences, as the sentence reading's
// bonus: a reading that places the user's own neighbours side by side.
class UserPairs final : public PairBonus {
public:
    static constexpr double kBonus = 4.0;

    explicit UserPairs(const std::vector<WordPair> &pairs);
    bool may_follow(std::string_view word) const override;
    double bonus(std::string_view before, const Candidate &word, const History &context) const override;

private:
    // Looked up by views on every path the decoder extends, without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string> pairs_;   // first, NUL, second
    std::unordered_set<std::string, TextHash, std::equal_to<>> seconds_;
};

// The words of one span of letters as the lattice reads them: those reading
// its letters as typed, best first, then those reading them only through
// fuzzy rules, best first.
struct SpanWords {
    std::vector<Candidate> words;
    std::size_t exact = 0; // how many of `words` read the letters as typed
    std::vector<double> reading_costs; // what each of the first words pays for a rare reading
};

// What a composition needs to know of letters read as a whole.
struct LettersReading {
    std::vector<Candidate> words;      // the query's list for these letters, without its last resort
    std::vector<std::string> taught;   // words the user taught under exactly these letters
    bool dictionary_hit = false;       // the dictionary holds a word under them or their abbreviation
};

struct SharedAnswers {
    // Found in the main dictionary alone, under the fuzzy rules: dropped when
    // its data changes or the rules do, and kept when the user's do, so a
    // commit costs the next keystrokes no dictionary lookup. A span's words
    // are as the dictionary gives them: no taught word added, none
    // blacklisted taken out.
    RecentAnswers<SpanWords> dictionary_spans;
    // The sum of each character's weights over its readings.
    std::unordered_map<std::string, std::int64_t> character_weights;
    // The words of short runs of initials, deeper than any list ranks them.
    RecentAnswers<Candidates> deeper_words;

    // Found in the databases, under the fuzzy rules: dropped when either
    // database's data changes or the rules do.
    RecentAnswers<SpanWords> spans;
    RecentAnswers<LettersReading> readings;
    std::optional<UserPairs> pairs;
    // The words the user never wants offered.
    std::optional<std::unordered_set<std::string>> blacklist;

    // The fuzzy variants of each syllable met: dropped with the rules alone.
    std::unordered_map<std::string, std::vector<std::string>> variants;

    // The model's ids of the words met: dropped with the model alone, and
    // whenever they grow past kMaxModelIds.
    static constexpr std::size_t kMaxModelIds = 8192;
    ModelScorer::WordIds model_ids;

    void drop_data_answers() {
        spans.clear();
        readings.clear();
        pairs.reset();
        blacklist.reset();
    }
    void drop_dictionary_answers() {
        dictionary_spans.clear();
        character_weights.clear();
        deeper_words.clear();
        drop_data_answers();
    }
};

} // namespace mirvek
