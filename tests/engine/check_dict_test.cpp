// mirvek_ime_check_dict on files that loading would use or refuse: table
// names in another letter case, WAL-mode files, pages overwritten with zeros.
// The check must leave the file and its directory exactly as they were.
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <algorithm>
#include <vector>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

std::vector<std::string> file_names(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::int64_t mtime_ns(const fs::path &path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// Overwrites one page of a database file with zeros.
void zero_page(const fs::path &path, long long page, long long page_size) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((page - 1) * page_size);
    const std::string zeros(static_cast<std::size_t>(page_size), '\0');
    file.write(zeros.data(), page_size);
}

class CheckDict : public DictFixture {
protected:
    int check() { return mirvek_ime_check_dict(dict_path().c_str()); }
    // The check's verdict, expecting no file created or removed beside the
    // dictionary and the dictionary's bytes and time stamp unchanged.
    int check_read_only() {
        const auto names = file_names(dict_dir());
        const std::string bytes = contents(dict_path());
        const std::int64_t mtime = mtime_ns(dict_path());
        const int verdict = check();
        EXPECT_EQ(file_names(dict_dir()), names);
        EXPECT_TRUE(contents(dict_path()) == bytes) << "the dictionary's bytes changed";
        EXPECT_EQ(mtime_ns(dict_path()), mtime);
        return verdict;
    }
    void make_wal_mode() {
        exec_sql(dict_path(), "PRAGMA journal_mode=WAL;");
        std::ifstream in(dict_path(), std::ios::binary);
        in.seekg(18);
        ASSERT_EQ(in.get(), 2) << "the header's read version says WAL";
        ASSERT_FALSE(fs::exists(dict_dir() / "ciku.db-wal")) << "closing the last connection removes it";
    }
};

// SQLite compares table and column names without regard to letter case, and
// so do the lookups.
TEST_F(CheckDict, TableNamesInAnyLetterCase) {
    fs::remove(dict_path());
    exec_sql(dict_path(), "CREATE TABLE Pinyin(Key TEXT, VALUE TEXT, weight INTEGER, jp TEXT);"
                          "CREATE TABLE T9(t9 TEXT, value TEXT, weight INTEGER);"
                          "INSERT INTO Pinyin VALUES ('ni','你',80000,'n');");
    EXPECT_EQ(check_read_only(), 0);
    auto *h = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(take(mirvek_ime_query(h, "ni")).value().find("你"), std::string::npos);
    mirvek_ime_free(h);
    exec_sql(dict_path(), "CREATE TABLE PHRASE(jp TEXT, key TEXT, value TEXT);");
    EXPECT_EQ(check_read_only(), 5);
}

TEST_F(CheckDict, WalModeFileGetsNothingBesideIt) {
    make_wal_mode();
    EXPECT_EQ(check_read_only(), 0);
}

// Run as nobody, so the directory really is write-protected: SQLite cannot
// create its -shm file there and must not need one.
TEST_F(CheckDict, WalModeFileInReadOnlyDirectory) {
    if (!in_unprivileged_process()) {
        return;
    }
    make_wal_mode();
    chmod(dict_path().c_str(), 0444);
    chmod(dict_dir().c_str(), 0555);
    EXPECT_EQ(check_read_only(), 0);
    chmod(dict_dir().c_str(), 0755);
}

// While a writer holds the file, its newest tables may exist only in the
// -wal file; loading sees them, so the check must too.
TEST_F(CheckDict, TablesStillInTheWriteAheadLog) {
    fs::remove(dict_path());
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(dict_path().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE pinyin(key TEXT, value TEXT, weight INTEGER, jp TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(check_read_only(), 0);
    sqlite3_close(writer);
}

// A page of zeros inside a table or index reads as no page at all; the
// lookups would meet it only when they reach that page, so the check reads
// every page loading uses. Tables loading does not read are not its business.
TEST_F(CheckDict, ZeroedPageIsDamage) {
    // Enough rows for some dozen pages.
    const std::string more_readings = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                      "INSERT INTO pinyin SELECT 'k' || i, 'v', i, 'j' FROM n;";
    const struct {
        const char *name;
        std::string grow; // SQL whose pages go to the end of the file
        int verdict;
    } cases[] = {
        {"table page", more_readings, 3},
        {"index page", "CREATE INDEX pinyin_value ON pinyin(value, weight);", 3},
        {"other table", "CREATE TABLE notes(text TEXT); INSERT INTO notes SELECT printf('%.40c', 'x') FROM pinyin;", 0},
    };
    exec_sql(dict_path(), more_readings);
    const std::string healthy = contents(dict_path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dict_path(), std::ios::binary | std::ios::trunc) << healthy;
        exec_sql(dict_path(), c.grow);
        EXPECT_EQ(check(), 0);
        const long long pages = query_int(dict_path(), "PRAGMA page_count");
        zero_page(dict_path(), pages, query_int(dict_path(), "PRAGMA page_size"));
        EXPECT_EQ(check_read_only(), c.verdict);
    }
}

} // namespace
} // namespace mirvek::test
