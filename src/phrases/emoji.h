#pragma once
// Emoji and symbols offered after a word, from the table the dictionary
// build writes beside the dictionary (emoji.tsv: a word, a tab, then its
// symbols separated by spaces, one word a line).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mirvek::phrases {

class EmojiTable {
public:
    // Looked up by string_view: asked for every candidate, a word is not copied.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Table = std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>>;

    explicit EmojiTable(std::filesystem::path path) : path_(std::move(path)) {}

    // The symbols for exactly `word`, in the table's order; none when the
    // table is missing, unreadable or not UTF-8. The table is read on the
    // first lookup, so handles that never ask pay nothing.
    const std::vector<std::string> &lookup(std::string_view word);

    // Reads table text; lines without a tab or with no symbols are skipped.
    static Table parse(std::string_view text);

private:
    std::filesystem::path path_;
    bool loaded_ = false;
    Table symbols_;
};

} // namespace mirvek::phrases
