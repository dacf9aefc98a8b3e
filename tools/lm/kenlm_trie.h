#pragma once
// Reads the n-grams of a KenLM binary model in its trie layouts (plain or
// quantised, with or without array-compressed pointers), the form of libime's
// zh_CN.lm. Only what a trigram decoder needs comes out: unigrams, bigrams
// with their back-off weights, and trigrams.
#include <cstdint>
#include <vector>

#include "lm/ngrams.h"
#include "util/result.h"

namespace mirvek::lm::kenlm {

// Decodes a whole file image. Fails with a reason when it is not a KenLM
// trie binary with its vocabulary, or when its structure does not add up.
Result<NGrams> read_trie(const std::vector<unsigned char> &file);

} // namespace mirvek::lm::kenlm
