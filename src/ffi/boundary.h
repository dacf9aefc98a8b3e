#pragma once
// What every export shares: argument conversion, the handle cast, the guard
// that stops exceptions at the C boundary, and the result-string encodings.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "db/log.h"
#include "engine/engine.h"
#include "mirvek_ime.h"

namespace mirvek::ffi {

// A string argument, or nullopt when it is null or not valid UTF-8.
std::optional<std::string_view> arg(const char *s);

inline Engine *engine(mirvek_ime *handle) { return reinterpret_cast<Engine *>(handle); }
inline Lexicon &lexicon(mirvek_ime *handle) { return engine(handle)->lexicon(); }

// Runs `body`; any exception becomes `empty`, so nothing unwinds into C.
template <class R, class F>
R guarded(R empty, F &&body) noexcept {
    try {
        return body();
    } catch (...) {
        return empty;
    }
}

template <class F>
void guarded_void(F &&body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

// Compact JSON with keys in byte order and raw UTF-8; "[]" when the value
// cannot be written, null when the text would hold a NUL byte.
char *json_result(const nlohmann::json &value);
// A plain-text result; null when it holds a NUL byte.
char *text_result(std::string_view text);
// "[]" as a result string.
char *empty_array();

// The two-string argument rule: the first is converted first, a null second
// string ends the call at once, and both must be valid to proceed.
struct StringPair {
    std::string_view first;
    std::string_view second;
};
std::optional<StringPair> arg_pair(const char *first, const char *second);

nlohmann::json candidates_json(const std::vector<Candidate> &candidates);

// The compose answer, written straight out because it is made on every
// keystroke: the same text json_result gives for it.
char *compose_result(const std::vector<ComposeCandidate> &candidates);

} // namespace mirvek::ffi
