#pragma once
// What the command line refuses before it asks the engine: text that is not
// UTF-8, a file that is no dictionary, and edits that would store a word or
// key no one could type. Each returns the message to show, or nullopt.
#include <mirvek_ime.h>

#include <optional>
#include <string>
#include <string_view>

namespace mirvek::cli {

struct Args;

// Every text argument must be UTF-8.
std::optional<std::string> text_problem(const Args &a);

// Checked by reading only: loading a writable file would add tables to it.
std::optional<std::string> dictionary_problem(const std::string &path);

// A word to add: not empty, no control characters.
std::optional<std::string> word_problem(std::string_view word);
// A list entry's reason may be empty, but is printed one per line too.
std::optional<std::string> reason_problem(std::string_view reason);
// A dictionary key: full pinyin as the dictionary holds it, lower-case
// syllables run together (the engine tells which letters split into syllables).
std::optional<std::string> dictionary_key_problem(mirvek_ime *e, std::string_view key);
// A learned word's key: letters as typed, a-z with apostrophes between syllables.
std::optional<std::string> typed_key_problem(std::string_view key);

} // namespace mirvek::cli
