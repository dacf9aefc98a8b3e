#include "frontend/answers.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace mirvek::frontend {

std::vector<Candidate> readCandidates(const std::string &json, std::size_t inputLength) {
    std::vector<Candidate> candidates;
    const auto array = nlohmann::json::parse(json, nullptr, false);
    if (!array.is_array()) {
        return candidates;
    }
    for (const auto &entry : array) {
        if (!entry.is_object()) {
            continue;
        }
        const auto word = entry.find("word");
        if (word == entry.end() || !word->is_string() || word->get_ref<const std::string &>().empty()) {
            continue;
        }
        std::size_t length = inputLength;
        // A length of nothing would make no progress through the input.
        if (const auto len = entry.find("len"); len != entry.end() && len->is_number_unsigned() &&
                                                 len->get<std::size_t>() > 0) {
            length = std::min(len->get<std::size_t>(), inputLength);
        }
        const auto kind = entry.find("kind");
        const bool sentence = kind != entry.end() && *kind == "sentence";
        candidates.push_back({word->get<std::string>(), length, sentence});
    }
    return candidates;
}

std::optional<std::vector<std::string>> readNames(const std::string &json) {
    const auto array = nlohmann::json::parse(json, nullptr, false);
    if (!array.is_array()) {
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
