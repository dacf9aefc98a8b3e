#pragma once
#include <cstdint>
#include <string>

namespace mirvek {

// A candidate text and its weight; higher is better.
struct Candidate {
    std::string text;
    std::int64_t weight = 0;
    bool operator==(const Candidate &) const = default;
};

// Higher weight first; equal weights by text in ascending byte order, as
// the dictionary's "ORDER BY weight DESC, value" has it.
inline bool weight_order(const Candidate &a, const Candidate &b) {
    if (a.weight != b.weight) {
        return a.weight > b.weight;
    }
    return a.text < b.text;
}

} // namespace mirvek
