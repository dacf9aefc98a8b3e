#pragma once
// The decoder's Scorer over the word n-gram model: each path's History holds
// the model's context, so paths the model would continue differently stay
// apart in the beam.
#include <optional>
#include <string>
#include <unordered_map>

#include "lattice/decoder.h"
#include "lm/scorer.h"

namespace mirvek {

struct ModelScorerWeights {
    lm::ScorerWeights model;
    double word_penalty = 0.0;        // subtracted per word: fewer, longer words
    double exact_length_bonus = 0.0;  // initials and mixed input: one character per letter
};

// Meant for one decode call: it remembers the words it has looked up.
class ModelScorer final : public Scorer {
public:
    ModelScorer(const lm::Model &model, bool full_pinyin, const ModelScorerWeights &weights);
    double score(const History &before, const Candidate &word, std::size_t letters, History &after) const override;

    // The model's context a History stands for; the empty History is the
    // start of a sentence.
    static lm::State state_of(const History &history, const lm::State &sentence_begin);
    static History history_of(const lm::State &state);

private:
    // Each word is looked up in the model once, not once per path it extends.
    std::optional<lm::WordId> find(const std::string &text) const;

    lm::Scorer scorer_;
    lm::State sentence_begin_;
    bool full_pinyin_;
    ModelScorerWeights weights_;
    mutable std::unordered_map<std::string, std::optional<lm::WordId>> ids_;
};

} // namespace mirvek
