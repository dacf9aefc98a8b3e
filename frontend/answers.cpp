/*
 * Turns the engine's JSON answers into plain vectors: candidates with their lengths and sentence
 * flag, Wubi words with their codes, and lists of names. Each reader parses without exceptions, so
 * malformed text becomes a discarded value that is not an array. The first two readers keep only
 * entries that wordOf accepts.
 */
#include "frontend/answers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace mirvek::frontend {

namespace {

// The word of an answer's entry; null unless it is an object with a
// non-empty string "word".
const std::string *wordOf(const nlohmann::json &entry) {
    if (!entry.is_object()) {
        return nullptr;
    }
    const auto word = entry.find("word");
    if (word == entry.end() || !word->is_string() || word->get_ref<const std::string &>().empty()) {
        return nullptr;
    }
    // The pointer is into `entry`, so it lives only as long as the parsed array; callers copy it
    // before returning.
    return &word->get_ref<const std::string &>();
}

} // namespace

std::vector<Candidate> readCandidates(const std::string &json, std::size_t inputLength) {
    std::vector<Candidate> candidates;
    // No callback and no exceptions: a parse error yields a discarded value, caught by the array
    // check below.
    const auto array = nlohmann::json::parse(json, nullptr, false);
    if (!array.is_array()) {
        return candidates;
    }
    for (const auto &entry : array) {
        const std::string *word = wordOf(entry);
        if (!word) {
            continue;
        }
        // With len 9 and inputLength 6 the length is 6; a missing, zero, negative or fractional
        // len also gives 6.
        std::size_t length = inputLength;
        // A length of nothing would make no progress through the input.
        if (const auto len = entry.find("len"); len != entry.end() && len->is_number_unsigned() &&
                                                 len->get<std::size_t>() > 0) {
            length = std::min(len->get<std::size_t>(), inputLength);
        }
        const auto kind = entry.find("kind");
        // A missing kind, one that is not a string, or any other text counts as not a sentence.
        const bool sentence = kind != entry.end() && *kind == "sentence";
        candidates.push_back({*word, length, sentence});
    }
    return candidates;
}

std::vector<CodedWord> readCodedWords(const std::string &json) {
    std::vector<CodedWord> words;
    const auto array = nlohmann::json::parse(json, nullptr, false);
    if (!array.is_array()) {
        return words;
    }
    for (const auto &entry : array) {
        const std::string *word = wordOf(entry);
        if (!word) {
            continue;
        }
        const auto code = entry.find("code");
        words.push_back({*word, code != entry.end() && code->is_string() ? code->get<std::string>() : ""});
    }
    return words;
}

std::optional<std::vector<std::string>> readNames(const std::string &json) {
    const auto array = nlohmann::json::parse(json, nullptr, false);
    if (!array.is_array()) {
        // Unlike the other readers, a malformed answer (nullopt) is told apart from an empty array
        // (an empty vector).
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto &entry : array) {
        if (entry.is_string()) {
            names.push_back(entry.get<std::string>());
        }
    }
    return names;
}

} // namespace mirvek::frontend
