// The word blacklist and whitelist: tables in the user database and, when it
// could be written at open, in the main dictionary; reads take the union.
#include "db/ciku_db.h"
#include "util/utf8.h"

namespace mirvek {

const char *table_name(NameList list) {
    return list == NameList::Blacklist ? "word_blacklist" : "word_whitelist";
}

namespace {

// Calls `on_row` for every row of `sql`, run with `args`, in the user
// database (when open) and then in the main dictionary; a database whose
// table cannot be read gives nothing.
template <class OnRow, class... Args>
void read_both(const db::Connection *user, const db::Connection &main, std::string_view sql, OnRow &&on_row,
               const Args &...args) {
    for (const db::Connection *conn : {user, &main}) {
        if (conn == nullptr) {
            continue;
        }
        auto stmt = conn->prepare(sql);
        if (!stmt || !stmt->bind_all(args...)) {
            continue;
        }
        while (stmt->step() == db::Statement::Step::Row) {
            on_row(stmt.value());
        }
    }
}

// A JSON array of texts, for SQLite's json_each: the words to look up travel
// as one bound parameter and each is found through the list's primary key.
std::string json_array(const std::vector<std::string_view> &words) {
    std::string out = "[";
    for (const std::string_view word : words) {
        out += out.size() > 1 ? "," : "";
        out += utf8::quoted(word);
    }
    out += ']';
    return out;
}

} // namespace

ListedWords CikuDb::listed_among(const std::vector<std::string_view> &words) const {
    if (words.empty()) {
        return {};
    }
    const std::string json = json_array(words);
    const auto listed_in = [&](const char *sql) {
        std::unordered_set<std::string> out;
        read_both(
            user(), main_, sql,
            [&](const db::Statement &row) {
                if (const auto value = row.text(0)) {
                    out.emplace(*value);
                }
            },
            std::string_view(json));
        return out;
    };
    // Each word looked up in the list's key, in the words' order: an IN over
    // json_each would build a temporary table of the words on every keystroke.
    return {listed_in("SELECT b.value FROM json_each(?1) AS j CROSS JOIN word_blacklist AS b ON b.value = j.value"),
            listed_in("SELECT w.value FROM json_each(?1) AS j CROSS JOIN word_whitelist AS w ON w.value = j.value")};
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
