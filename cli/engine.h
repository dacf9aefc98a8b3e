#pragma once
// The engine handle and its result strings, owned the C++ way.
#include <mirvek_ime.h>

#include <memory>
#include <optional>
#include <string>

#include "frontend/linked_api.h"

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

} // namespace mirvek::cli
