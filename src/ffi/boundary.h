#pragma once
// What every export shares: argument conversion, the handle and what it
// remembers between calls, the guard that stops exceptions at the C
// boundary, and the result-string encodings.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/log.h"
#include "engine/engine.h"
#include "mirvek_ime.h"
#include "shuangpin/shuangpin.h"

// What a handle points at: the engine and what the boundary keeps for it.
struct mirvek_ime {
    std::unique_ptr<mirvek::Engine> engine;
    // Why the last call on this handle failed; empty after one that did not.
    std::string last_error;
    // The shuangpin scheme keys are read in, and the built-in id or file it
    // came from; none while typing full pinyin.
    std::optional<mirvek::ShuangpinDecoder> shuangpin;
    std::string shuangpin_source;
};

namespace mirvek::ffi {

// A string argument, or nullopt when it is null or not valid UTF-8.
std::optional<std::string_view> arg(const char *s);

inline Engine *engine(mirvek_ime *handle) { return handle->engine.get(); }
inline Lexicon &lexicon(mirvek_ime *handle) { return handle->engine->lexicon(); }

// Keeps `why` as the handle's last error; a message that cannot be copied
// is kept as "out of memory", never lost. Null handles keep nothing.
void record_failure(mirvek_ime *handle, std::string_view why) noexcept;

// Records `why` and gives the call's empty answer, in one return statement.
template <class R>
R failed(mirvek_ime *handle, std::string_view why, R empty) {
    record_failure(handle, why);
    return empty;
}

// A missing argument, named after the parameter it came in.
template <class R>
R missing(mirvek_ime *handle, const char *parameter, R empty) {
    return failed(handle, std::string(parameter) + " is null or not valid UTF-8", std::move(empty));
}

// Runs `body` as a call on `handle`: its last error is emptied first (no
// allocation, so the keystroke calls stay cheap) and any exception becomes
// `empty` with its message recorded, so nothing unwinds into C.
template <class R, class F>
R guarded(mirvek_ime *handle, R empty, F &&body) noexcept {
    try {
        if (handle != nullptr) {
            handle->last_error.clear();
        }
        return body();
    } catch (const std::exception &e) {
        record_failure(handle, e.what());
    } catch (...) {
        record_failure(handle, "unknown failure");
    }
    return empty;
}

// A call that takes no handle.
template <class R, class F>
R guarded(R empty, F &&body) noexcept {
    return guarded(static_cast<mirvek_ime *>(nullptr), std::move(empty), std::forward<F>(body));
}

template <class F>
void guarded_void(mirvek_ime *handle, F &&body) noexcept {
    guarded<bool>(handle, false, [&] {
        body();
        return true;
    });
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
