#pragma once
// Small UTF-8 helpers: validation, counting and walking Unicode scalar values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvek::utf8 {

// Decodes one scalar value at `pos`, advancing it; nullopt on malformed input
// (overlong forms, surrogates, values above U+10FFFF, truncated sequences).
std::optional<char32_t> next(std::string_view s, std::size_t &pos);

bool is_valid(std::string_view s);

// Number of scalar values; a malformed byte counts as one.
std::size_t char_count(std::string_view s);

std::vector<char32_t> decode(std::string_view s);
void append(std::string &out, char32_t cp);

// Byte length of the first `n` scalar values (or the whole text).
std::size_t prefix_bytes(std::string_view s, std::size_t n);

bool is_space(char32_t cp);
// Trims Unicode white space from both ends.
std::string_view trim(std::string_view s);

// The text between double quotes, with quotes, backslashes and control
// characters escaped the way JSON writes them, byte for byte as the engine's
// JSON answers do (for log lines, JSON handed to SQLite and answers written
// by hand).
std::string quoted(std::string_view text);

} // namespace mirvek::utf8
