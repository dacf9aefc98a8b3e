/*
 * Turns typed wubi codes into candidates from the lexicon's store. For a code, it takes the rows
 * of that exact code reordered by the user's past picks, then rows whose code extends it; for a
 * wildcard pattern, it takes the rows matching it. Blacklisted texts are removed last on both
 * paths. Two caches, the extending rows of short codes and each character's full code, are cleared
 * by forget_if_changed whenever the store's data version changes. learn queues a pick under
 * pick_key, which lookup reads back through user_words_for.
 */
#include "wubi/wubi_typing.h"

#include <algorithm>
#include <unordered_set>

#include "util/utf8.h"

namespace mirvek {
namespace {

// Learned words are looked up by the letters typed, which never hold a colon.
constexpr std::string_view kPickKeyPrefix = "wubi86:";
// Codes of up to two keys have their extending rows cached; longer codes query the store each
// time.
constexpr std::size_t kRememberedPrefixKeys = 2;

std::vector<WubiCandidate> without_blacklisted(const CikuDb &db, std::vector<WubiCandidate> candidates) {
    std::vector<std::string_view> texts;
    for (const WubiCandidate &c : candidates) {
        texts.push_back(c.text);
    }
    const ListedWords listed = db.listed_among(texts);
    std::erase_if(candidates, [&](const WubiCandidate &c) { return listed.blacklisted.count(c.text) != 0; });
    return candidates;
}

} // namespace

bool WubiTyping::is_code(std::string_view code) {
    return !code.empty() && code.size() <= kMaxCodeLength &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'y'; });
}

bool WubiTyping::is_pattern(std::string_view code) {
    // The first key must be a real code key, at least one kWildcard must appear, and every byte
    // must lie between a and kWildcard.
    return code.size() > 1 && code.size() <= kMaxCodeLength && is_code(code.substr(0, 1)) &&
           code.find(kWildcard) != std::string_view::npos &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= kWildcard; });
}

std::string WubiTyping::pick_key(std::string_view code) {
    std::string key(kPickKeyPrefix);
    // Worked: "ggll" becomes "wubi86:ggll".
    key += code;
    return key;
}

void WubiTyping::forget_if_changed() {
    const std::int64_t version = lexicon_.store().data_version();
    // Any change of the store's data version clears both caches, so the next read rebuilds them
    // from current data.
    if (version != main_version_) {
        full_codes_.clear();
        short_prefixes_.clear();
        main_version_ = version;
    }
}

std::vector<SearchRow> WubiTyping::longer_codes(std::string_view code) {
    const auto read = [&] {
        auto rows = lexicon_.store().query_wubi_extending(code, 2 * kLimit);
        return rows ? std::move(rows.value()) : std::vector<SearchRow>{};
    };
    if (code.size() > kRememberedPrefixKeys) {
        return read();
    }
    forget_if_changed();
    // try_emplace inserts an empty entry only for a new code, and only then is the store read;
    // later calls return a copy of the cached rows.
    const auto [at, added] = short_prefixes_.try_emplace(std::string(code));
    if (added) {
        at->second = read();
    }
    return at->second;
}

// Each text once, under the first code met, at most kLimit.
std::vector<WubiCandidate> WubiTyping::matching(std::string_view pattern) const {
    // known holds the keys before the first wildcard. Each wildcard becomes a one-character '?',
    // and the trailing '*' admits longer codes, so a, wildcard, c gives the glob "a?c*".
    const std::string_view known = pattern.substr(0, pattern.find(kWildcard));
    std::string glob(pattern);
    std::replace(glob.begin(), glob.end(), kWildcard, '?');
    glob += '*';
    auto rows = lexicon_.store().query_wubi_matching(known, glob, static_cast<std::int64_t>(pattern.size()),
                                                     2 * kLimit);
    if (!rows) {
        return {};
    }
    std::vector<WubiCandidate> out;
    std::unordered_set<std::string> seen;
    for (SearchRow &row : rows.value()) {
        // Twice kLimit rows are requested so that repeated texts, each kept only under its first
        // code, still leave room for kLimit results.
        if (static_cast<std::int64_t>(out.size()) < kLimit && seen.insert(row.value).second) {
            out.push_back({std::move(row.value), std::move(row.key)});
        }
    }
    return out;
}

std::vector<WubiCandidate> WubiTyping::lookup(std::string_view code) {
    const CikuDb &db = lexicon_.store();
    const CikuDb::Snapshot snapshot(db);
    if (is_pattern(code)) {
        return without_blacklisted(db, matching(code));
    }
    if (!is_code(code)) {
        return {};
    }
    std::vector<WubiCandidate> exact;
    for (const Candidate &c : or_empty(db.query_wubi(code, kLimit))) {
        exact.push_back({c.text, std::string(code)});
    }
    // Picks come most recent first; what was never picked keeps the table's order after them.
    const std::vector<LearnedWord> picks = db.user_words_for(pick_key(code));
    // A text's rank is its index among the picks, or picks.size() if it was never picked. Worked:
    // table order A, B, C with picks C, A ranks C 0, A 1 and B 2, giving C, A, B.
    const auto rank = [&](const WubiCandidate &c) {
        return std::find_if(picks.begin(), picks.end(), [&](const LearnedWord &p) { return p.value == c.text; }) -
               picks.begin();
    };
    std::stable_sort(exact.begin(), exact.end(),
                     [&](const WubiCandidate &a, const WubiCandidate &b) { return rank(a) < rank(b); });

    std::vector<WubiCandidate> out;
    std::unordered_set<std::string> seen;
    const auto add = [&](WubiCandidate candidate) {
        // Caps the list at kLimit and drops repeats, so an exact-code row wins over the same text
        // under a longer code.
        if (static_cast<std::int64_t>(out.size()) < kLimit && seen.insert(candidate.text).second) {
            out.push_back(std::move(candidate));
        }
    };
    for (WubiCandidate &c : exact) {
        add(std::move(c));
    }
    for (SearchRow &row : longer_codes(code)) {
        // Only strictly longer codes are added; rows of the typed code itself are left to the
        // exact list.
        if (row.key.size() > code.size()) {
            add({std::move(row.value), std::move(row.key)});
        }
    }
    return without_blacklisted(db, std::move(out));
}

std::vector<WubiCandidate> WubiTyping::by_pinyin(std::string_view pinyin) {
    std::vector<WubiCandidate> out;
    for (Candidate &c : lexicon_.query(pinyin)) {
        // Only single characters get a code; longer words keep an empty one.
        std::string code = utf8::char_count(c.text) == 1 ? full_code(c.text) : std::string();
        out.push_back({std::move(c.text), std::move(code)});
    }
    return out;
}

std::string WubiTyping::full_code(std::string_view character) {
    forget_if_changed();
    if (full_codes_.empty()) {
        // Between two codes of one length the heavier row decides.
        std::unordered_map<std::string, std::int64_t> weights;
        auto rows = lexicon_.store().wubi_character_codes();
        if (rows) {
            for (SearchRow &row : rows.value()) {
                // The longest code wins, then the heavier row. Worked: rows gg (5), ggll (1) and
                // ggla (3) for one character keep gg, then ggll because it is longer, then ggla
                // because 3 is heavier than 1.
                auto [at, added] = full_codes_.try_emplace(row.value, row.key);
                std::int64_t &weight = weights[row.value];
                const bool longer = row.key.size() > at->second.size();
                const bool heavier = row.key.size() == at->second.size() && row.weight > weight;
                if (added || longer || heavier) {
                    at->second = std::move(row.key);
                    weight = row.weight;
                }
            }
        }
    }
    const auto found = full_codes_.find(std::string(character));
    return found == full_codes_.end() ? std::string() : found->second;
}

void WubiTyping::learn(std::string_view code, std::string_view text) const {
    if (is_code(code) && !text.empty()) {
        lexicon_.store().queue_user_word(pick_key(code), text);
    }
}

} // namespace mirvek
