#pragma once
// The words of the spans of one composing plan, as the sentence lattice and
// the candidate list read them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compose/plan.h"
#include "lattice/decoder.h"
#include "lexicon/lexicon.h"

namespace mirvek {

// What a word read through a fuzzy rule pays in the sentence's score (a
// natural log): enough that an exact reading of about the same likelihood
// wins, small enough that a common word read fuzzily beats rare exact ones.
inline constexpr double kFuzzyCost = 8.0;
// How much of the log of a rare reading's share of its character's weight a
// word pays (PlanWords::reading_costs): half of it is what the development
// phrases gain most from, from a quarter to three quarters alike.
inline constexpr double kReadingCostWeight = 0.5;

// Looks each span up once per text and reading, in the lexicon's shared
// answers, so that the next keystroke and the other windows find it there.
class PlanWords final : public WordSource {
public:
    PlanWords(Lexicon &lexicon, SharedAnswers &answers, const ComposePlan &plan)
        : lexicon_(lexicon), answers_(answers), plan_(plan) {}

    bool open_end(std::size_t end) override;
    const std::vector<Candidate> &words(std::size_t begin, std::size_t end) override;
    double cost(std::size_t, std::size_t, std::size_t index) override {
        const double reading = index < last_->reading_costs.size() ? last_->reading_costs[index] : 0.0;
        return reading + (index < last_->exact ? 0.0 : kFuzzyCost);
    }

    // The words that read letters [0, end) only through fuzzy rules.
    std::vector<Candidate> fuzzy_words_to(std::size_t end);

private:
    const SpanWords &span_words(std::size_t begin, std::size_t end);
    std::vector<Candidate> fuzzy_readings_words(std::size_t begin, std::size_t end, std::size_t count);
    std::vector<Candidate> whole_syllable_words(std::size_t begin, std::size_t end, std::size_t count) const;
    std::vector<Candidate> incomplete_words(std::string_view span, std::size_t count) const;
    std::vector<double> reading_costs(const std::vector<Candidate> &words) const;
    template <class Lookup, class FuzzyLookup>
    const SpanWords &remembered(const std::string &reading, std::string_view span, Lookup &&lookup,
                                FuzzyLookup &&fuzzy, bool one_syllable = false);
    template <class Lookup, class FuzzyLookup>
    const SpanWords &dictionary_words(const std::string &key, Lookup &&lookup, FuzzyLookup &&fuzzy,
                                      bool one_syllable);

    Lexicon &lexicon_;
    SharedAnswers &answers_;
    const ComposePlan &plan_;
    MixedStarts starts_;
    const SpanWords none_;
    const SpanWords *last_ = &none_; // what words() gave last, for cost()
};

} // namespace mirvek
