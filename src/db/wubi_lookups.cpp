// Read side of the Wubi 86 table beyond the exact code: the codes a typed
// prefix may still become, the codes a code with unknown keys may be, and
// the codes of the characters.
#include "db/ciku_db.h"

namespace mirvek {
namespace {

template <class... Args>
Result<std::vector<SearchRow>> select_rows(const db::Connection &conn, std::string_view sql, const Args &...args) {
    auto stmt = conn.prepare(sql);
    if (!stmt) {
        return stmt.failure();
    }
    if (!stmt->bind_all(args...)) {
        return Failure{conn.message()};
    }
    std::vector<SearchRow> out;
    while (stmt->step() == db::Statement::Step::Row) {
        const auto key = stmt->text(0);
        const auto value = stmt->text(1);
        const auto weight = stmt->integer(2);
        if (key && value && weight) {
            out.push_back({std::string(*key), std::string(*value), *weight});
        }
    }
    return out;
}

} // namespace

Result<std::vector<SearchRow>> CikuDb::query_wubi_extending(std::string_view prefix, std::int64_t limit) const {
    return select_rows(main_,
                       "SELECT key, value, weight FROM wubi86 WHERE key >= ?1 AND key < ?2 "
                       "ORDER BY weight DESC, key, value LIMIT ?3",
                       prefix, std::string_view(next_prefix(prefix)), limit);
}

// The prefix range keeps the search on the index; the pattern only sorts
// out the rows within it.
Result<std::vector<SearchRow>> CikuDb::query_wubi_matching(std::string_view prefix, std::string_view glob,
                                                           std::int64_t length, std::int64_t limit) const {
    return select_rows(main_,
                       "SELECT key, value, weight FROM wubi86 WHERE key >= ?1 AND key < ?2 AND key GLOB ?3 "
                       "ORDER BY LENGTH(key) > ?4, weight DESC, key, value LIMIT ?5",
                       prefix, std::string_view(next_prefix(prefix)), glob, length, limit);
}

Result<std::vector<SearchRow>> CikuDb::wubi_character_codes() const {
    constexpr std::int64_t kOneCharacter = 1;
    return select_rows(main_, "SELECT key, value, weight FROM wubi86 WHERE LENGTH(value)=?1", kOneCharacter);
}

} // namespace mirvek
