#pragma once
// A sentence of words as one text, the words joined by the ASCII unit
// separator: the form the user database keeps sentences in and the sentence
// history holds them in memory, one allocation per sentence.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace mirvek::sentence_text {

inline constexpr char kSeparator = '\x1f';

inline bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20; }

// A stored sentence has at least one word, and its words are non-empty and
// free of control characters; anything else (a damaged row) is not kept.
inline bool storable(std::string_view text) {
    char before = kSeparator;
    for (const char c : text) {
        if (is_control(c) && (c != kSeparator || before == kSeparator)) {
            return false;
        }
        before = c;
    }
    return before != kSeparator;
}

// The stored form of `words`; empty, which is not storable, when a word is
// empty or holds a control character (the separator among them).
inline std::string join(const std::vector<std::string> &words) {
    std::string text;
    for (const std::string &word : words) {
        if (word.empty() || std::any_of(word.begin(), word.end(), is_control)) {
            return {};
        }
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
