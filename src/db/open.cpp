// Opening the store: the read-only main dictionary, the user data directory,
// the user database schema and the one-time merge of the user's database left
// by an older installation beside the main dictionary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "db/ciku_db.h"
#include "db/log.h"
#include "db/ownership.h"
#include "db/word_lists_sql.h"
#include "util/utf8.h"

namespace mirvek {
namespace fs = std::filesystem;
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kProbeBusyTimeoutMs = 2000;

// The user database's own tables; the word lists (db::kWordListsSql) go
// beside them.
constexpr const char *kUserSchema =
    "CREATE TABLE IF NOT EXISTS user_word(key TEXT NOT NULL, value TEXT NOT NULL, "
    "weight INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(key, value));"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);";

constexpr const char *kAddSeq = "ALTER TABLE user_word ADD COLUMN seq INTEGER NOT NULL DEFAULT 0;";
// Added on its own, like the column above: a user database that cannot take
// it (write-protected) still serves its words.
constexpr const char *kPairTable =
    "CREATE TABLE IF NOT EXISTS user_pair(first TEXT NOT NULL, second TEXT NOT NULL, "
    "seq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(first, second));";
constexpr const char *kSentenceTable =
    "CREATE TABLE IF NOT EXISTS user_sentence(seq INTEGER PRIMARY KEY, words TEXT NOT NULL);";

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

struct UserDir {
    fs::path path;
    bool from_env = false; // named by MIRVEK_IME_DATA, not the user's default place
};

// A dictionary in the user's own writable directory keeps their database
// beside it; anywhere else (a system installation, another user's or a
// shared directory) their data goes to their home.
std::optional<UserDir> choose_user_dir(const fs::path &main_dir) {
    if (auto data = env_text("MIRVEK_IME_DATA", true)) {
        return UserDir{fs::path(*data), true};
    }
    const bool own_main_dir = owned_by_me(main_dir);
    if (own_main_dir && can_create_file_in(main_dir)) {
        return UserDir{main_dir};
    }
    if (auto xdg = env_text("XDG_DATA_HOME", true)) {
        return UserDir{fs::path(*xdg) / "mirvek"};
    }
    if (auto home = env_text("HOME", false)) {
        return UserDir{fs::path(*home) / ".local" / "share" / "mirvek"};
    }
    if (own_main_dir) {
        return UserDir{main_dir};
    }
    return std::nullopt;
}

// SQLite gives a new database and its journals the permission bits of the
// process; learned words are the user's alone, so the file starts private.
void create_private_file(const fs::path &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
}

// Folds the user's own database of an older layout (beside the main
// dictionary) into their data directory, once: the source is recorded in
// the new database together with the merged rows, so words removed since
// never come back, even when the old file could not be renamed. Rows
// already present win.
void migrate_old_user_db(const db::Connection &user, const fs::path &old_path, const fs::path &user_path) {
    if (old_path == user_path || !owned_by_me(old_path)) {
        return;
    }
    const std::string marker = "migrated " + old_path.string();
    if (auto seen = user.prepare("SELECT 1 FROM meta WHERE key=?1");
        !seen || !seen->bind(1, marker) || seen->step() != db::Statement::Step::Done) {
        return;
    }
    auto probe = db::Connection::open(old_path.string(), SQLITE_OPEN_READONLY);
    if (!probe) {
        return;
    }
    // The path is bound, never spliced into SQL: a directory name with a
    // quote must still migrate and must not change the statement.
    if (!user.run("ATTACH DATABASE ?1 AS old", std::string_view(old_path.native()))) {
        return;
    }
    bool merged = false;
    if (user.exec("BEGIN")) {
        for (const Migration &m : kMigrations) {
            const std::string insert = std::string("INSERT OR IGNORE INTO main.") + m.table + " (" + m.columns +
                                       ") SELECT " + m.columns + " FROM old." + m.table;
            merged = user.exec(insert.c_str()).ok() || merged;
        }
        merged = merged && user.run("INSERT OR REPLACE INTO main.meta (key, value) VALUES (?1, datetime('now'))",
                                    std::string_view(marker));
        (void)user.exec(merged ? "COMMIT" : "ROLLBACK");
    }
    (void)user.exec("DETACH DATABASE old;");
    if (merged) {
        fs::path retired = old_path;
        retired.replace_extension("migrated");
        std::error_code ec;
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
        (void)writable->exec(db::kWordListsSql);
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

    const std::optional<UserDir> user_dir = choose_user_dir(main_dir);
    if (!user_dir) {
        return store;
    }
    std::error_code ec;
    fs::create_directories(user_dir->path, ec);

    const fs::path user_path = user_dir->path / user_file;
    create_private_file(user_path);
    auto user = db::Connection::open(user_path.string(),
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, true);
    if (!user) {
        return store;
    }
    user->set_busy_timeout(kBusyTimeoutMs);
    if (!user->exec(kUserSchema) || !user->exec(db::kWordListsSql)) {
        return store;
    }
    (void)user->exec(kAddSeq);
    (void)user->exec(kPairTable);
    (void)user->exec(kSentenceTable);
    log_line("user db: " + user_path.string());
    // A database beside the dictionary while MIRVEK_IME_DATA points elsewhere
    // is the user's live one, not an old layout.
    if (!user_dir->from_env) {
        migrate_old_user_db(user.value(), main_dir / user_file, user_path);
    }

    store.user_ = std::move(user.value());
    store.user_path_ = user_path.string();
    if (!store.user_->readonly()) {
        store.writes_ = db::WriteBehind::for_file(store.user_path_, &CikuDb::write_learned);
    }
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
