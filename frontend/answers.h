// The one reader of the engine's JSON answers.
#ifndef MIRVEK_FRONTEND_ANSWERS_H
#define MIRVEK_FRONTEND_ANSWERS_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace mirvek::frontend {

struct Candidate {
    std::string word;
    // Bytes of the input, from its start, the word stands for.
    std::size_t length = 0;
    // The engine's reading of its whole input as a sentence of several words.
    bool sentence = false;
};

// The candidates of a query or compose answer, in order. A query answer
// carries no length: each of its words stands for the whole input, of
// `inputLength` bytes. Words that are empty or not strings are skipped, and
// anything that is not a JSON array reads as no candidates.
std::vector<Candidate> readCandidates(const std::string &json, std::size_t inputLength);

// One answer of the Wubi 86 exports: a text and the code that types it.
struct CodedWord {
    std::string word;
    std::string code; // "" when the engine knows none
};

// The words of a Wubi answer, in order; entries without a word are skipped,
// and anything that is not a JSON array reads as no words.
std::vector<CodedWord> readCodedWords(const std::string &json);

// A JSON array of names (["z_zh","c_ch"]); entries that are not strings are
// skipped, and anything that is not an array reads as nullopt.
std::optional<std::vector<std::string>> readNames(const std::string &json);

} // namespace mirvek::frontend

#endif
