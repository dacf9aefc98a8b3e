#include "db/dictionary_check.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "db/sqlite.h"

namespace mirvek::db {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3"; // followed by its NUL in the file

// Each table the lookups read, with a statement that needs all its columns.
struct TableProbe {
    const char *table;
    const char *probe;
};
constexpr TableProbe kTables[] = {
    {"phrase", "SELECT jp, key, value, weight FROM phrase LIMIT 1"},
    {"pinyin", "SELECT key, value, weight, jp FROM pinyin LIMIT 1"},
    {"wubi86", "SELECT key, value, weight FROM wubi86 LIMIT 1"},
    {"t9", "SELECT t9, value, weight FROM t9 LIMIT 1"},
};

std::uint32_t big_endian(const unsigned char *bytes, std::size_t n) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The file header alone tells a file cut short: SQLite writes whole pages,
// and the header records how many there are.
DictionaryCheck check_header(const std::string &path, std::uintmax_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return DictionaryCheck::Unreadable;
    }
    std::array<unsigned char, kHeaderSize> header{};
    in.read(reinterpret_cast<char *>(header.data()), header.size());
    if (in.gcount() != static_cast<std::streamsize>(header.size()) ||
        std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        return DictionaryCheck::NotSqlite;
    }
    std::uint32_t page_size = big_endian(&header[16], 2);
    if (page_size == 1) {
        page_size = 65536;
    }
    if (page_size < 512 || (page_size & (page_size - 1)) != 0 || size % page_size != 0) {
        return DictionaryCheck::Damaged;
    }
    // The page count is only kept up to date when these two counters agree.
    const bool count_valid = big_endian(&header[92], 4) == big_endian(&header[24], 4);
    if (count_valid && std::uintmax_t{big_endian(&header[28], 4)} * page_size > size) {
        return DictionaryCheck::Damaged;
    }
    return DictionaryCheck::Usable;
}

// The names of the file's tables in lower case, as SQLite compares them
// (ASCII letters only); nullopt when its schema cannot be read.
std::optional<std::set<std::string, std::less<>>> table_names(const Connection &conn) {
    auto stmt = conn.prepare("SELECT lower(name) FROM sqlite_schema WHERE type='table'");
    if (!stmt) {
        return std::nullopt;
    }
    std::set<std::string, std::less<>> names;
    for (;;) {
        switch (stmt->step()) {
        case Statement::Step::Row:
            if (const auto name = stmt->text(0)) {
                names.emplace(*name);
            }
            continue;
        case Statement::Step::Done:
            return names;
        case Statement::Step::Error:
            return std::nullopt;
        }
    }
}

// A URI naming `path` for SQLITE_OPEN_URI, with the characters a URI gives
// a meaning escaped. An absolute path gets an empty authority so that one
// starting with two slashes is not read as a host name.
std::string file_uri(const std::string &path) {
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path) {
        switch (c) {
        case '%':
            uri += "%25";
            break;
        case '?':
            uri += "%3f";
            break;
        case '#':
            uri += "%23";
            break;
        default:
            uri += c;
        }
    }
    return uri;
}

// Opens the file for reading without creating anything beside it. SQLite
// gives a WAL-mode file a -wal and a -shm file even on a read-only open, so
// the file is opened immutable: no locks, no journals. Only when a writer's
// -wal and -shm are there already is the file opened as loading opens it,
// since the newest tables may still be in the -wal.
Result<Connection> open_for_reading(const std::string &path) {
    std::error_code ec;
    if (fs::exists(path + "-wal", ec) && fs::exists(path + "-shm", ec)) {
        return Connection::open(path, SQLITE_OPEN_READONLY);
    }
    return Connection::open(file_uri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

// An identifier quoted for SQL, whatever characters it holds.
std::string quoted_name(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// Whether a statement runs to its end without an error.
bool runs(const Connection &conn, const std::string &sql) {
    auto stmt = conn.prepare(sql);
    return stmt && stmt->run().ok();
}

// Reads every page of a table and of each of its indexes, so that a zeroed
// or overwritten page shows now, not only in the lookup that happens to
// reach it. (PRAGMA quick_check would read them too, but SQLite 3.40 reports
// NULLs that are not there in WITHOUT ROWID tables whose key orders the
// columns differently, as the built dictionary's do.) Counting walks a whole
// b-tree; the dictionary's rows are short enough to need no overflow pages.
bool pages_read(const Connection &conn, std::string_view table) {
    const std::string name = quoted_name(table);
    if (!runs(conn, "SELECT count(*) FROM " + name + " NOT INDEXED")) {
        return false;
    }
    // A partial index cannot be scanned whole.
    auto indexes = conn.prepare("SELECT name FROM pragma_index_list(?1) WHERE NOT partial");
    if (!indexes || !indexes->bind(1, table)) {
        return false;
    }
    for (;;) {
        switch (indexes->step()) {
        case Statement::Step::Row: {
            // count(1), unlike count(*), scans the index it is given.
            const auto index = indexes->text(0);
            if (index && !runs(conn, "SELECT count(1) FROM " + name + " INDEXED BY " + quoted_name(*index))) {
                return false;
            }
            continue;
        }
        case Statement::Step::Done:
            return true;
        case Statement::Step::Error:
            return false;
        }
    }
}

} // namespace

DictionaryCheck check_main_dictionary(const std::string &path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(path, ec)) {
        return DictionaryCheck::Unreadable;
    }
    if (const auto header = check_header(path, size); header != DictionaryCheck::Usable) {
        return header;
    }
    auto conn = open_for_reading(path);
    if (!conn) {
        return DictionaryCheck::Unreadable;
    }
    // Cells that overrun their page count as damage too.
    (void)conn->exec("PRAGMA cell_size_check=ON");
    const auto names = table_names(*conn);
    if (!names) {
        return DictionaryCheck::Damaged;
    }
    bool any = false;
    for (const TableProbe &t : kTables) {
        if (!names->contains(t.table)) {
            continue;
        }
        any = true;
        auto probe = conn->prepare(t.probe);
        if (!probe) {
            return DictionaryCheck::BadTable;
        }
        if (probe->step() == Statement::Step::Error || !pages_read(*conn, t.table)) {
            return DictionaryCheck::Damaged;
        }
    }
    return any ? DictionaryCheck::Usable : DictionaryCheck::NoTables;
}

} // namespace mirvek::db
