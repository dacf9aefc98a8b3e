// Read side of the main dictionary: one statement per lookup, rows best first.
#include <algorithm>
#include <unordered_set>

#include "db/ciku_db.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

using db::Statement;

// Reads (text, integer) rows from columns `text_col` and `weight_col`,
// skipping rows stored with other classes and stopping at a stepping error.
template <class Keep>
void read_candidates(Statement &stmt, int text_col, int weight_col, Candidates &out, Keep &&keep) {
    // Stepping stops on the first non-row result, so an error part way through ends the loop
    // quietly: the rows already read stay in `out`, and select_candidates still returns them as a
    // success.
    while (stmt.step() == Statement::Step::Row) {
        const auto text = stmt.text(text_col);
        const auto weight = stmt.integer(weight_col);
        // A row dropped here has already counted toward the statement's LIMIT, so the list can
        // come back shorter than the limit even when more matching rows exist.
        if (text && weight && keep(stmt)) {
            out.push_back({std::string(*text), *weight});
        }
    }
}

// Arguments bind in order as ?1, ?2, …; column 0 is read as the text and column 1 as the weight. A
// failed prepare passes its own failure on, while a failed bind reports the connection's latest
// message.
template <class... Args>
Result<Candidates> select_candidates(const db::Connection &conn, std::string_view sql, const Args &...args) {
    auto stmt = conn.prepare(sql);
    if (!stmt) {
        return stmt.failure();
    }
    if (!stmt->bind_all(args...)) {
        return Failure{conn.message()};
    }
    Candidates out;
    read_candidates(stmt.value(), 0, 1, out, [](const Statement &) { return true; });
    return out;
}

} // namespace

// Gives the exclusive upper bound for a "key >= prefix AND key < next" range. Trailing 'z's are
// dropped, then the last remaining character is raised by one code point: "zhz" becomes "zh", then
// "zi"; "zz" becomes nothing, then "{", the character after 'z'. An empty prefix gives an empty
// bound, and the range [ "", "" ) matches no row.
std::string next_prefix(std::string_view prefix) {
    if (prefix.empty()) {
        return {};
    }
    // Working on decoded code points lets a prefix that ends in a Chinese character step to the
    // next code point rather than to a raw byte.
    std::vector<char32_t> chars = utf8::decode(prefix);
    while (!chars.empty() && chars.back() == U'z') {
        chars.pop_back();
    }
    if (chars.empty()) {
        return "{";
    }
    const char32_t next = chars.back() + 1;
    if (next <= 0x10FFFF && !(next >= 0xD800 && next <= 0xDFFF)) {
        chars.back() = next;
    }
    std::string out;
    for (const char32_t c : chars) {
        utf8::append(out, c);
    }
    return out;
}

// A negative version is what prefix_lookup treats as having no usable version.
std::int64_t CikuDb::data_version() const { return main_.data_version(); }

// Rows of equal weight are ordered by value, so the same key always gives the same list.
Result<Candidates> CikuDb::query_phrase(std::string_view key, std::int64_t limit) const {
    return select_candidates(main_, "SELECT value, weight FROM phrase WHERE key=?1 ORDER BY weight DESC, value LIMIT ?2", key,
                             limit);
}

// SQLite's LENGTH counts characters in text, so only single-character entries come back.
Result<Candidates> CikuDb::query_pinyin(std::string_view key, std::int64_t limit) const {
    return select_candidates(
        main_, "SELECT value, weight FROM pinyin WHERE key=?1 AND LENGTH(value)=1 ORDER BY weight DESC, value LIMIT ?2", key,
        limit);
}

Result<std::int64_t> CikuDb::character_weight(std::string_view character) const {
    // The sum runs over every reading of the character. COALESCE turns "no rows" into 0, so an
    // unknown character gets weight 0 rather than an error.
    auto stmt = main_.prepare("SELECT COALESCE(SUM(weight), 0) FROM pinyin WHERE value=?1");
    if (!stmt) {
        return stmt.failure();
    }
    if (!stmt->bind(1, character) || stmt->step() != Statement::Step::Row) {
        return Failure{main_.message()};
    }
    return stmt->integer(0).value_or(0);
}

Result<Candidates> CikuDb::query_pinyin_jp(std::string_view jp, std::int64_t limit) const {
    return select_candidates(
        main_, "SELECT value, weight FROM pinyin WHERE jp=?1 AND LENGTH(value)=1 ORDER BY weight DESC, value LIMIT ?2", jp,
        limit);
}

Result<Candidates> CikuDb::query_phrase_by_jp(std::string_view jp, std::int64_t limit) const {
    return select_candidates(main_, "SELECT value, weight FROM phrase WHERE jp=?1 ORDER BY weight DESC, value LIMIT ?2", jp,
                             limit);
}

// GLOB matches case-sensitively, with * and ? as wildcards, so the caller's pattern narrows the
// abbreviation's rows by full key.
Result<Candidates> CikuDb::query_phrase_by_jp_matching(std::string_view jp, std::string_view key_pattern,
                                                      std::int64_t limit) const {
    return select_candidates(main_,
                             "SELECT value, weight FROM phrase WHERE jp=?1 AND key GLOB ?2 ORDER BY weight DESC, value "
                             "LIMIT ?3",
                             jp, key_pattern, limit);
}

Result<Candidates> CikuDb::prefix_lookup(const char *sql, std::string_view prefix, std::int64_t limit) const {
    const auto run = [&] {
        return select_candidates(main_, sql, prefix, std::string_view(next_prefix(prefix)), limit);
    };
    // Only prefixes of at most two bytes are memoized. These match the widest key ranges, and
    // longer prefixes always run directly.
    constexpr std::size_t kShortPrefix = 2;
    if (prefix.size() > kShortPrefix) {
        return run();
    }
    // With no version to compare against, nothing could tell when a stored answer went stale, so
    // the query runs without the memo.
    const std::int64_t now = data_version();
    if (now < 0) {
        return run();
    }
    // Any change in the dictionary's version drops every stored answer at once.
    if (now != range_memo_.data_version) {
        range_memo_.answers.clear();
        range_memo_.data_version = now;
    }
    // The NUL separators keep distinct (sql, prefix, limit) triples from joining into the same
    // key.
    std::string memo_key = std::string(sql).append(1, '\0').append(prefix).append(1, '\0').append(std::to_string(limit));
    if (const auto found = range_memo_.answers.find(memo_key); found != range_memo_.answers.end()) {
        return found->second;
    }
    auto answer = run();
    // Failures are not stored, so the next call with the same key tries the query again.
    if (answer) {
        range_memo_.answers.emplace(std::move(memo_key), answer.value());
    }
    return answer;
}

Result<Candidates> CikuDb::query_pinyin_prefix_top(std::string_view prefix, std::int64_t limit) const {
    return prefix_lookup("SELECT value, weight FROM pinyin WHERE key >= ?1 AND key < ?2 AND LENGTH(value)=1 "
                         "ORDER BY weight DESC, value LIMIT ?3",
                         prefix, limit);
}

Result<Candidates> CikuDb::query_phrase_by_key_prefix(std::string_view prefix, std::int64_t limit) const {
    return prefix_lookup("SELECT value, weight FROM phrase WHERE key >= ?1 AND key < ?2 ORDER BY weight DESC, value LIMIT ?3",
                         prefix, limit);
}

Result<Candidates> CikuDb::query_phrase_by_key_prefix_jp(std::string_view prefix, std::string_view jp,
                                                        std::int64_t limit) const {
    // +jp: the key's range is narrow, while an abbreviation's rows (zg) run
    // to thousands. The few rows left are ranked here: SQLite would build a
    // temporary table to sort them, on every keystroke.
    auto found = select_candidates(main_, "SELECT value, weight FROM phrase WHERE +jp=?1 AND key >= ?2 AND key < ?3",
                                   jp, prefix, std::string_view(next_prefix(prefix)));
    if (found) {
        Candidates &rows = found.value();
        // A negative limit keeps nothing. Otherwise the rows are ranked with weight_order, and
        // only the first `kept` are fully sorted when there are more rows than that.
        const auto kept = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
        if (rows.size() > kept) {
            std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end(), weight_order);
            rows.resize(kept);
        } else {
            std::sort(rows.begin(), rows.end(), weight_order);
        }
    }
    return found;
}

Result<Candidates> CikuDb::query_phrase_reverse_mixed(std::string_view head, std::string_view tail,
                                                      std::int64_t limit) const {
    // The abbreviation has one letter for the head plus one per syllable of
    // the tail, which is full pinyin whenever this lookup is made.
    static const Syllables syllables;
    // With head "z" and a tail that splits into one syllable, jp must be exactly 2 characters long
    // and fall in [z, {).
    const auto tail_syllables = static_cast<std::int64_t>(syllables.segment(tail).size());
    const std::string upper = next_prefix(head);
    // Twenty times the limit is fetched because rows whose key does not end with the tail are
    // dropped afterwards, once they are already read.
    const std::int64_t fetch = limit * 20;
    const std::size_t tail_chars = utf8::char_count(tail);

    // Both branches assign this statement; `bound` records whether its parameters were set.
    Result<db::Statement> stmt = Failure{};
    bool bound = false;
    // When the tail has at least three characters, SQL already requires the key's last three
    // characters to match, which cuts down the rows to check before the ends_with test.
    if (tail_chars >= 3) {
        stmt = main_.prepare("SELECT value, key, weight FROM phrase              "
                             "WHERE substr(key,-3) = ?1 AND jp >= ?2 AND jp < ?3 AND length(jp) = ?4              "
                             "ORDER BY weight DESC, value LIMIT ?5");
        if (stmt) {
            // The byte offset past the first n-3 characters leaves exactly the tail's last three
            // characters, however many bytes each one takes.
            const std::string_view last3 = tail.substr(utf8::prefix_bytes(tail, tail_chars - 3));
            bound = stmt->bind_all(last3, head, std::string_view(upper), tail_syllables + 1, fetch);
        }
    } else {
        stmt = main_.prepare("SELECT value, key, weight FROM phrase              "
                             "WHERE jp >= ?1 AND jp < ?2 AND length(jp) = ?3              "
                             "ORDER BY weight DESC, value LIMIT ?4");
        if (stmt) {
            bound = stmt->bind_all(head, std::string_view(upper), tail_syllables + 1, fetch);
        }
    }
    if (!stmt) {
        return stmt.failure();
    }
    if (!bound) {
        return Failure{main_.message()};
    }
    Candidates out;
    read_candidates(stmt.value(), 0, 2, out, [&](const Statement &row) {
        const auto key = row.text(1);
        return key && key->ends_with(tail);
    });
    // A negative limit clears the list.
    if (out.size() > static_cast<std::size_t>(std::max<std::int64_t>(limit, 0))) {
        out.resize(static_cast<std::size_t>(std::max<std::int64_t>(limit, 0)));
    }
    return out;
}

Result<Candidates> CikuDb::query_wubi(std::string_view code, std::int64_t limit) const {
    return select_candidates(main_, "SELECT value, weight FROM wubi86 WHERE key=?1 ORDER BY weight DESC, value LIMIT ?2", code,
                             limit);
}

// Exact digit matches come first. Longer codes then fill the list, with duplicates removed by
// text, and a failed query simply adds nothing.
Candidates CikuDb::query_t9(std::string_view digits, std::int64_t limit) const {
    Candidates out;
    std::unordered_set<std::string> seen;
    const auto merge = [&](const Result<Candidates> &rows) {
        if (!rows) {
            return;
        }
        for (const Candidate &c : rows.value()) {
            // The limit caps the merged list, not each query.
            if (static_cast<std::int64_t>(out.size()) >= limit) {
                return;
            }
            if (seen.insert(c.text).second) {
                out.push_back(c);
            }
        }
    };
    merge(select_candidates(main_, "SELECT value, weight FROM t9 WHERE t9=?1 ORDER BY weight DESC, value LIMIT ?2", digits,
                            limit));
    if (static_cast<std::int64_t>(out.size()) < limit) {
        // The range holds the exact rows again; fetch that many more so they
        // cannot crowd out the longer codes that fill the list.
        const auto fetch = limit + static_cast<std::int64_t>(out.size());
        merge(select_candidates(main_,
                                "SELECT value, weight FROM t9 WHERE t9 >= ?1 AND t9 < ?2 ORDER BY weight DESC, value LIMIT ?3",
                                digits, std::string_view(next_prefix(digits)), fetch));
    }
    return out;
}

// Any failure to prepare, bind or step counts as "not a word".
bool CikuDb::is_english_word(std::string_view letters) const {
    auto stmt = main_.prepare("SELECT 1 FROM english_word WHERE word=?1");
    return stmt && stmt->bind(1, letters) && stmt->step() == db::Statement::Step::Row;
}

// The reading is built one character at a time from each character's highest-weight pinyin key,
// joined with no separators. Any character that is invalid UTF-8 or has no non-empty key makes the
// whole result nullopt.
std::optional<std::string> CikuDb::pinyin_for_word(std::string_view word) const {
    if (word.empty()) {
        return std::nullopt;
    }
    std::string reading;
    std::size_t pos = 0;
    while (pos < word.size()) {
        const std::size_t begin = pos;
        if (!utf8::next(word, pos)) {
            return std::nullopt;
        }
        // The statement is prepared again for each character of the word.
        auto stmt = main_.prepare("SELECT key FROM pinyin WHERE value=?1 ORDER BY weight DESC, key LIMIT 1");
        if (!stmt || !stmt->bind(1, word.substr(begin, pos - begin)) ||
            stmt->step() != db::Statement::Step::Row) {
            return std::nullopt;
        }
        const auto key = stmt->text(0);
        if (!key || key->empty()) {
            return std::nullopt;
        }
        reading.append(*key);
    }
    return reading;
}

} // namespace mirvek
