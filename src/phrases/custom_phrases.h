#pragma once
// The user's custom phrases: a text file of `key,order=phrase` lines, the
// format Fcitx5's pinyin users already keep. Typing exactly `key` offers the
// phrase at place `order` of the list. A line that is only `key,order=` starts
// a phrase of several lines, running to the next phrase line; a phrase
// starting with '#' expands variables ($year, ${month_cn}) when offered; a
// negative order keeps a phrase without offering it; lines starting with ';'
// or '#' are comments.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "util/result.h"

namespace mirvek::phrases {

// Places run from 1; a phrase further down than this is no place on a list.
inline constexpr int kMaxOrder = 100;
// More than this is read as its first lines only: a file the user did not
// mean as phrases (a log, a dump) must not cost a keystroke or the memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

struct CustomPhrase {
    std::string key;
    int order = 0;    // negative: kept in the file, not offered
    std::string text; // as written: a '#' phrase is not expanded yet
    std::size_t first_line = 0; // 1-based
    std::size_t last_line = 0;  // of its last continuation line
};

struct LineProblem {
    std::size_t line = 0; // 1-based
    std::string why;
};

struct CustomPhraseFile {
    std::vector<CustomPhrase> phrases;
    std::vector<LineProblem> problems; // each damaged line, skipped
};

// Any bytes: a line that is not UTF-8 is a problem of its own, the others read.
CustomPhraseFile parse_custom_phrases(std::string_view text);

// The file's first kMaxFileBytes (whole lines); a missing file holds nothing,
// an unreadable one is a failure.
Result<CustomPhraseFile> read_custom_phrases(const std::filesystem::path &path);

// The phrase as offered at `now`: a '#' phrase with its variables expanded
// (`$$` is a dollar sign; an unknown or unclosed variable stays as written),
// any other phrase as it is.
std::string expand(std::string_view text, const std::tm &now);

// Appends one phrase line, creating the file and its folder when missing.
// Every line already there stays byte for byte.
Status add_custom_phrase(const std::filesystem::path &path, std::string_view key, int order,
                         std::string_view text);
// Takes out the phrases of `key` whose text (as written) is `text`, their
// continuation lines included; returns how many. Other lines stay byte for byte.
Result<std::size_t> remove_custom_phrase(const std::filesystem::path &path, std::string_view key,
                                         std::string_view text);

// Where the user's file lives: $XDG_CONFIG_HOME/mirvek/customphrase, or
// ~/.config/mirvek/customphrase; nothing without either variable.
std::optional<std::filesystem::path> default_custom_phrase_path();

// The phrases of one followed file, for the typing thread: read again when
// the file's time or size changes, which costs one stat a lookup.
class CustomPhrases {
public:
    struct Offer {
        int order;
        std::string text;
    };

    // An empty path follows no file. Returns the phrases now offered.
    std::size_t follow(std::filesystem::path path);
    // The phrases of exactly `key`, by place, expanded at `now`. Two phrases
    // asking for one place take it in file order, the later one moving down.
    std::vector<Offer> lookup(std::string_view key, const std::tm &now);

private:
    void reload_if_changed();

    std::filesystem::path path_;
    struct Stamp {
        bool exists = false;
        std::time_t modified = 0;
        long modified_ns = 0;
        off_t size = 0;
        bool operator==(const Stamp &) const = default;
    };
    Stamp stamp_;
    std::unordered_map<std::string, std::vector<Offer>> by_key_;
};

} // namespace mirvek::phrases
