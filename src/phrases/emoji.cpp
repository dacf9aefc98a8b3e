/*
 * Reads the word-to-symbols table from path_ on the first lookup and answers every lookup from the
 * parsed map after that. parse takes the text before each line's first tab as the word and the
 * space-separated pieces after it as that word's symbols.
 */
#include "phrases/emoji.h"

#include <algorithm>

#include "util/text_file.h"

namespace mirvek::phrases {

const std::vector<std::string> &EmojiTable::lookup(std::string_view word) {
    static const std::vector<std::string> kNone;
    if (!loaded_) {
        // Set before reading, so a missing or unreadable file is tried only once, and every later
        // lookup returns the empty kNone.
        loaded_ = true;
        if (const auto text = read_text_file(path_)) {
            symbols_ = parse(*text);
        }
    }
    const auto found = symbols_.find(word);
    return found == symbols_.end() ? kNone : found->second;
}

EmojiTable::Table EmojiTable::parse(std::string_view text) {
    Table table;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const auto tab = line.find('\t');
        if (tab == 0 || tab == std::string_view::npos) {
            continue;
        }
        std::vector<std::string> symbols;
        for (std::string_view rest = line.substr(tab + 1); !rest.empty();) {
            const auto space = std::min(rest.find(' '), rest.size());
            if (space > 0) {
                symbols.emplace_back(rest.substr(0, space));
            }
            rest.remove_prefix(std::min(space + 1, rest.size()));
        }
        if (!symbols.empty()) {
            // emplace keeps the first line for a word that appears twice.
            table.emplace(line.substr(0, tab), std::move(symbols));
        }
    }
    return table;
}

} // namespace mirvek::phrases
