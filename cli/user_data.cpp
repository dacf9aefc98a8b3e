/*
 * Works out where the user database of a dictionary lives and explains why it might not accept an
 * edit. user_database_path picks the directory from the environment and from directory ownership.
 * user_database_problem checks, in order, the directory, the file's existence and type, its
 * permissions, and finally SQLite's quick_check. It returns the first problem found, as a message
 * naming the file and a remedy.
 */
#include "user_data.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "util/utf8.h"

namespace mirvek::cli {
namespace {

namespace fs = std::filesystem;

// These deleters let unique_ptr close the database and finalize the statement on every return
// path.
struct CloseDatabase {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

// Set, valid UTF-8 and, when `non_blank`, more than blanks: as the engine reads it.
std::optional<std::string> env_text(const char *name, bool non_blank) {
    const char *value = std::getenv(name);
    // An unset, invalid or (when required) blank variable is treated as not set, so the next
    // choice applies.
    if (value == nullptr || !utf8::is_valid(value) || (non_blank && utf8::trim(value).empty())) {
        return std::nullopt;
    }
    return std::string(value);
}

bool owned_by_me(const fs::path &path) {
    struct stat st {};
    // A path that cannot be stat'ed counts as not the user's own.
    return ::stat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

std::string quoted(const fs::path &path) { return "'" + path.string() + "'"; }

// Why `mode` access to `path` is refused, or nullopt when it is granted.
std::optional<std::string> access_denied(const fs::path &path, int mode) {
    if (::access(path.c_str(), mode) == 0) {
        return std::nullopt;
    }
    return std::string(std::strerror(errno));
}

const char *const kMoveAside = "; move it aside and the next run starts a new, empty one";

// What SQLite finds reading the whole file, or nullopt when it reads well.
std::optional<std::string> database_problem(const fs::path &file, const std::string &named) {
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is wrapped even when opening fails, since SQLite may still return a handle that
    // must be closed.
    const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
    if (opened != SQLITE_OK) {
        // raw is null only when SQLite could not allocate a handle, so the result code's text is
        // used instead.
        return "cannot open " + named + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(opened));
    }
    sqlite3_stmt *raw_check = nullptr;
    // quick_check reads the whole file and returns a single row "ok" when it finds nothing wrong.
    const int prepared = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &raw_check, nullptr);
    const std::unique_ptr<sqlite3_stmt, FinalizeStatement> check(raw_check);
    std::string verdict; // "ok", or what quick_check found wrong
    if (prepared == SQLITE_OK && sqlite3_step(raw_check) == SQLITE_ROW) {
        const auto *text = sqlite3_column_text(raw_check, 0);
        verdict = text ? reinterpret_cast<const char *>(text) : "";
    }
    if (verdict == "ok") {
        return std::nullopt;
    }
    // With no verdict row the SQLite error code decides the case; a verdict other than "ok" always
    // counts as damage.
    switch (verdict.empty() ? sqlite3_errcode(raw) : SQLITE_CORRUPT) {
    case SQLITE_NOTADB:
        return named + " is not an SQLite database" + kMoveAside;
    case SQLITE_CORRUPT:
        return named + " is damaged (" + (verdict.empty() ? sqlite3_errmsg(raw) : verdict) + ")" + kMoveAside;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // A busy or locked database is not damaged, so the advice is to wait rather than to move
        // it aside.
        return named + " is locked by another program; try again when it is done";
    default:
        return "cannot read " + named + ": " + sqlite3_errmsg(raw);
    }
}

} // namespace

std::optional<fs::path> user_database_path(const std::string &dictionary) {
    const fs::path main_path(dictionary);
    fs::path main_dir = main_path.parent_path();
    if (main_dir.empty()) {
        // A bare file name such as "ciku.db" has no parent, so its directory is the current one.
        main_dir = ".";
    }
    std::string stem = main_path.stem().string();
    // The stem of "/usr/share/ciku.db" gives "ciku.user.db"; a path with no file name or an
    // unusable stem falls back to "ciku".
    if (!main_path.has_filename() || stem.empty() || !utf8::is_valid(stem)) {
        stem = "ciku";
    }
    const std::string file = stem + ".user.db";
    const bool own_main_dir = owned_by_me(main_dir);
    if (const auto data = env_text("MIRVEK_IME_DATA", true)) {
        return fs::path(*data) / file;
    }
    // The order is MIRVEK_IME_DATA, then the dictionary's directory if it is the user's own and
    // writable, then XDG_DATA_HOME, then HOME.
    if (own_main_dir && ::access(main_dir.c_str(), W_OK | X_OK) == 0) {
        return main_dir / file;
    }
    if (const auto xdg = env_text("XDG_DATA_HOME", true)) {
        return fs::path(*xdg) / "mirvek" / file;
    }
    if (const auto home = env_text("HOME", false)) {
        return fs::path(*home) / ".local" / "share" / "mirvek" / file;
    }
    // This is reached only when HOME is unusable; the directory may be read-only, which
    // user_database_problem then reports.
    if (own_main_dir) {
        return main_dir / file;
    }
    return std::nullopt;
}

std::optional<std::string> user_database_problem(const std::string &dictionary) {
    const auto file = user_database_path(dictionary);
    if (!file) {
        return std::string("there is nowhere to keep your words: set HOME or MIRVEK_IME_DATA");
    }
    const fs::path dir = file->parent_path().empty() ? fs::path(".") : file->parent_path();
    const std::string named = "the user database " + quoted(*file);
    std::error_code ec;
    // ec takes the error, so a directory that cannot be stat'ed is reported as missing.
    const auto dir_status = fs::status(dir, ec);
    if (!fs::exists(dir_status)) {
        return "cannot create the user data directory " + quoted(dir) +
               ": make its parent writable or set MIRVEK_IME_DATA to another directory";
    }
    if (!fs::is_directory(dir_status)) {
        return "the user data directory " + quoted(dir) + " is not a directory";
    }
    // SQLite writes a journal beside the database for every change.
    const auto dir_denied = access_denied(dir, W_OK | X_OK);
    const auto file_status = fs::status(*file, ec);
    if (!fs::exists(file_status)) {
        // A missing file in a writable directory is not a problem, since the file can be created
        // there.
        return dir_denied ? std::optional("cannot create " + named + " in its directory: " + *dir_denied)
                          : std::nullopt;
    }
    if (!fs::is_regular_file(file_status)) {
        return named + " is not a file" + kMoveAside;
    }
    if (const auto denied = access_denied(*file, R_OK)) {
        return "cannot read " + named + ": " + *denied;
    }
    // Read access is checked before SQLite runs, so a permission error is not reported as damage.
    if (const auto problem = database_problem(*file, named)) {
        return problem;
    }
    if (const auto denied = access_denied(*file, W_OK)) {
        return "cannot write " + named + ": " + *denied + "; make it writable (chmod u+w)";
    }
    // The file itself is fine at this point, but without a writable directory no journal can be
    // made for a change.
    if (dir_denied) {
        return "cannot write " + named + ": its directory takes no new files (" + *dir_denied + ")";
    }
    return std::nullopt;
}

} // namespace mirvek::cli
