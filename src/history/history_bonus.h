#pragma once
// The user's sentence history mixed into the language model, as the
// sentence decoder's pair bonus: a word's probability after the word before
// it is the model's, raised towards the history's where the user has said
// it more often than the model expects, and never lowered, so a reading the
// model got right stays right.
#include <functional>
#include <string>
#include <string_view>

#include "history/sentence_history.h"
#include "lattice/decoder.h"

namespace mirvek {

// The history's share of the mixture: 0.3 lifts the user's words most on the
// development phrases (0.2: 0.3 points less exact) while still under 1.5 % of
// phrases that were right turn wrong.
inline constexpr double kHistoryWeight = 0.3;

// max(model, log10((1 - weight) * 10^model + weight * history)), with the
// model's log10 probability and the history's probability.
double mix_history(double model_log10, double history, double weight = kHistoryWeight);

// The log10 probability the decoder's scorer gives `word` after the reading
// summed up by `context` (ModelScorer::log10_probability): the mixture
// raises what the reading is scored by, the model's whole context and its
// estimate of words it lacks included.
// `alone` is the word's probability without a context (its unigram).
struct ModelReading {
    double in_context;
    double alone;
};
using ModelProbability = std::function<ModelReading(const History &context, const Candidate &word)>;

class HistoryBonus final : public PairBonus {
public:
    // `scale` turns a difference of log10 probabilities into the decoder's
    // score units (ln 10 times the model's weight for the model scorer).
    HistoryBonus(const SentenceHistory &history, ModelProbability model, double scale)
        : history_(history), model_(std::move(model)), scale_(scale) {}

    // The last word committed in this window: what the first word of the
    // next reading follows. Empty for the start of a sentence.
    void set_context(std::string last_committed) { context_ = std::move(last_committed); }

    bool may_follow(std::string_view word) const override { return history_.knows(word); }
    // What the mixture adds to the model's score of `word` after `before`
    // (empty: the reading's first word, which follows the context).
    double bonus(std::string_view before, const Candidate &word, const History &context) const override;

private:
    const SentenceHistory &history_;
    ModelProbability model_;
    double scale_;
    std::string context_;
};

} // namespace mirvek
