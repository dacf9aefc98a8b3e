// The word blacklist and whitelist: tables in the user database and, when it
// could be written at open, in the main dictionary; reads take the union.
#include "db/ciku_db.h"

namespace mirvek {

const char *table_name(NameList list) {
    return list == NameList::Blacklist ? "word_blacklist" : "word_whitelist";
}

namespace {

// Calls `on_row` for every row of `sql` in the user database (when open) and
// then in the main dictionary; a database whose table cannot be read gives
// nothing.
template <class OnRow>
void read_both(const db::Connection *user, const db::Connection &main, std::string_view sql, OnRow &&on_row) {
    for (const db::Connection *conn : {user, &main}) {
        if (conn == nullptr) {
            continue;
        }
        auto stmt = conn->prepare(sql);
        if (!stmt) {
            continue;
        }
        while (stmt->step() == db::Statement::Step::Row) {
            on_row(stmt.value());
        }
    }
}

} // namespace

std::unordered_set<std::string> CikuDb::read_value_set(const char *sql) const {
    std::unordered_set<std::string> out;
    read_both(user(), main_, sql, [&](const db::Statement &row) {
        if (const auto value = row.text(0)) {
            out.emplace(*value);
        }
    });
    return out;
}

std::unordered_set<std::string> CikuDb::blacklist_set() const {
    return read_value_set("SELECT value FROM word_blacklist");
}

std::unordered_set<std::string> CikuDb::whitelist_set() const {
    return read_value_set("SELECT value FROM word_whitelist");
}

bool CikuDb::is_blacklisted(std::string_view word) const {
    for (const db::Connection *conn : {user(), &main_}) {
        if (conn == nullptr) {
            continue;
        }
        auto stmt = conn->prepare("SELECT 1 FROM word_blacklist WHERE value=?1");
        if (stmt && stmt->bind(1, word) && stmt->step() == db::Statement::Step::Row) {
            return true;
        }
    }
    return false;
}

std::vector<NameListEntry> CikuDb::read_name_list(NameList list) const {
    const std::string sql = std::string("SELECT value, reason FROM ") + table_name(list);
    std::vector<NameListEntry> out;
    std::unordered_set<std::string> seen;
    read_both(user(), main_, sql, [&](const db::Statement &row) {
        std::string value(row.text(0).value_or(""));
        if (seen.insert(value).second) {
            out.push_back({std::move(value), std::string(row.text(1).value_or(""))});
        }
    });
    return out;
}

Result<std::int64_t> CikuDb::write_name_list(NameList list, std::string_view value,
                                             std::optional<std::string_view> reason) const {
    if (!user_) {
        return Failure{kNoUserDatabase};
    }
    const std::lock_guard lock(MAIN_WRITE_LOCK);
    const std::string table = table_name(list);
    if (reason) {
        auto done = user_->run("INSERT OR IGNORE INTO " + table + " (value, reason) VALUES (?1, ?2)", value, *reason);
        if (!done) {
            return done.failure();
        }
        return user_->changes();
    }
    const std::string remove = "DELETE FROM " + table + " WHERE value=?1";
    auto done = user_->run(remove, value);
    if (!done) {
        return done.failure();
    }
    const std::int64_t removed = user_->changes();
    // The main dictionary may list the word too; take it off there when that
    // file can be written, but the user database's answer is the result.
    if (auto main_writable = open_main_writable()) {
        (void)main_writable->run(remove, value);
    }
    return removed;
}

} // namespace mirvek
