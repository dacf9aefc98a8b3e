#pragma once
// Candidate maps: each text once, keeping the largest weight offered.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/candidate.h"
#include "db/ciku_db.h"

namespace mirvek {

using CandidateMap = std::unordered_map<std::string, std::int64_t>;

// Weights come from files other programs write; bonuses and penalties must
// not overflow on extreme values.
inline std::int64_t add_weight(std::int64_t weight, std::int64_t delta) {
    std::int64_t out;
    if (__builtin_add_overflow(weight, delta, &out)) {
        return delta > 0 ? INT64_MAX : INT64_MIN;
    }
    return out;
}

inline void upsert(CandidateMap &map, std::string_view text, std::int64_t weight) {
    auto [it, inserted] = map.try_emplace(std::string(text), weight);
    if (!inserted && weight > it->second) {
        it->second = weight;
    }
}

// A lookup's rows, or none when it failed.
inline Candidates or_empty(Result<Candidates> found) { return found ? std::move(found.value()) : Candidates{}; }

// The first `n` rows of a lookup fetched with a larger limit: lookups order
// ties by text, so this is exactly what a lookup limited to `n` gives.
inline std::span<const Candidate> first_rows(const Candidates &rows, std::int64_t n) {
    return std::span(rows).first(std::min(rows.size(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0))));
}

// Drops blacklisted texts and adds the whitelist bonus to whitelisted ones;
// a text on both lists is dropped.
CandidateMap apply_lists(CandidateMap map, const ListedWords &listed);
std::vector<std::string_view> texts_of(const CandidateMap &map);

inline std::vector<Candidate> to_list(const CandidateMap &map) {
    std::vector<Candidate> out;
    out.reserve(map.size());
    for (const auto &[text, weight] : map) {
        out.push_back({text, weight});
    }
    return out;
}

inline std::vector<Candidate> sorted_by_weight(const CandidateMap &map) {
    std::vector<Candidate> out = to_list(map);
    std::sort(out.begin(), out.end(), weight_order);
    return out;
}

} // namespace mirvek
