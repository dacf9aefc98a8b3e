#pragma once
// Taking a word out of the main dictionary, saying which way it went: a
// writable file loses its rows; a read-only one keeps them and the word goes
// on the user's blacklist instead.
#include <cstdint>
#include <string_view>

#include "db/ciku_db.h"
#include "util/result.h"

namespace mirvek {

struct MainRemoval {
    enum class Kind { Deleted, Blacklisted, Absent };
    Kind kind = Kind::Absent;
    // Rows deleted; a blacklisted word counts as one.
    std::uint64_t entries = 0;
};

Result<MainRemoval> remove_main_word(const CikuDb &store, std::string_view key, std::string_view value);

} // namespace mirvek
