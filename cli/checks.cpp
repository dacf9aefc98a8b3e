/*
 * Checks command-line input before it reaches the engine, and each check returns the message to
 * print or nullopt when the input passes. Text arguments must be valid UTF-8. Words and reasons
 * are scanned one code point at a time for control characters. A dictionary path is judged only by
 * the engine's mirvek_ime_check_dict verdict. A key is checked either as full pinyin, with the
 * engine's classifier deciding multi-letter keys, or as typed letters with apostrophes.
 */
#include "checks.h"

#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "util/utf8.h"

namespace mirvek::cli {
namespace {

// Plain ASCII range test, so it does not depend on the locale and accepts no upper case or
// accented letters.
bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

// C0 and C1 controls and DEL: they would break the one-row-per-line output
// of every listing and of the pipe mode.
std::optional<char32_t> first_control(std::string_view text) {
    // A byte that does not decode is stepped over one at a time, so broken UTF-8 does not stop the
    // scan; text_problem is what reports it.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto cp = utf8::next(text, pos);
        if (!cp) {
            ++pos;
            continue;
        }
        // Below 0x20 covers C0, tab and newline included; 0x7f to 0x9f covers DEL and C1. A C1
        // control is only found when it is encoded as a two-byte sequence, not as a raw byte.
        if (*cp < 0x20 || (*cp >= 0x7f && *cp <= 0x9f)) {
            return cp;
        }
    }
    return std::nullopt;
}

std::string code_point(char32_t cp) {
    char buffer[16];
    // At least four upper-case hex digits, so a tab prints as U+0009. The 16-byte buffer holds
    // "U+", up to eight digits and the terminator.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

std::optional<std::string> control_problem(std::string_view text, const char *what) {
    if (const auto cp = first_control(text)) {
        return std::string(what) + " holds a control character (" + code_point(*cp) + ")";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> text_problem(const Args &a) {
    // The key and the reason are checked as well as the text, even for commands that do not use
    // them.
    for (const std::string *text : {&a.text, &a.key, &a.reason}) {
        if (!utf8::is_valid(*text)) {
            return "the text is not valid UTF-8";
        }
    }
    return std::nullopt;
}

std::optional<std::string> dictionary_problem(const std::string &path) {
    const std::string named = "'" + path + "'";
    switch (mirvek_ime_check_dict(path.c_str())) {
    case MIRVEK_IME_DICT_USABLE:
        return std::nullopt;
    case MIRVEK_IME_DICT_UNREADABLE:
        return "cannot read the dictionary " + named + ": missing, not a file, or not readable";
    case MIRVEK_IME_DICT_NOT_SQLITE:
        return named + " is not a Mirvek dictionary (not an SQLite database)";
    case MIRVEK_IME_DICT_DAMAGED:
        return "the dictionary " + named + " is damaged (cut short or unreadable)";
    case MIRVEK_IME_DICT_NO_TABLES:
        return named + " is not a Mirvek dictionary (none of the tables phrase, pinyin, wubi86, t9)";
    // Any other verdict, including codes not listed here, gets the missing-columns message.
    default:
        return "the dictionary " + named + " has a table without the columns the engine reads";
    }
}

std::optional<std::string> word_problem(std::string_view word) {
    // Empty is checked before control characters, since an empty word has none.
    if (word.empty()) {
        return "the word is empty";
    }
    return control_problem(word, "the word");
}

// No emptiness check here, so an empty reason passes.
std::optional<std::string> reason_problem(std::string_view reason) { return control_problem(reason, "the reason"); }

std::optional<std::string> dictionary_key_problem(mirvek_ime *e, std::string_view key) {
    const std::string k(key);
    // Only a to z count, so "Nihao" and "ni'hao" fail here before the engine is asked. For one
    // letter, find_first_of returns 0 only for a, e or o, so "a" passes and "x" fails.
    const bool letters = !k.empty() && std::all_of(k.begin(), k.end(), is_lower_letter);
    // Without a dictionary hit the engine calls letters pinyin only when they
    // split into syllables; it calls any single letter a letter, and of those
    // only a, e and o are syllables.
    const bool syllables = letters && (k.size() == 1 ? k.find_first_of("aeo") == 0
                                                     : mirvek_ime_classify_with(e, k.c_str(), 0) == MIRVEK_IME_INPUT_PINYIN);
    if (!syllables) {
        return "the key '" + k + "' is not full pinyin: lower-case syllables run together, such as nihao";
    }
    return std::nullopt;
}

std::optional<std::string> typed_key_problem(std::string_view key) {
    // At least one letter and nothing but letters and apostrophes: "xi'an" and "''a" pass, while
    // "'" and "" fail.
    const bool typed = std::any_of(key.begin(), key.end(), is_lower_letter) &&
                       std::all_of(key.begin(), key.end(), [](char c) { return is_lower_letter(c) || c == '\''; });
    if (!typed) {
        return "the key '" + std::string(key) + "' is not typed pinyin: lower-case letters a-z, apostrophes between "
                                                "syllables";
    }
    return std::nullopt;
}

} // namespace mirvek::cli
