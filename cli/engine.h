#pragma once
// The engine handle and its result strings, owned the C++ way, and the
// engine's exports as the shared front-end core takes them.
#include <mirvek_ime.h>

#include <memory>
#include <optional>
#include <string>

#include "frontend/engine.h"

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

// The linked engine's exports.
inline frontend::EngineApi linked_api() {
    return {
        .load = mirvek_ime_load,
        .free = mirvek_ime_free,
        .freeString = mirvek_ime_free_string,
        .query = mirvek_ime_query,
        .learn = mirvek_ime_learn,
        .classify = mirvek_ime_classify,
        .classifyWith = mirvek_ime_classify_with,
        .punct = mirvek_ime_punct,
        .punctReset = mirvek_ime_punct_reset,
        .toScript = mirvek_ime_to_script,
        .script = mirvek_ime_script,
        .cycleScript = mirvek_ime_cycle_script,
        .setScript = mirvek_ime_set_script,
        .fuzzy = mirvek_ime_fuzzy,
        .setFuzzy = mirvek_ime_set_fuzzy,
        .userRemove = mirvek_ime_user_remove,
        .addBlacklist = mirvek_ime_add_blacklist,
    };
}

} // namespace mirvek::cli
