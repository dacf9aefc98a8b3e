#pragma once
// Typing by Wubi 86 codes: the candidates of a code as it grows key by key,
// with z standing for a key the user does not know, the characters of a
// pinyin reading with the codes that type them (looked up after a leading z),
// and the user's picks, which lead their code's list from then on. One per
// handle, used by one thread at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lexicon/lexicon.h"

namespace mirvek {

struct WubiCandidate {
    std::string text;
    // The code that types the text: its own code among the candidates of a
    // code, its full code after a pinyin lookup; empty when it has none.
    std::string code;
};

class WubiTyping {
public:
    static constexpr std::size_t kMaxCodeLength = 4;
    static constexpr std::int64_t kLimit = 50;
    // No code holds z: inside one it stands for any key.
    static constexpr char kWildcard = 'z';

    explicit WubiTyping(const Lexicon &lexicon) : lexicon_(lexicon) {}

    // Whether `code` is one to look up: one to four of the code keys a to y.
    static bool is_code(std::string_view code);
    // Whether `code` is a code of two to four keys with a wildcard after its
    // first key ("gz", "fzu").
    static bool is_pattern(std::string_view code);
    // The texts of exactly `code`, those the user picked first (the latest
    // pick leading), the others heaviest first; then the texts of the
    // longer codes beginning with it, heaviest first. Each text once, at
    // most kLimit; none for what is no code. A pattern lists the texts of
    // the codes it matches, heaviest first, then those of longer codes
    // beginning so, each with its own code. Blacklisted words are left out.
    std::vector<WubiCandidate> lookup(std::string_view code);
    // The pinyin query's candidates for `pinyin`, each character with its
    // full code.
    std::vector<WubiCandidate> by_pinyin(std::string_view pinyin);
    // The full code of a character: its longest code, the heaviest of
    // those; empty when the table has none.
    std::string full_code(std::string_view character);
    // The user chose `text` for `code`: queued with the learned words, under
    // a key no pinyin can be, so pinyin typing never offers it.
    void learn(std::string_view code, std::string_view text) const;
    // The learned-word key the picks of `code` are kept under.
    static std::string pick_key(std::string_view code);

private:
    // The rows of codes beginning with `code`, heaviest first, enough to
    // fill a list after any number of exact rows.
    std::vector<SearchRow> longer_codes(std::string_view code);
    std::vector<WubiCandidate> matching(std::string_view pattern) const;
    // Drops what was read from the main dictionary once it has changed.
    void forget_if_changed();

    const Lexicon &lexicon_;
    std::int64_t main_version_ = -1;
    // Character -> full code, read from the table at the first reverse lookup.
    std::unordered_map<std::string, std::string> full_codes_;
    // The longer codes of one and two keys: each sorts thousands of rows,
    // the cost of a first key.
    std::unordered_map<std::string, std::vector<SearchRow>> short_prefixes_;
};

} // namespace mirvek
