#pragma once
// The decoder's WordScorer over the word n-gram model: each path's History holds
// the model's context, so paths the model would continue differently stay
// apart in the beam.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lattice/decoder.h"
#include "lm/scorer.h"

namespace mirvek {

struct ModelScorerWeights {
    lm::ScorerWeights model;
    double word_penalty = 0.0;        // subtracted per word: fewer, longer words
    double exact_length_bonus = 0.0;  // initials and mixed input: one character per letter
};

// Remembers the words it has looked up in the model, in `ids` when given (a
// caller that decodes again and again keeps them from one call to the next;
// they hold as long as the model does), else for its own lifetime.
class ModelScorer final : public WordScorer {
public:
    using WordIds = std::unordered_map<std::string, std::optional<lm::WordId>>;
    ModelScorer(const lm::Model &model, bool full_pinyin, const ModelScorerWeights &weights, WordIds *ids = nullptr);
    double score(const History &before, const Candidate &word, std::size_t letters, History &after) const override;
    // Readings start after `words`, the text just before the input, instead
    // of at the start of a sentence.
    void follow(const std::vector<std::string> &words);
    History start() const override { return start_; }
    // The model's log10 probability of `word` after `before`, as score()
    // reads it (a word the model lacks by the dictionary's estimate).
    double log10_probability(const History &before, const Candidate &word) const;
    // The same without a context.
    double log10_alone(const Candidate &word) const;

    // The model's context a History stands for; the empty History is the
    // start of a sentence.
    static lm::State state_of(const History &history, const lm::State &sentence_begin);
    static History history_of(const lm::State &state);

private:
    // Each word is looked up in the model once, not once per path it extends.
    std::optional<lm::WordId> find(const std::string &text) const;

    lm::Scorer scorer_;
    lm::State sentence_begin_;
    History start_;
    bool full_pinyin_;
    ModelScorerWeights weights_;
    mutable WordIds own_ids_;
    WordIds &ids_;
    // The decoder scores one word after every path of a beam in a row: the
    // last word's id is at hand without hashing its text again.
    mutable std::string last_text_;
    mutable std::optional<lm::WordId> last_id_;
};

} // namespace mirvek
