/*
 * Implements the connection and statement wrappers over SQLite. open builds a connection and, when
 * asked to keep statements, a cache keyed by SQL text. prepare hands out the cached statement when
 * it is free and a private one otherwise. A statement's deleter either finalizes it, or resets it,
 * clears its bindings and marks its entry free, so a kept statement always returns idle. Column
 * readers return a value only when its storage class matches, and text only when it is valid
 * UTF-8.
 */
#include "db/sqlite.h"

#include "util/utf8.h"

namespace mirvek::db {

Result<Connection> Connection::open(const std::string &path, int flags, bool keep_statements) {
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the check, so a handle SQLite allocated despite failing is still closed when
    // conn leaves scope.
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        return Failure{raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)};
    }
    if (keep_statements) {
        conn.cache_ = std::make_unique<StatementCache>();
        // A GLOB or LIKE pattern bound to a kept statement would otherwise make
        // SQLite compile it again for every new pattern, on every keystroke.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
    }
    return conn;
}

Connection::StatementCache::~StatementCache() {
    for (auto &[sql, entry] : entries) {
        sqlite3_finalize(entry.stmt);
    }
}

Result<Statement> Connection::prepare(std::string_view sql) const {
    StatementCache::Entry *cached = nullptr;
    if (cache_) {
        auto it = cache_->entries.find(sql);
        if (it == cache_->entries.end()) {
            // The entry is created before preparing and filled only on success, so a failed
            // prepare leaves an empty entry that the next call prepares again.
            it = cache_->entries.emplace(std::string(sql), StatementCache::Entry{}).first;
        }
        // A statement still in use (a nested lookup with the same text) gets
        // a private copy instead.
        if (!it->second.in_use) {
            cached = &it->second;
            if (cached->stmt != nullptr) {
                cached->in_use = true;
                return Statement(cached->stmt, &cached->in_use);
            }
        }
    }
    sqlite3_stmt *raw = nullptr;
    // Only statements kept in the cache are prepared as persistent; a private copy is finalized on
    // release.
    const int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                                      cached ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
    if (rc != SQLITE_OK || raw == nullptr) {
        // Covers a failed prepare and SQL that holds only whitespace or comments, which succeeds
        // but yields a null statement.
        sqlite3_finalize(raw);
        return Failure{rc != SQLITE_OK ? message() : std::string("empty statement")};
    }
    if (cached) {
        cached->stmt = raw;
        cached->in_use = true;
        return Statement(raw, &cached->in_use);
    }
    return Statement(raw, nullptr);
}

void Statement::Release::operator()(sqlite3_stmt *stmt) const {
    if (in_use == nullptr) {
        sqlite3_finalize(stmt);
        return;
    }
    // The reset ends the statement's read before the next use, and cleared bindings keep one
    // caller's values from reaching another.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    *in_use = false;
}

std::int64_t Connection::data_version() const {
    auto version = prepare("PRAGMA data_version");
    if (!version || version->step() != Statement::Step::Row) {
        return -1;
    }
    return version->integer(0).value_or(-1);
}

Status Connection::exec(const char *sql) const {
    char *error = nullptr;
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec allocates its error text, which is released here with sqlite3_free.
        Failure failure{error ? error : message()};
        sqlite3_free(error);
        return failure;
    }
    return success();
}

bool Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end before the statement steps.
    return sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool Statement::bind(int index, std::int64_t value) {
    return sqlite3_bind_int64(stmt_.get(), index, value) == SQLITE_OK;
}

Statement::Step Statement::step() {
    switch (sqlite3_step(stmt_.get())) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Error;
    }
}

Status Statement::run() {
    for (;;) {
        switch (step()) {
        case Step::Row:
            // Rows are skipped, so a statement that returns rows still runs to completion.
            continue;
        case Step::Done:
            return success();
        case Step::Error:
            return Failure{message()};
        }
    }
}

std::optional<std::string_view> Statement::text(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) {
        return std::nullopt;
    }
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_.get(), column));
    // column_bytes is read after column_text, the order SQLite needs for the length to match the
    // text; a null pointer becomes an empty view.
    const std::string_view value(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
    if (!utf8::is_valid(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> Statement::integer(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    return sqlite3_column_int64(stmt_.get(), column);
}

} // namespace mirvek::db
