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

// Whether `phrase` is one word of `text` or several in a row (我们 in
// 你好|我们, 拟好我们 in 拟好|我们|走); part of a word is no match.
inline bool holds(std::string_view text, std::string_view phrase) {
    if (phrase.empty()) {
        return false;
    }
    std::vector<std::string_view> words;
    for_each_word(text, [&](std::string_view w) { words.push_back(w); });
    for (std::size_t first = 0; first < words.size(); ++first) {
        std::size_t matched = 0;
        for (std::size_t i = first; i < words.size() && matched < phrase.size(); ++i) {
            if (phrase.substr(matched, words[i].size()) != words[i]) {
                break;
            }
            matched += words[i].size();
        }
        if (matched == phrase.size()) {
            return true;
        }
    }
    return false;
}

} // namespace mirvek::sentence_text
