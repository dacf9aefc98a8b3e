#pragma once
// The engine handle and its result strings, owned the C++ way.
#include <mirvek_ime.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace mirvek::cli {

struct HandleDeleter {
    void operator()(mirvek_ime *handle) const { mirvek_ime_free(handle); }
};
using Handle = std::unique_ptr<mirvek_ime, HandleDeleter>;

// Copies a result string out and releases it; nullopt when the engine gave no answer.
inline std::optional<std::string> take(char *result) {
    if (result == nullptr) {
        return std::nullopt;
    }
    std::string copy(result);
    mirvek_ime_free_string(result);
    return copy;
}

// The words of a candidate array, each once, in order, at most `limit`.
inline std::vector<std::string> candidate_words(const std::string &json, std::size_t limit) {
    std::vector<std::string> words;
    std::unordered_set<std::string> seen;
    const auto array = nlohmann::json::parse(json, nullptr, false);
    if (!array.is_array()) {
        return words;
    }
    for (const auto &candidate : array) {
        if (words.size() == limit) {
            break;
        }
        const auto word = candidate.find("word");
        if (word != candidate.end() && word->is_string() && seen.insert(word->get<std::string>()).second) {
            words.push_back(word->get<std::string>());
        }
    }
    return words;
}

} // namespace mirvek::cli
