/*
 * Provides just enough UTF-8 for a terminal. It splits text into characters by lead byte, counts
 * each character as one or two columns using East Asian wide ranges, and cuts text to a width from
 * the front or the back. Nothing is validated: a stray byte is a one-column character of its own.
 */
#include "utf8.h"

#include <algorithm>
#include <vector>

namespace mirvek::cli {
namespace {

char32_t decode(std::string_view s) {
    // s must be non-empty; characters never yields an empty piece.
    const auto lead = static_cast<unsigned char>(s[0]);
    if (s.size() == 1) {
        return lead;
    }
    // The lead byte's mask drops its length bits; for E4 BD A0 (你): 0x4, then 0x13d, then 0x4f60.
    char32_t cp = lead & (0x7f >> s.size());
    for (std::size_t i = 1; i < s.size(); ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);
    }
    return cp;
}

// The wide ranges of East Asian Width that Chinese text meets.
bool is_wide(char32_t cp) {
    // U+4F60 falls in 0x4e00 to 0x9fff and takes two columns; everything outside these ranges
    // takes one.
    return (cp >= 0x1100 && cp <= 0x115f) || (cp >= 0x2e80 && cp <= 0x303e) || (cp >= 0x3041 && cp <= 0x33ff) ||
           (cp >= 0x3400 && cp <= 0x4dbf) || (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0xa000 && cp <= 0xa4cf) ||
           (cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xfe30 && cp <= 0xfe4f) ||
           (cp >= 0xff00 && cp <= 0xff60) || (cp >= 0xffe0 && cp <= 0xffe6) || (cp >= 0x20000 && cp <= 0x3fffd);
}

// The text cut into characters; a sequence cut short by the end stays one piece.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        // Clamping keeps a cut-short sequence inside the text; for example, lead 0xe4 with two
        // bytes left makes a two-byte piece.
        const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

std::size_t width_of(std::string_view character) { return is_wide(decode(character)) ? 2 : 1; }

} // namespace

std::size_t sequence_length(unsigned char lead) {
    // Continuation bytes, 0xc0, 0xc1 and 0xf5 to 0xff all fall through to 1 and stand alone.
    if (lead >= 0xf0 && lead <= 0xf4) {
        return 4;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return 3;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        return 2;
    }
    return 1;
}

std::size_t display_width(std::string_view text) {
    std::size_t width = 0;
    for (const auto c : characters(text)) {
        width += width_of(c);
    }
    return width;
}

std::string fit_head(std::string_view text, std::size_t columns) {
    std::string out;
    std::size_t width = 0;
    for (const auto c : characters(text)) {
        width += width_of(c);
        // The first character that overflows ends the head; a wide character that would reach past
        // the last column is dropped, leaving that column empty.
        if (width > columns) {
            break;
        }
        out += c;
    }
    return out;
}

std::string fit_tail(std::string_view text, std::size_t columns) {
    if (display_width(text) <= columns) {
        return std::string(text);
    }
    const auto chars = characters(text);
    // Walking back from the end: with 5 columns, "我想回家了" (10 columns) keeps 家了 (4 columns) after
    // the 1-column ellipsis, giving "…家了".
    std::size_t width = 1; // the ellipsis
    std::size_t first = chars.size();
    while (first > 0 && width + width_of(chars[first - 1]) <= columns) {
        width += width_of(chars[--first]);
    }
    std::string out = "…";
    for (std::size_t i = first; i < chars.size(); ++i) {
        out += chars[i];
    }
    return out;
}

void pop_character(std::string &text) {
    std::size_t end = text.size();
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xc0) == 0x80) {
        --end;
    }
    // The lead byte goes together with its continuation bytes; on an empty string nothing changes.
    text.resize(end > 0 ? end - 1 : 0);
}

} // namespace mirvek::cli
