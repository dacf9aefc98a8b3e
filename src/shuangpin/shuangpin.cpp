/*
 * Reads double-pinyin schemes, which type each syllable as a pair of keys, and maps typed keys
 * back to syllables. parse_scheme and parse_spdat pass lines from for_each_line to a
 * SchemeBuilder, whose finish adds single-letter defaults, rejects initials that share a key and
 * rejects a scheme that leaves any syllable untyped; load_scheme_file picks the parser by the
 * first content line. encode picks a syllable's pair from explicit pair lines and from its
 * initial, final and zero-initial keys, and ShuangpinDecoder precomputes the reverse map from each
 * pair to its syllables. The syllable inventory and the set of finals are statics built on first
 * use.
 */
#include "shuangpin/shuangpin.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "syllable/syllables.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

// One shared syllable inventory, constructed on first use; every check and table below reads it.
const Syllables &syllables() {
    static const Syllables instance;
    return instance;
}

// Two-letter initials come first so that split takes zh from zhang rather than z, which would
// leave the final hang. y and w count as initials, so yan splits into y and an.
constexpr std::array<std::string_view, 23> kInitials = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g",
                                                         "k",  "h",  "j",  "q", "x", "r", "z", "c", "s", "y", "w"};

struct Split {
    std::string_view initial;
    std::string_view final;
};

// Returns the first initial that is a proper prefix of the syllable, with the rest as the final. A
// syllable with no such initial, such as ang, or one equal to an initial, comes back whole as the
// final with an empty initial.
Split split(std::string_view syllable) {
    for (const std::string_view initial : kInitials) {
        if (syllable.size() > initial.size() && syllable.starts_with(initial)) {
            return {initial, syllable.substr(initial.size())};
        }
    }
    return {{}, syllable};
}

// Every final that some inventory syllable has after split, built once. add_final accepts only
// these, and finish gives the single-letter ones their own letter.
const std::set<std::string, std::less<>> &known_finals() {
    static const std::set<std::string, std::less<>> finals = [] {
        std::set<std::string, std::less<>> all;
        for (const std::string_view syllable : syllables().inventory()) {
            all.emplace(split(syllable).final);
        }
        return all;
    }();
    return finals;
}

bool is_initial(std::string_view text) { return std::find(kInitials.begin(), kInitials.end(), text) != kInitials.end(); }
// The keys a pair may use are lowercase letters and ';'. Callers lowercase text before testing it.
bool is_key(char c) { return (c >= 'a' && c <= 'z') || c == ';'; }

// Gives the keys set for an initial or final, or an empty string when there are none, which makes
// the pair loops below produce nothing.
std::string keys_of(const std::map<std::string, std::string, std::less<>> &map, std::string_view what) {
    const auto it = map.find(what);
    return it == map.end() ? std::string{} : it->second;
}

// The pairs the tables give a syllable, the preferred one first.
std::vector<std::string> table_pairs(const ShuangpinScheme &scheme, std::string_view syllable) {
    // With an initial, the pairs are every initial key followed by every final key, in the order
    // the keys were given, so the first key of each makes the preferred pair. A final with no keys
    // yields no pairs at all.
    const auto [initial, final] = split(syllable);
    const std::string final_keys = keys_of(scheme.final_keys, final);
    std::vector<std::string> pairs;
    // Keeps only the first occurrence of a pair, so earlier, preferred pairs hold their place.
    const auto add = [&](char first, char second) {
        std::string pair{first, second};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
            pairs.push_back(std::move(pair));
        }
    };
    if (!initial.empty()) {
        for (const char first : keys_of(scheme.initial_keys, initial)) {
            for (const char second : final_keys) {
                add(first, second);
            }
        }
        return pairs;
    }
    // For zero-initial syllables under spelt, a final of one or two letters is typed as its first
    // and last letter, so ai gives ai and a gives aa. A longer final, and any final under
    // first-letter, is its first letter plus each final key, so ang with final key h gives ah. A
    // fixed-key scheme skips this and relies on the zero keys alone.
    if (scheme.zero_style == ZeroInitialStyle::Spelt && final.size() <= 2) {
        add(final[0], final.back());
    } else if (scheme.zero_style != ZeroInitialStyle::FixedKey) {
        for (const char second : final_keys) {
            add(final[0], second);
        }
    }
    // Zero keys come last in all three styles: with key o and final key h, ang also gets oh. Under
    // spelt and first-letter these extra pairs exist only when the zero line listed keys.
    for (const char first : scheme.zero_keys) {
        for (const char second : final_keys) {
            add(first, second);
        }
    }
    return pairs;
}

// Every pair of the scheme and the syllables it reads, each syllable's
// preferred pair ranking it before syllables the pair reads as an alternative.
ShuangpinDecoder::ReadingTable reading_table(const ShuangpinScheme &scheme) {
    // Explicit pair lines are copied first and win, and a pair they claim never gains derived
    // readings.
    ShuangpinDecoder::ReadingTable table(scheme.syllable_pairs.begin(), scheme.syllable_pairs.end());
    std::map<std::string, std::vector<std::string>, std::less<>> alternatives;
    for (const std::string_view syllable : syllables().inventory()) {
        const std::optional<std::string> preferred = encode(scheme, syllable);
        // A derived pair goes straight into the table for the syllable that prefers it, in
        // inventory order. For syllables that reach it only as an alternative, it goes to the side
        // list.
        for (const std::string &pair : table_pairs(scheme, syllable)) {
            if (!scheme.syllable_pairs.contains(pair)) {
                (pair == preferred ? table[pair] : alternatives[pair]).emplace_back(syllable);
            }
        }
    }
    // Alternatives are appended after the preferred readings, so a pair that one syllable prefers
    // and another reaches only as an alternative lists the first syllable, then the second.
    for (auto &[pair, more] : alternatives) {
        auto &readings = table[pair];
        readings.insert(readings.end(), more.begin(), more.end());
    }
    return table;
}

} // namespace

// Returns the pair typed for a syllable. It tries, in turn, a pair line naming the syllable first,
// then the first derived pair that no pair line has claimed, then any pair line listing it later.
// Gives nullopt for text outside the inventory and for a syllable none of these reach.
std::optional<std::string> encode(const ShuangpinScheme &scheme, std::string_view syllable) {
    if (!syllables().is_syllable(syllable)) {
        return std::nullopt;
    }
    for (const auto &[pair, readings] : scheme.syllable_pairs) {
        if (!readings.empty() && readings.front() == syllable) {
            return pair;
        }
    }
    for (std::string &pair : table_pairs(scheme, syllable)) {
        if (!scheme.syllable_pairs.contains(pair)) {
            return std::move(pair);
        }
    }
    // A pair listed for several syllables, this one not first.
    for (const auto &[pair, readings] : scheme.syllable_pairs) {
        if (std::find(readings.begin(), readings.end(), syllable) != readings.end()) {
            return pair;
        }
    }
    return std::nullopt;
}

// Collects the syllables encode cannot type, sorted so the failure message in finish lists them in
// order.
std::vector<std::string> unreachable_syllables(const ShuangpinScheme &scheme) {
    std::vector<std::string> missing;
    for (const std::string_view syllable : syllables().inventory()) {
        if (!encode(scheme, syllable)) {
            missing.emplace_back(syllable);
        }
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

// table_ is built from the member scheme_ because the parameter has already been moved from. C++
// initialises members in declaration order, so scheme_ must be declared before table_.
ShuangpinDecoder::ShuangpinDecoder(ShuangpinScheme scheme)
    : scheme_(std::move(scheme)), table_(reading_table(scheme_)) {}

// Reads the keys two at a time from the start, with no backtracking. A full pair with no entry in
// the table stops decoding and records its offset in unread_from. A lone trailing key becomes a
// piece holding the initials it could start, and it too stops decoding when it can start nothing.
ShuangpinDecoded ShuangpinDecoder::decode(std::string_view keys) const {
    ShuangpinDecoded decoded;
    for (std::size_t at = 0; at < keys.size(); at += 2) {
        ShuangpinPiece piece;
        piece.begin = at;
        piece.keys = std::string(keys.substr(at, 2));
        if (piece.keys.size() == 2) {
            const auto it = table_.find(piece.keys);
            if (it == table_.end()) {
                decoded.unread_from = at;
                break;
            }
            piece.syllables = it->second;
        } else {
            // A lone key is a syllable half typed. It lists every initial that has that key, plus
            // an empty initial when some pair beginning with the key reads a zero-initial
            // syllable. For example, with initial sh = u, the key u lists sh among its initials.
            const char key = piece.keys[0];
            for (const auto &[initial, initial_keys] : scheme_.initial_keys) {
                if (initial_keys.find(key) != std::string::npos) {
                    piece.initials.push_back(initial);
                }
            }
            const bool starts_zero_initial = std::any_of(table_.begin(), table_.end(), [&](const auto &entry) {
                return entry.first[0] == key && std::any_of(entry.second.begin(), entry.second.end(),
                                                            [](const std::string &s) { return split(s).initial.empty(); });
            });
            if (starts_zero_initial) {
                // An empty string among the initials stands for the zero initial.
                piece.initials.emplace_back();
            }
            if (piece.initials.empty()) {
                decoded.unread_from = at;
                break;
            }
        }
        decoded.pieces.push_back(std::move(piece));
    }
    return decoded;
}

// Builds a fresh decoder, and so a fresh reading table, on every call.
ShuangpinDecoded decode(const ShuangpinScheme &scheme, std::string_view keys) {
    return ShuangpinDecoder(scheme).decode(keys);
}

namespace {

// Formats a message as "line N: problem". N counts every line of the file, blank and comment lines
// included.
Failure line_failure(std::size_t line, std::string_view problem) {
    return Failure{"line " + std::to_string(line) + ": " + std::string(problem)};
}

// Collects a scheme line by line from either file format and checks it as a
// whole at the end; each entry remembers its line for the messages.
class SchemeBuilder {
public:
    // Rejects names outside the 23 initials before any keys are stored.
    std::optional<Failure> add_initial(std::size_t line, std::string_view initial, std::string_view keys) {
        if (!is_initial(initial)) {
            return line_failure(line, "unknown initial \"" + std::string(initial) + "\"");
        }
        return add_keys(line, "initial", initial, keys, scheme_.initial_keys);
    }
    // Only finals that some inventory syllable has are accepted, so a misspelt final fails here
    // rather than later as unreachable syllables.
    std::optional<Failure> add_final(std::size_t line, std::string_view final, std::string_view keys) {
        if (!known_finals().contains(final)) {
            return line_failure(line, "unknown final \"" + std::string(final) + "\"");
        }
        return add_keys(line, "final", final, keys, scheme_.final_keys);
    }
    // Each pair may come from one line only, and the error names the syllable it already types and
    // that line. The pair is lowercased, so AB and ab are the same pair. One syllable may still
    // get several pair lines, each with a different pair.
    std::optional<Failure> add_pair(std::size_t line, std::string_view syllable, std::string_view pair) {
        if (!syllables().is_syllable(syllable)) {
            return line_failure(line, "unknown syllable \"" + std::string(syllable) + "\"");
        }
        const std::string lower = lowered(pair);
        if (lower.size() != 2 || !is_key(lower[0]) || !is_key(lower[1])) {
            return line_failure(line, "\"" + std::string(pair) + "\" is not two keys (letters or ;)");
        }
        auto &readings = scheme_.syllable_pairs[lower];
        if (!readings.empty()) {
            return line_failure(line, "duplicate pair " + lower + ": it already types " + readings.front() + " (line " +
                                          std::to_string(pair_lines_[lower]) + ")");
        }
        readings.emplace_back(syllable);
        pair_lines_[lower] = line;
        return std::nullopt;
    }
    std::optional<Failure> set_zero(std::size_t line, ZeroInitialStyle style, std::string_view keys) {
        if (zero_line_ != 0) {
            return line_failure(line, "duplicate zero-initial rule (line " + std::to_string(zero_line_) + ")");
        }
        scheme_.zero_style = style;
        scheme_.zero_keys = lowered(keys);
        // The style and keys are stored before the keys are checked. A bad key fails the whole
        // parse, so this partial state is never finished.
        for (const char key : scheme_.zero_keys) {
            if (!is_key(key)) {
                return line_failure(line, std::string("\"") + key + "\" is not a key (letters or ;)");
            }
        }
        zero_line_ = line;
        return std::nullopt;
    }
    void set_name(std::string_view name) { scheme_.name = name; }
    bool has_zero_rule() const { return zero_line_ != 0; }

    // Single-letter initials and finals not given are typed by their own
    // letter; then no two initials may share a key (nor with a fixed
    // zero-initial key) and every syllable must be reachable.
    Result<ShuangpinScheme> finish() {
        // try_emplace leaves given keys alone, so an initial with its own line keeps its keys. An
        // initial never mentioned, such as b, is typed by its own letter.
        for (const std::string_view initial : kInitials) {
            if (initial.size() == 1) {
                scheme_.initial_keys.try_emplace(std::string(initial), std::string(initial));
            }
        }
        // Multi-letter finals get no default. One without keys has no derived pairs, and its
        // syllables fail the reachability check unless pair lines cover them.
        for (const std::string &final : known_finals()) {
            if (final.size() == 1) {
                scheme_.final_keys.try_emplace(final, final);
            }
        }
        struct Owner {
            std::string what;
            std::size_t line;
        };
        // Maps each first-position key to whatever took it. Zero-initial keys claim first, then
        // initials in the map's key order. Finals are not checked, so two finals may share a key.
        std::map<char, Owner> owner;
        for (const char key : scheme_.zero_keys) {
            owner[key] = {"the zero-initial rule", zero_line_};
        }
        for (const auto &[initial, keys] : scheme_.initial_keys) {
            const std::size_t line = key_lines_.contains(initial) ? key_lines_[initial] : 0;
            for (const char key : keys) {
                const Owner claim{"initial " + initial, line};
                const auto [it, added] = owner.emplace(key, claim);
                if (!added) {
                    // Named by the line that came first, reported at the later one.
                    const bool held_first = it->second.line <= claim.line;
                    const Owner &first = held_first ? it->second : claim;
                    const Owner &second = held_first ? claim : it->second;
                    return line_failure(second.line, std::string("key ") + key + " types both " + first.what + " and " + second.what);
                }
            }
        }
        // Reachability is checked last, on the completed scheme, because the defaults and every
        // pair line decide it.
        const std::vector<std::string> missing = unreachable_syllables(scheme_);
        if (!missing.empty()) {
            std::string list;
            for (const std::string &syllable : missing) {
                list += (list.empty() ? "" : " ") + syllable;
            }
            return Failure{"no key pair types the syllables " + list};
        }
        // Moves the scheme out, so each builder is meant to be finished once.
        return std::move(scheme_);
    }

private:
    // Folds only ASCII A to Z. Other bytes, UTF-8 sequences included, pass through unchanged and
    // then fail is_key.
    static std::string lowered(std::string_view text) {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        return lower;
    }

    // Keys from repeated lines for the same initial or final add up in one string, which is how
    // parse_spdat builds a set from one key per line. Spaces are skipped, so "v v" and "vv" both
    // fail on the second v as a duplicate. The line recorded is the first one for that name.
    std::optional<Failure> add_keys(std::size_t line, std::string_view kind, std::string_view what, std::string_view keys,
                                    std::map<std::string, std::string, std::less<>> &map) {
        std::string &given = map[std::string(what)];
        for (const char key : lowered(keys)) {
            if (key == ' ') {
                continue;
            }
            if (!is_key(key)) {
                return line_failure(line, std::string("\"") + key + "\" is not a key (letters or ;)");
            }
            if (given.find(key) != std::string::npos) {
                return line_failure(line, "duplicate key " + std::string(1, key) + " for " + std::string(kind) + " " +
                                              std::string(what) + " (line " + std::to_string(key_lines_[std::string(what)]) + ")");
            }
            given += key;
        }
        // Fails only when no line so far has given a key for this name.
        if (given.empty()) {
            return line_failure(line, "no key given for " + std::string(kind) + " " + std::string(what));
        }
        key_lines_.try_emplace(std::string(what), line);
        return std::nullopt;
    }

    ShuangpinScheme scheme_;
    std::map<std::string, std::size_t> key_lines_;
    std::map<std::string, std::size_t> pair_lines_;
    std::size_t zero_line_ = 0;
};

// Calls `each(line_number, trimmed_line)` for every line that is neither
// blank nor a comment, after checking the text is UTF-8 and not empty.
template <class Each>
std::optional<Failure> for_each_line(std::string_view text, Each &&each) {
    std::size_t number = 0;
    bool any = false;
    std::size_t begin = 0;
    // Splits on newline. Text ending in a newline yields no extra empty line, since the loop stops
    // once begin reaches the end.
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view raw = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        // Every line, comments included, must be UTF-8, so the reported line points at the bad
        // bytes.
        if (!utf8::is_valid(raw)) {
            return line_failure(number, "not UTF-8 text (save the file as UTF-8)");
        }
        std::string_view line = utf8::trim(raw);
        // A byte order mark is dropped only from the first line.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line = utf8::trim(line.substr(3));
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        any = true;
        if (std::optional<Failure> failure = each(number, line)) {
            return failure;
        }
    }
    // Text that is empty, or holds only blank and comment lines, is refused.
    if (!any) {
        return Failure{"the file is empty"};
    }
    return std::nullopt;
}

struct Assignment {
    std::string_view left;
    std::string_view right;
};

// Splits at the first '=', so the value may itself contain '='. Both sides are trimmed, and either
// may be empty.
std::optional<Assignment> assignment(std::string_view line) {
    const std::size_t equal = line.find('=');
    if (equal == std::string_view::npos) {
        return std::nullopt;
    }
    return Assignment{utf8::trim(line.substr(0, equal)), utf8::trim(line.substr(equal + 1))};
}

// Maps the word after "zero =" to a style; the words must match exactly, case included.
std::optional<ZeroInitialStyle> zero_style_named(std::string_view name) {
    if (name == "key") {
        return ZeroInitialStyle::FixedKey;
    }
    if (name == "spelt") {
        return ZeroInitialStyle::Spelt;
    }
    if (name == "first-letter") {
        return ZeroInitialStyle::FirstLetter;
    }
    return std::nullopt;
}

} // namespace

// Each line is "kind [what] = value", where kind ends at the first space of the left side. For
// example, "initial zh = v" gives kind initial, what zh and value v.
Result<ShuangpinScheme> parse_scheme(std::string_view text) {
    SchemeBuilder builder;
    bool named = false;
    const std::optional<Failure> failure = for_each_line(text, [&](std::size_t line, std::string_view content) -> std::optional<Failure> {
        const std::optional<Assignment> a = assignment(content);
        if (!a) {
            return line_failure(line, "expected \"what = keys\"");
        }
        const std::size_t space = a->left.find(' ');
        const std::string_view kind = a->left.substr(0, space);
        const std::string_view what = space == std::string_view::npos ? std::string_view{} : utf8::trim(a->left.substr(space));
        // A name line needs a value, and a later name line replaces an earlier one.
        if (kind == "name" && what.empty() && !a->right.empty()) {
            builder.set_name(a->right);
            named = true;
            return std::nullopt;
        }
        if (kind == "zero" && what.empty()) {
            // The value splits into a style word and optional keys, so "zero = key o" gives
            // FixedKey with keys o. key demands keys; spelt and first-letter accept extra keys,
            // which add zero-key pairs.
            const std::size_t gap = a->right.find(' ');
            const std::optional<ZeroInitialStyle> style = zero_style_named(a->right.substr(0, gap));
            const std::string_view keys = gap == std::string_view::npos ? std::string_view{} : utf8::trim(a->right.substr(gap));
            if (!style || (*style == ZeroInitialStyle::FixedKey && keys.empty())) {
                return line_failure(line, "expected \"zero = key <keys>\", \"zero = spelt\" or \"zero = first-letter\"");
            }
            return builder.set_zero(line, *style, keys);
        }
        if (kind == "initial") {
            return builder.add_initial(line, what, a->right);
        }
        if (kind == "final") {
            return builder.add_final(line, what, a->right);
        }
        if (kind == "pair") {
            return builder.add_pair(line, what, a->right);
        }
        return line_failure(line, "unknown line \"" + std::string(a->left) + "\" (name, zero, initial, final or pair)");
    });
    if (failure) {
        return *failure;
    }
    // Both a name line and a zero line are required before the builder's whole-scheme checks run.
    if (!named) {
        return Failure{"missing the \"name = …\" line"};
    }
    if (!builder.has_zero_rule()) {
        return Failure{"missing the \"zero = …\" line"};
    }
    return builder.finish();
}

// Reads the sectioned profile format. [方案] gives the name, [零声母标识] the zero rule, [声母] and [韵母]
// one key per line for initials and finals, and [音节] explicit pairs.
Result<ShuangpinScheme> parse_spdat(std::string_view text) {
    // Profiles naming a built-in scheme stand for it, whatever else they list.
    static const std::map<std::string_view, std::string_view> kBuiltinNames = {
        {"自然码", "ziranma"}, {"微软", "microsoft"}, {"紫光", "ziguang"}, {"拼音加加", "jiajia"},
        {"智能ABC", "abc"},    {"小鹤", "xiaohe"}};
    SchemeBuilder builder;
    std::string section;
    std::set<std::string> sections;
    std::optional<std::string> builtin;
    const std::optional<Failure> failure = for_each_line(text, [&](std::size_t line, std::string_view content) -> std::optional<Failure> {
        // A bracketed line switches the section. Sections may repeat, and the lines that follow go
        // to the current one.
        if (content.starts_with('[') && content.ends_with(']')) {
            section = content.substr(1, content.size() - 2);
            if (section != "方案" && section != "零声母标识" && section != "声母" && section != "韵母" && section != "音节") {
                return line_failure(line, "unknown section [" + section + "]");
            }
            sections.insert(section);
            return std::nullopt;
        }
        const std::optional<Assignment> a = assignment(content);
        if (!a) {
            return line_failure(line, "expected \"name=value\"");
        }
        if (section.empty()) {
            return line_failure(line, "line outside any section");
        }
        if (section == "方案") {
            if (a->left != "方案名称") {
                return line_failure(line, "expected \"方案名称=…\"");
            }
            builder.set_name(a->right);
            // A name found in kBuiltinNames is remembered. The rest of the file is still parsed
            // and must be valid, but its content is then discarded.
            if (const auto it = kBuiltinNames.find(a->right); it != kBuiltinNames.end()) {
                builtin = it->second;
            }
            return std::nullopt;
        }
        if (section == "零声母标识") {
            if (!a->left.empty()) {
                return line_failure(line, "expected \"=<keys>\"");
            }
            std::string keys(a->right);
            // In the zero section a '*' marks spelt and is removed, and the other characters
            // become zero keys. For example, =* gives spelt with no keys, = gives key o, and =*q
            // gives spelt plus key q.
            const bool spelt = std::erase(keys, '*') > 0;
            return builder.set_zero(line, spelt ? ZeroInitialStyle::Spelt : ZeroInitialStyle::FixedKey, keys.empty() && !spelt ? "o" : keys);
        }
        if (section == "音节") {
            return builder.add_pair(line, a->left, a->right);
        }
        // Initials and finals take exactly one byte of key per line, so a key given as several
        // bytes, or none, fails here.
        if (a->right.size() != 1) {
            return line_failure(line, "\"" + std::string(a->right) + "\" is not one key");
        }
        return section == "声母" ? builder.add_initial(line, a->left, a->right) : builder.add_final(line, a->left, a->right);
    });
    if (failure) {
        return *failure;
    }
    // Every id in kBuiltinNames is in kBuiltinSchemes, so the lookup finds a text, and the
    // profile's own lines go unused.
    if (builtin) {
        return *builtin_scheme(*builtin);
    }
    // Without a built-in name, both the initial and the final sections must appear.
    for (const char *required : {"声母", "韵母"}) {
        if (!sections.contains(required)) {
            return Failure{std::string("missing section [") + required + "]"};
        }
    }
    // A profile with no zero section falls back to key o.
    if (!builder.has_zero_rule()) {
        (void)builder.set_zero(0, ZeroInitialStyle::FixedKey, "o");
    }
    return builder.finish();
}

// Reads the whole file as bytes and prefixes any error with the path.
Result<ShuangpinScheme> load_scheme_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Failure{path + ": cannot be read"};
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // An sp.dat profile opens with a section header; ours never has one.
    bool spdat = false;
    // The format is decided by the first line that is neither blank nor a comment. A leading '['
    // means the profile format and anything else the scheme format, so a file whose first content
    // line is [声母] goes to parse_spdat.
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        const std::string_view trimmed = utf8::trim(std::string_view(line).substr(line.starts_with("\xEF\xBB\xBF") ? 3 : 0));
        if (!trimmed.empty() && !trimmed.starts_with('#')) {
            spdat = trimmed.starts_with('[');
            break;
        }
    }
    Result<ShuangpinScheme> scheme = spdat ? parse_spdat(content) : parse_scheme(content);
    if (!scheme) {
        return Failure{path + ": " + scheme.error()};
    }
    return scheme;
}
} // namespace mirvek
