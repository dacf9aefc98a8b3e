#pragma once
// Simplified <-> traditional conversion by forward longest match over two
// mapping tables, one per direction, built from the texts in data/.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirvek::s2t {

// What the table knows about one character: its single-character target
// (0 for none) and the lengths, in characters, of the phrases it starts:
// bit L for L characters, bit 31 for every length from 31 on.
struct CharInfo {
    char32_t single = 0;
    std::uint32_t phrase_lengths = 0;
};

class Table {
public:
    const CharInfo &info(char32_t c) const;
    // The target of a phrase source of two or more characters, or null.
    const std::string_view *phrase(std::string_view source) const;
    std::size_t longest_phrase() const { return longest_phrase_; }
    std::size_t single_count() const { return single_count_; }
    std::size_t phrase_count() const { return phrases_.size(); }

private:
    friend Table build(std::string_view source_text);
    CharInfo &slot(char32_t c);

    using Page = std::array<CharInfo, 256>;
    // The phrases point into this copy of the source text; the string object
    // lives on the heap, so moving the table keeps them valid.
    std::unique_ptr<const std::string> text_;
    // Code points by pages of 256; page 0 is all empty and stands for every
    // page without a mapping.
    std::vector<std::uint16_t> page_of_;
    std::vector<Page> pages_;
    std::unordered_map<std::string_view, std::string_view> phrases_;
    std::size_t longest_phrase_ = 1;
    std::size_t single_count_ = 0;
};

// Builds a table from lines "source<TAB>target". Lines without a tab, with an
// empty source, a single character mapped to nothing, or bytes that are not
// UTF-8 are skipped; a later row replaces an earlier one.
Table build(std::string_view source_text);

// Forward longest match: at each character that starts a phrase the longest
// phrase wins, else the single mapping, else the character itself. Bytes
// that are not UTF-8 pass through unchanged.
std::string convert(const Table &table, std::string_view text);

// False when converting would certainly leave the text unchanged: no
// character of it has a mapping or starts a phrase.
bool may_change(const Table &table, std::string_view text);

// The process-wide tables: built on first use, once even when several threads
// ask at the same time, shared by every handle and never freed.
const Table &s2t_table();
const Table &t2s_table();

bool s2t_may_change(std::string_view text);
bool t2s_may_change(std::string_view text);

// The compiled-in mapping texts (generated from data/ at build time).
std::string_view s2t_source_text();
std::string_view t2s_source_text();

} // namespace mirvek::s2t
