#pragma once
// Writing the model file the engine maps (format.h) from n-gram lists.
#include <functional>
#include <string>
#include <string_view>

#include "lm/ngrams.h"
#include "util/result.h"

namespace mirvek::lm {

inline constexpr std::string_view kUnknownWord = "<unk>";
inline constexpr std::string_view kSentenceBegin = "<s>";
inline constexpr std::string_view kSentenceEnd = "</s>";

// The words `keep` accepts, plus the three markers, and the n-grams made of
// them only. Dropping the others changes no kept n-gram's score: a context
// that is dropped can never be reached from kept words.
NGrams restrict_words(const NGrams &model, const std::function<bool(std::string_view)> &keep);

// The file's bytes. Probabilities of bigrams and trigrams and the bigrams'
// back-off weights are stored as one of 256 levels per kind: exactly when a
// kind has at most 256 distinct values (as in a model quantised to 8 bits),
// else as the mean of equally filled bins. Fails on repeated words or
// n-grams, ids out of range, a trigram whose context pair is not a bigram,
// or a missing <unk>. A model may lack <s> and </s>.
Result<std::string> serialise(const NGrams &model);

} // namespace mirvek::lm
