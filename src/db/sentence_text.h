#pragma once
// A sentence of words as one text, the words joined by the ASCII unit
// separator: the form the user database keeps sentences in and the sentence
// history holds them in memory, one allocation per sentence.
#include <string>
#include <string_view>
#include <vector>

namespace mirvek::sentence_text {

inline constexpr char kSeparator = '\x1f';

// A stored sentence has words that are non-empty and free of control
// characters; anything else (a word that held the separator, a damaged row)
// is not kept.
inline bool storable(std::string_view text) {
    char before = kSeparator;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 && (c != kSeparator || before == kSeparator)) {
            return false;
        }
        before = c;
    }
    return before != kSeparator;
}

inline std::string join(const std::vector<std::string> &words) {
    std::string text;
    for (const std::string &word : words) {
        if (!text.empty()) {
            text += kSeparator;
        }
        text += word;
    }
    return text;
}

// Calls `visit` with each word of `text` in order.
template <class Visit>
void for_each_word(std::string_view text, Visit &&visit) {
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(kSeparator, start);
        visit(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

inline bool holds(std::string_view text, std::string_view word) {
    bool found = false;
    for_each_word(text, [&](std::string_view w) { found = found || w == word; });
    return found;
}

} // namespace mirvek::sentence_text
