#pragma once
// Simplified <-> traditional conversion by forward longest match over two
// mapping tables, one per direction, built from the texts in data/.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirvek::s2t {

// What the table knows about one character: its single-character target,
// UTF-8 encoded (single_len 0 for none), and whether some phrase starts with it.
struct CharInfo {
    std::uint8_t single_len = 0;
    bool phrase_start = false;
    char single[4] = {};
};

// A key of the phrase map: a phrase source, a proper prefix (two or more
// characters) of a longer source, or both. The prefixes let the matcher
// extend a match one character at a time and stop at the first miss.
struct PhraseNode {
    std::string_view target;
    bool is_phrase = false;
    bool is_prefix = false;
};

class Table {
public:
    const CharInfo &info(char32_t c) const {
        const std::size_t page = c >> 8;
        return pages_[page < page_of_.size() ? page_of_[page] : 0][c & 0xFF];
    }
    const PhraseNode *node(std::string_view key) const;
    // True when no ASCII character has a mapping, so ASCII runs can be skipped whole.
    bool ascii_unmapped() const { return ascii_unmapped_; }
    std::size_t longest_phrase() const { return longest_phrase_; }
    std::size_t single_count() const { return single_count_; }
    std::size_t phrase_count() const { return phrase_count_; }

private:
    friend Table build(std::string_view source_text);
    CharInfo &slot(char32_t c);
    PhraseNode &insert(std::string_view key);
    void rehash(std::size_t capacity);

    using Page = std::array<CharInfo, 256>;
    // The phrase map points into this copy of the source text; the string
    // object lives on the heap, so moving the table keeps those views valid.
    std::unique_ptr<const std::string> text_;
    // Code points by pages of 256; page 0 is all empty and stands for every
    // page without a mapping.
    std::vector<std::uint16_t> page_of_;
    std::vector<Page> pages_;
    // The phrase map: open addressing over `nodes_`, built once and never
    // erased from, which keeps the build free of per-entry allocations.
    struct Node {
        std::string_view key;
        PhraseNode value;
    };
    struct Slot {
        std::uint32_t tag = 0;    // high half of the key's hash
        std::uint32_t index = 0;  // 1 + index into nodes_; 0 for an empty slot
    };
    std::vector<Node> nodes_;
    std::vector<Slot> slots_;
    bool ascii_unmapped_ = true;
    std::size_t longest_phrase_ = 1;
    std::size_t single_count_ = 0;
    std::size_t phrase_count_ = 0;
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
