/*
 * Adapts the word n-gram model to the decoder's WordScorer. A History carries the model's state as
 * two word slots, and state_of and history_of convert between the two. score takes the model's
 * log-score, subtracts the word penalty and, for input other than full pinyin, adds the bonus for
 * one character per letter. find caches each text's model id, in the caller's map or its own and
 * in the last-text pair, so a word scored after every path of a beam is looked up once. follow
 * runs preceding words through the model to set the history readings start from.
 */
#include "lattice/model_scorer.h"

#include <numbers>

#include "util/utf8.h"

namespace mirvek {
namespace {

// History slots hold word id + 2: 0 is kept for the start of a sentence and
// kNoWord (UINT32_MAX) wraps to 1, so a context the model cannot extend
// differs from the start.
constexpr std::uint32_t kSlotOffset = 2;

std::uint32_t slot_of(lm::WordId id) { return id + kSlotOffset; }
lm::WordId id_of(std::uint32_t slot) { return slot - kSlotOffset; }

} // namespace

ModelScorer::ModelScorer(const lm::Model &model, bool full_pinyin, const ModelScorerWeights &weights, WordIds *ids)
    : scorer_(model, weights.model), sentence_begin_(model.sentence_begin()), full_pinyin_(full_pinyin),
      weights_(weights), ids_(ids ? *ids : own_ids_) {}

lm::State ModelScorer::state_of(const History &history, const lm::State &sentence_begin) {
    // The empty History stands for the model's sentence-begin state, whatever ids that state
    // holds.
    if (history == History{}) {
        return sentence_begin;
    }
    return lm::State{id_of(history.words[0]), id_of(history.words[1])};
}

History ModelScorer::history_of(const lm::State &state) {
    return History{{slot_of(state.last), slot_of(state.before_last)}};
}

std::optional<lm::WordId> ModelScorer::find(const std::string &text) const {
    // The empty text is excluded because last_text_ starts empty and last_id_ starts unset, so
    // without the check an empty text would get that unset id without a lookup.
    if (text == last_text_ && !text.empty()) {
        return last_id_;
    }
    const auto found = ids_.find(text);
    last_id_ = found != ids_.end() ? found->second : ids_.emplace(text, scorer_.model().find(text)).first->second;
    last_text_ = text;
    return last_id_;
}

void ModelScorer::follow(const std::vector<std::string> &words) {
    lm::State state = sentence_begin_;
    for (const std::string &word : words) {
        lm::State next;
        scorer_.score(state, find(word), 0, next);
        state = next;
    }
    // With no words the start stays the empty History, which state_of reads as the sentence begin.
    start_ = words.empty() ? History{} : history_of(state);
}

double ModelScorer::log10_probability(const History &before, const Candidate &word) const {
    lm::State ignored;
    return scorer_.in_context(state_of(before, sentence_begin_), find(word.text), word.weight, ignored) /
           std::numbers::ln10;
}

double ModelScorer::log10_alone(const Candidate &word) const {
    lm::State ignored;
    return scorer_.in_context(lm::State{}, find(word.text), word.weight, ignored) / std::numbers::ln10;
}

double ModelScorer::score(const History &before, const Candidate &word, std::size_t letters, History &after) const {
    lm::State next;
    double score = scorer_.score(state_of(before, sentence_begin_), find(word.text), word.weight, next);
    after = history_of(next);
    score -= weights_.word_penalty;
    if (!full_pinyin_ && utf8::char_count(word.text) == letters) {
        score += weights_.exact_length_bonus;
    }
    return score;
}

} // namespace mirvek
