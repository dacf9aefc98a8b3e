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

// The names of the file's tables; nullopt when its schema cannot be read.
std::optional<std::set<std::string, std::less<>>> table_names(const Connection &conn) {
    auto stmt = conn.prepare("SELECT name FROM sqlite_schema WHERE type='table'");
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
    auto conn = Connection::open(path, SQLITE_OPEN_READONLY);
    if (!conn) {
        return DictionaryCheck::Unreadable;
    }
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
        if (probe->step() == Statement::Step::Error) {
            return DictionaryCheck::Damaged;
        }
    }
    return any ? DictionaryCheck::Usable : DictionaryCheck::NoTables;
}

} // namespace mirvek::db
