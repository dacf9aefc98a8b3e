// Opening the store: the read-only main dictionary, the user data directory,
// the user database schema and the merge of a user database left by an older
// installation beside the main dictionary.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "db/ciku_db.h"
#include "db/log.h"
#include "util/utf8.h"

namespace mirvek {
namespace fs = std::filesystem;
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kProbeBusyTimeoutMs = 2000;

constexpr const char *kListTables =
    "CREATE TABLE IF NOT EXISTS word_blacklist (value TEXT PRIMARY KEY, reason TEXT, "
    "added_at TEXT DEFAULT (datetime('now')));"
    "CREATE TABLE IF NOT EXISTS word_whitelist (value TEXT PRIMARY KEY, reason TEXT, "
    "added_at TEXT DEFAULT (datetime('now')));";

constexpr const char *kUserSchema =
    "CREATE TABLE IF NOT EXISTS user_word(key TEXT NOT NULL, value TEXT NOT NULL, "
    "weight INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(key, value));"
    "CREATE TABLE IF NOT EXISTS word_blacklist (value TEXT PRIMARY KEY, reason TEXT, "
    "added_at TEXT DEFAULT (datetime('now')));"
    "CREATE TABLE IF NOT EXISTS word_whitelist (value TEXT PRIMARY KEY, reason TEXT, "
    "added_at TEXT DEFAULT (datetime('now')));"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);";

constexpr const char *kAddSeq = "ALTER TABLE user_word ADD COLUMN seq INTEGER NOT NULL DEFAULT 0;";

struct Migration {
    const char *table;
    const char *columns;
};
constexpr Migration kMigrations[] = {
    {"user_word", "key,value,weight,seq"},
    {"word_blacklist", "value,reason"},
    {"word_whitelist", "value,reason"},
};

// An environment variable that is set, valid UTF-8 and, when `non_blank`,
// not empty after trimming.
std::optional<std::string> env_text(const char *name, bool non_blank) {
    const char *value = std::getenv(name);
    if (value == nullptr || !utf8::is_valid(value)) {
        return std::nullopt;
    }
    if (non_blank && utf8::trim(value).empty()) {
        return std::nullopt;
    }
    return std::string(value);
}

bool can_create_file_in(const fs::path &dir) {
    const fs::path probe = dir / ".mirvek_write_probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    ::unlink(probe.c_str());
    ::close(fd);
    return true;
}

fs::path choose_user_dir(const fs::path &main_dir) {
    if (auto data = env_text("MIRVEK_IME_DATA", true)) {
        return fs::path(*data);
    }
    if (can_create_file_in(main_dir)) {
        return main_dir;
    }
    if (auto xdg = env_text("XDG_DATA_HOME", true)) {
        return fs::path(*xdg) / "mirvek";
    }
    if (auto home = env_text("HOME", false)) {
        return fs::path(*home) / ".local" / "share" / "mirvek";
    }
    return main_dir;
}

// Folds the old user database into the new one. Rows already present win;
// the old file is renamed only once something was merged, so a failed merge
// is tried again on the next open.
void migrate_old_user_db(const db::Connection &user, const fs::path &old_path, const fs::path &user_path) {
    std::error_code ec;
    if (old_path == user_path || !fs::exists(old_path, ec)) {
        return;
    }
    auto probe = db::Connection::open(old_path.string(), SQLITE_OPEN_READONLY);
    if (!probe) {
        return;
    }
    bool merged = false;
    for (const Migration &m : kMigrations) {
        // The path is bound, never spliced into SQL: a directory name with a
        // quote must still migrate and must not change the statement.
        (void)user.run("ATTACH DATABASE ?1 AS old", std::string_view(old_path.native()));
        const std::string insert = std::string("INSERT OR IGNORE INTO main.") + m.table + " (" + m.columns +
                                   ") SELECT " + m.columns + " FROM old." + m.table;
        merged = user.exec(insert.c_str()).ok() || merged;
        (void)user.exec("DETACH DATABASE old;");
    }
    if (merged) {
        fs::path retired = old_path;
        retired.replace_extension("migrated");
        fs::rename(old_path, retired, ec);
        log_line("已把老 user.db 并入用户数据目录: " + old_path.string());
    }
}

} // namespace

Result<CikuDb> CikuDb::open(const std::string &path) {
    auto main = db::Connection::open(path, SQLITE_OPEN_READONLY, true);
    if (!main) {
        return main.failure();
    }
    main->set_busy_timeout(kBusyTimeoutMs);
    CikuDb store(std::move(main.value()));

    if (auto writable = db::Connection::open(path, SQLITE_OPEN_READWRITE)) {
        writable->set_busy_timeout(kProbeBusyTimeoutMs);
        (void)writable->exec(kListTables);
    }

    const fs::path main_path(path);
    fs::path main_dir = main_path.parent_path();
    if (main_dir.empty()) {
        main_dir = ".";
    }
    std::string stem = main_path.stem().string();
    if (!main_path.has_filename() || stem.empty() || !utf8::is_valid(stem)) {
        stem = "ciku";
    }
    const std::string user_file = stem + ".user.db";

    const fs::path user_dir = choose_user_dir(main_dir);
    std::error_code ec;
    fs::create_directories(user_dir, ec);

    const fs::path user_path = user_dir / user_file;
    auto user = db::Connection::open(user_path.string(),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, true);
    if (!user) {
        return store;
    }
    user->set_busy_timeout(kBusyTimeoutMs);
    if (!user->exec(kUserSchema)) {
        return store;
    }
    (void)user->exec(kAddSeq);
    log_line("user db: " + user_path.string());
    migrate_old_user_db(user.value(), main_dir / user_file, user_path);

    store.user_ = std::move(user.value());
    store.user_path_ = user_path.string();
    return store;
}

Result<std::string> CikuDb::main_db_path() const {
    auto stmt = main_.prepare("PRAGMA database_list");
    if (!stmt) {
        return stmt.failure();
    }
    if (stmt->step() != db::Statement::Step::Row) {
        return Failure{main_.message()};
    }
    const auto file = stmt->text(2);
    // An empty name would make SQLite open a private temporary database.
    if (!file || file->empty()) {
        return Failure{"main dictionary has no file name"};
    }
    return std::string(*file);
}

Result<db::Connection> CikuDb::open_main_writable() const {
    auto path = main_db_path();
    if (!path) {
        return path.failure();
    }
    auto conn = db::Connection::open(path.value(), SQLITE_OPEN_READWRITE);
    if (!conn) {
        return conn.failure();
    }
    if (conn->readonly()) {
        return Failure{"attempt to write a readonly database"};
    }
    conn->set_busy_timeout(kBusyTimeoutMs);
    return conn;
}

} // namespace mirvek
