/*
 * Every walk over text goes through next, which decodes one scalar value and leaves pos unmoved on
 * malformed bytes. Each caller picks its own recovery: is_valid stops, char_count and prefix_bytes
 * step one byte and count it, trim steps one byte and keeps it, and decode writes U+FFFD. append
 * does the encoding, and quoted escapes byte by byte without decoding.
 */
#include "util/utf8.h"

#include <cstdio>

namespace mirvek::utf8 {

std::optional<char32_t> next(std::string_view s, std::size_t &pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Precondition: pos < s.size(). The lead byte is read without a bounds check, and every caller
    // here ensures the condition.
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t len;
    char32_t cp;
    char32_t min;
    // Worked: "é" is C3 A9. The lead gives 0x03, and the continuation makes (0x03 << 6) | 0x29 =
    // 0xE9, which is at least min 0x80, so the result is U+00E9 and pos moves 2.
    if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        // Stray continuation bytes (80 to BF) and lead bytes F8 to FF land here.
        return std::nullopt;
    }
    if (pos + len > s.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += len;
    return cp;
}

bool is_valid(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (!next(s, pos)) {
            return false;
        }
    }
    return true;
}

std::size_t char_count(std::string_view s) {
    std::size_t pos = 0, n = 0;
    while (pos < s.size()) {
        if (!next(s, pos)) {
            ++pos;
        }
        ++n;
    }
    return n;
}

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const auto cp = next(s, pos);
        if (cp) {
            out.push_back(*cp);
        } else {
            out.push_back(0xFFFD);
            ++pos;
        }
    }
    return out;
}

// Worked: U+4E2D becomes E4, then 0x80 | 0x38 = B8, then 0x80 | 0x2D = AD.
void append(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t prefix_bytes(std::string_view s, std::size_t n) {
    std::size_t pos = 0;
    // An n past the end stops at s.size(), and a malformed byte counts as one value.
    for (std::size_t i = 0; i < n && pos < s.size(); ++i) {
        if (!next(s, pos)) {
            ++pos;
        }
    }
    return pos;
}

bool is_space(char32_t cp) {
    // The White_Space property of Unicode.
    switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return cp >= 0x2000 && cp <= 0x200A;
    }
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t pos = begin;
        const auto cp = next(s, pos);
        if (!cp || !is_space(*cp)) {
            break;
        }
        begin = pos;
    }
    std::size_t end = begin;
    std::size_t pos = begin;
    // end moves past every non-space value and every malformed byte, so trailing malformed bytes
    // are kept and only white space after them is cut.
    while (pos < s.size()) {
        const auto cp = next(s, pos);
        if (!cp) {
            ++pos;
            end = pos;
        } else if (!is_space(*cp)) {
            end = pos;
        }
    }
    return s.substr(begin, end - begin);
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace mirvek::utf8
