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
#include "lm/model.h"

namespace mirvek {

// The history's share of the mixture.
inline constexpr double kHistoryWeight = 0.2;

// max(model, log10((1 - weight) * 10^model + weight * history)), with the
// model's log10 probability and the history's probability.
double mix_history(double model_log10, double history, double weight = kHistoryWeight);

// The model's log10 probability of `word` right after `prev` (empty: at the
// start of a sentence).
using ModelProbability = std::function<double(std::string_view prev, std::string_view word)>;
// That probability from an n-gram model, with `prev` as the whole context;
// a word the model lacks scores as its unknown word.
ModelProbability bigram_probability(const lm::Model &model);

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
    double bonus(std::string_view before, std::string_view word) const override;

private:
    const SentenceHistory &history_;
    ModelProbability model_;
    double scale_;
    std::string context_;
};

} // namespace mirvek
