#pragma once
// What the fuzz targets share: a throwaway deployment with a small main
// dictionary, a handle loaded once per process, and checks that every result
// string keeps the library's promises before it is released.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mirvek_ime.h"

namespace mirvek::fuzz {

// A fresh directory (on tmpfs when there is one, so edits cost no disk
// flushes) holding dict/ciku.db, with MIRVEK_IME_DATA pointing at user/.
// Made once per process; removed at exit.
const std::string &dictionary_path();

// A handle on dictionary_path(), loaded once and kept for the whole run.
mirvek_ime *handle();

// Bytes taken from the front of the fuzz input: small numbers steer a target,
// the rest is its text.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte();
    std::int32_t int32();
    std::int64_t int64();
    // The next piece up to a NUL byte (consumed) or the end.
    std::string piece();
    std::string rest();

private:
    const std::uint8_t *data_;
    std::size_t size_;
};

[[noreturn]] void fail(const char *what, std::string_view detail);
bool valid_utf8(std::string_view s);

// Each takes ownership of a result string, checks it and frees it.
// A JSON result: null only when `null_allowed`, otherwise a compact top-level
// array; returns its number of elements (0 for null).
std::size_t check_json_array(char *result, bool null_allowed, const char *what);
// A plain-text result: valid UTF-8; false for null (when allowed). The text
// goes to `out` when given.
bool check_text(char *result, bool null_allowed, const char *what, std::string *out = nullptr);

} // namespace mirvek::fuzz
