#pragma once
// A thin RAII layer over SQLite's C API: a connection, a prepared statement
// with positional binding, and row reading by storage class. Every handle is
// released on every path; failures come back as values with SQLite's message.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.h"

namespace mirvek::db {

class Statement;

class Connection {
public:
    // `flags` are sqlite3_open_v2 flags; SQLITE_OPEN_NOMUTEX is always added
    // because a connection belongs to one thread at a time. A long-lived
    // connection keeps its prepared statements for reuse, which saves the
    // parse on every keystroke; a statement goes back reset, so no read lock
    // outlives the call that used it.
    static Result<Connection> open(const std::string &path, int flags, bool keep_statements = false);

    Result<Statement> prepare(std::string_view sql) const;
    // Runs a batch of statements separated by semicolons.
    Status exec(const char *sql) const;
    // Prepares, binds and steps one statement to its end.
    template <class... Args>
    Status run(std::string_view sql, const Args &...args) const;

    void set_busy_timeout(int ms) const { sqlite3_busy_timeout(db_.get(), ms); }
    std::int64_t changes() const { return sqlite3_changes64(db_.get()); }
    // Rows this connection has changed since it opened.
    std::int64_t total_changes() const { return sqlite3_total_changes64(db_.get()); }
    // Moves whenever another connection commits to the file; -1 when it
    // cannot be read.
    std::int64_t data_version() const;
    // SQLite opens a write-protected file "read-write" and quietly degrades the
    // connection, so writers must ask.
    bool readonly() const { return sqlite3_db_readonly(db_.get(), "main") != 0; }
    // False while a transaction is open.
    bool autocommit() const { return sqlite3_get_autocommit(db_.get()) != 0; }
    std::string message() const { return sqlite3_errmsg(db_.get()); }
    sqlite3 *get() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
    };
    struct StatementCache {
        struct Entry {
            sqlite3_stmt *stmt = nullptr;
            bool in_use = false;
        };
        // Found by the statement's text without copying it: prepare runs on every lookup.
        struct TextHash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
        };
        std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> entries;
        ~StatementCache();
    };
    explicit Connection(sqlite3 *db) : db_(db) {}
    std::unique_ptr<sqlite3, Closer> db_;
    // Declared after db_ so its statements are finalized before the close.
    std::unique_ptr<StatementCache> cache_;
};

class Statement {
public:
    enum class Step { Row, Done, Error };

    bool bind(int index, std::string_view text);
    bool bind(int index, std::int64_t value);
    bool bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    // Binds the arguments to ?1, ?2, ... in order.
    template <class... Args>
    bool bind_all(const Args &...args) {
        int index = 0;
        return (bind(++index, args) && ...);
    }

    Step step();
    // Steps to the end; the failure carries SQLite's message.
    Status run();

    // A column's value only when it is stored with the expected class (text
    // must also be valid UTF-8); rows with anything else are skipped by readers.
    std::optional<std::string_view> text(int column) const;
    std::optional<std::int64_t> integer(int column) const;

    std::string message() const { return sqlite3_errmsg(sqlite3_db_handle(stmt_.get())); }

private:
    friend class Connection;
    // Finalizes a statement of its own, or hands a cached one back reset.
    struct Release {
        bool *in_use = nullptr;
        void operator()(sqlite3_stmt *stmt) const;
    };
    Statement(sqlite3_stmt *stmt, bool *in_use) : stmt_(stmt, Release{in_use}) {}
    std::unique_ptr<sqlite3_stmt, Release> stmt_;
};

// Holds one read transaction for its scope, so a burst of lookups takes the
// file lock and checks the file header once instead of once per statement.
// Inside a transaction already open it adds nothing. Without it (BEGIN
// failed) the statements simply run on their own. BEGIN and COMMIT go
// through the connection's kept statements: they run on every keystroke.
class ReadTransaction {
public:
    explicit ReadTransaction(const Connection &conn) : conn_(conn), open_(begin()) {}
    ~ReadTransaction() { end(); }
    // Lets waiting writers of other processes in before going on.
    void renew() {
        end();
        open_ = begin();
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    bool begin() const { return conn_.autocommit() && conn_.run("BEGIN").ok(); }
    void end() {
        if (open_) {
            (void)conn_.run("COMMIT");
            open_ = false;
        }
    }
    const Connection &conn_;
    bool open_;
};

template <class... Args>
Status Connection::run(std::string_view sql, const Args &...args) const {
    auto stmt = prepare(sql);
    if (!stmt) {
        return stmt.failure();
    }
    if (!stmt->bind_all(args...)) {
        return Failure{message()};
    }
    return stmt->run();
}

} // namespace mirvek::db
