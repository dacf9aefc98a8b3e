#pragma once
// Scores the words of a sentence path for the decoder: the language model's
// probability of each word after the words before it, combined with the
// dictionary's weight of the word. Words the model lacks (user words, the
// dictionary's extra compounds) take the dictionary's probability estimate,
// after the back-off weight of their context, and start a fresh context.
//
// A decoder keeps one State per path and may merge paths whose states are
// equal; scores are natural logarithms, higher is better.
#include <cstdint>
#include <optional>
#include <string_view>

#include "lm/model.h"

namespace mirvek::lm {

struct ScorerWeights {
    double model = 1.0;       // times ln p_model(word | context)
    double dictionary = 0.1;  // times ln p_dictionary(word) = ln weight - 18
    double unknown = 2.0;     // subtracted for a word the model lacks
};

class Scorer {
public:
    explicit Scorer(const Model &model, ScorerWeights weights = {}) : model_(model), weights_(weights) {}

    State begin() const { return model_.sentence_begin(); }
    // `weight` is the dictionary's weight of `text` (p(word) * e^18).
    double score(const State &state, std::string_view text, std::int64_t weight, State &next) const {
        return score(state, model_.find(text), weight, next);
    }
    // The same for a word already looked up: its id, or nothing when the
    // model lacks it.
    double score(const State &state, std::optional<WordId> word, std::int64_t weight, State &next) const;
    // The part of score() that the model's weight multiplies: ln p(word |
    // state), a word the model lacks estimated as score() estimates it.
    double in_context(const State &state, std::optional<WordId> word, std::int64_t weight, State &next) const;
    const Model &model() const { return model_; }

private:
    const Model &model_;
    ScorerWeights weights_;
};

} // namespace mirvek::lm
