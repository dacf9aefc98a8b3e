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

} // namespace mirvek
