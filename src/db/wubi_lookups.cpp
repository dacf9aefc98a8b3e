// Read side of the Wubi 86 table beyond the exact code: the codes a typed
// prefix may still become, and the codes of the characters.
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

Result<std::vector<SearchRow>> CikuDb::wubi_character_codes() const {
    constexpr std::int64_t kOneCharacter = 1;
    return select_rows(main_, "SELECT key, value, weight FROM wubi86 WHERE LENGTH(value)=?1", kOneCharacter);
}

} // namespace mirvek
