/*
 * Shown holds the kind, len and word of one candidate from a compose answer's JSON list.
 * parse_shown turns that text into a vector of them, empty when no text came, for tests to compare
 * and print.
 */
#pragma once
// One candidate of a compose answer as the tests compare it.
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace mirvek::test {

struct Shown {
    std::string kind;
    std::size_t len;
    std::string word;
    bool operator==(const Shown &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Shown &s) {
    return out << s.kind << "/" << s.len << "/" << s.word;
}

inline std::vector<Shown> parse_shown(const std::optional<std::string> &text) {
    std::vector<Shown> out;
    if (text) {
        for (const auto &c : nlohmann::json::parse(*text)) {
            out.push_back({c["kind"], c["len"], c["word"]});
        }
    }
    return out;
}

} // namespace mirvek::test
