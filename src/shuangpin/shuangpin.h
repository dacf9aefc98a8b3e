#pragma once
// Shuangpin (double pinyin): every syllable typed as two keys, an initial's
// key then a final's key. A scheme is data: the built-in ones are texts in
// the scheme file format, and users bring their own as files (ours, or the
// sp.dat profiles of the Fcitx5 world).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace mirvek {

// How a syllable without an initial (an, er, ou, a) is typed.
enum class ZeroInitialStyle {
    // A fixed first key, then the final's key: "o" + key of "an".
    FixedKey,
    // One-letter finals doubled (aa), two-letter ones spelt (an, er), longer
    // ones their first letter and then their key (ang: a + key of "ang").
    Spelt,
    // The final's first letter, then its key (an: a + key of "an").
    FirstLetter,
};

struct ShuangpinScheme {
    std::string name;
    // Every initial (b … w, zh, ch, sh) to its keys, the first one preferred.
    std::map<std::string, std::string, std::less<>> initial_keys;
    // Every final to its keys; several finals may share a key.
    std::map<std::string, std::string, std::less<>> final_keys;
    // Syllables typed by an explicit pair: such a pair reads only the
    // syllables listed for it, whatever the tables say; the first pair of a
    // syllable is the one it is typed with.
    std::map<std::string, std::vector<std::string>, std::less<>> syllable_pairs;
    ZeroInitialStyle zero_style = ZeroInitialStyle::FixedKey;
    // The fixed first keys of zero-initial syllables (FixedKey; sp.dat may
    // give them alongside Spelt).
    std::string zero_keys = "o";
};

// The ids of the built-in schemes: ziranma, xiaohe, microsoft, sogou, abc,
// jiajia, ziguang, gbt34947.
const std::vector<std::string_view> &builtin_scheme_ids();
std::optional<ShuangpinScheme> builtin_scheme(std::string_view id);

// One key pair, or an odd last key, of typed keys.
struct ShuangpinPiece {
    std::size_t begin = 0;
    std::string keys;
    // The syllables a pair stands for, best first; empty for an odd last key.
    std::vector<std::string> syllables;
    // For an odd last key: the initials it starts ("" for a zero-initial
    // syllable's first key), the syllable being incomplete.
    std::vector<std::string> initials;
    bool complete() const { return !syllables.empty(); }
};

struct ShuangpinDecoded {
    std::vector<ShuangpinPiece> pieces;
    // Where decoding stopped at keys that are no pair (or no first key) of
    // the scheme; the keys from there on are the caller's to keep as letters.
    std::optional<std::size_t> unread_from;
};

ShuangpinDecoded decode(const ShuangpinScheme &scheme, std::string_view keys);

// A scheme with its table of pairs made once, for decoding on every
// keystroke: making the table reads every syllable of the inventory.
class ShuangpinDecoder {
public:
    using ReadingTable = std::map<std::string, std::vector<std::string>, std::less<>>;

    explicit ShuangpinDecoder(ShuangpinScheme scheme);
    const ShuangpinScheme &scheme() const { return scheme_; }
    ShuangpinDecoded decode(std::string_view keys) const;

private:
    ShuangpinScheme scheme_;
    ReadingTable table_;
};
// The two keys a syllable is typed with; nullopt for text that is no
// syllable, or one the scheme cannot type.
std::optional<std::string> encode(const ShuangpinScheme &scheme, std::string_view syllable);
// The inventory's syllables no key pair of the scheme reaches.
std::vector<std::string> unreachable_syllables(const ShuangpinScheme &scheme);

// The scheme file format of docs/shuangpin.md.
Result<ShuangpinScheme> parse_scheme(std::string_view text);
// libime's sp.dat profile format.
Result<ShuangpinScheme> parse_spdat(std::string_view text);
// Either format, told apart by its first line; errors name the file's line.
Result<ShuangpinScheme> load_scheme_file(const std::string &path);

} // namespace mirvek
