#pragma once
// Shared test fixtures: a temporary directory, a tiny main dictionary written
// with SQL, and scoped environment variables.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "db/unkeyed_tables_sql.h"
#include "mirvek_ime.h"

namespace mirvek::test {

namespace fs = std::filesystem;

// Copies a result string of the library and releases it; nullopt for null,
// so expectations tell null from "" and "[]".
inline std::optional<std::string> take(char *result) {
    if (result == nullptr) {
        return std::nullopt;
    }
    std::string text(result);
    mirvek_ime_free_string(result);
    return text;
}

class TempDir {
public:
    // Throws when the folder cannot be made (an unwritable TMPDIR, say), which
    // fails the test with the message instead of running it without a folder.
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "mirvek-test-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder " + tmpl + ": " + std::strerror(errno));
        }
        path_ = tmpl;
    }
    ~TempDir() {
        make_removable(path_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const fs::path &path() const { return path_; }
    fs::path operator/(const std::string &name) const { return path_ / name; }

private:
    // Tests write-protect folders inside; their owner may still open them up.
    static void make_removable(const fs::path &dir) {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec)) {
                make_removable(it->path());
            }
        }
    }

    fs::path path_;
};

class ScopedEnv {
public:
    ScopedEnv(const char *name, std::optional<std::string> value) : name_(name) {
        if (const char *old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    void set(const std::optional<std::string> &value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char *name_;
    std::optional<std::string> old_;
};

// Runs SQL on a database file, creating it; fails the test on error.
inline void exec_sql(const fs::path &db_path, const std::string &sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Reads one integer (or -1) from a database file.
inline long long query_int(const fs::path &db_path, const std::string &sql) {
    sqlite3 *db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// Root ignores permission bits, so a test about unwritable files reruns
// itself as the unprivileged user nobody (setpriv from util-linux). Returns
// true in the process that should run the test body; in the root parent it
// waits for the child, checks its outcome and returns false.
inline bool in_unprivileged_process() {
    if (geteuid() != 0) {
        return true;
    }
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", self.c_str(),
              filter.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "unprivileged run failed, status " << status;
    return false;
}

// The main dictionary's tables, without keys or indexes: lookups must not
// depend on a plan to order their rows.
using mirvek::db::kUnkeyedTablesSql;

// A tiny main dictionary: enough words to exercise every lookup.
inline constexpr const char *kMiniDictRowsSql = R"sql(
INSERT INTO phrase VALUES
  ('nh','nihao','你好',50000), ('nh','nihao','拟好',300), ('nhm','nihaoma','你好吗',2000),
  ('zg','zhongguo','中国',90000), ('zg','zhonggong','中共',800), ('zgr','zhongguoren','中国人',7000),
  ('zg','zhege','这个',60000), ('zg','zige','资格',4000), ('xa','xian','西安',3000),
  ('wm','women','我们',80000), ('sh','shanghai','上海',20000), ('bj','beijing','北京',30000),
  ('a','a','啊',100), ('hl','hello','哈喽',10);
INSERT INTO pinyin VALUES
  ('ni','你',80000,'n'), ('ni','尼',5000,'n'), ('ni','泥',3000,'n'), ('hao','好',90000,'h'),
  ('hao','号',20000,'h'), ('zhong','中',95000,'z'), ('zhong','种',30000,'z'), ('guo','国',85000,'g'),
  ('zhang','张',40000,'z'), ('zang','脏',9000,'z'), ('zan','赞',8000,'z'), ('xian','先',50000,'x'),
  ('xi','西',40000,'x'), ('an','安',30000,'a'), ('a','啊',20000,'a'), ('ai','爱',60000,'a'),
  ('wo','我',99000,'w'), ('men','们',70000,'m'), ('de','的',200000,'d'), ('ma','吗',30000,'m'),
  ('ni','你们',10,'n');
INSERT INTO wubi86 VALUES ('wqiy','你',500), ('wqvb','你好',300), ('khlg','中国',900), ('k','中',1000);
INSERT INTO t9 VALUES ('64426','你好',50000), ('64','你',80000), ('64','尼',5000),
  ('646','你们',2000), ('94664486','中国',90000);
)sql";

inline void write_mini_dict(const fs::path &db_path) {
    exec_sql(db_path, std::string(kUnkeyedTablesSql) + kMiniDictRowsSql);
}

// A temporary deployment: <dir>/dict/ciku.db with the mini dictionary, and a
// user data directory <dir>/user chosen through MIRVEK_IME_DATA.
class DictFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dict_dir());
        write_mini_dict(dict_path());
    }
    fs::path dict_dir() const { return dir_ / "dict"; }
    fs::path dict_path() const { return dir_ / "dict" / "ciku.db"; }
    fs::path user_dir() const { return dir_ / "user"; }
    fs::path user_db_path() const { return user_dir() / "ciku.user.db"; }

    TempDir dir_;
    ScopedEnv data_env_{"MIRVEK_IME_DATA", (dir_ / "user").string()};
};

// The same deployment with one engine handle loaded on it.
class LoadedFixture : public DictFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        handle_ = mirvek_ime_load(dict_path().c_str(), 0);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override { mirvek_ime_free(handle_); }
    // Frees the handle, which writes what its commits queued, and loads it
    // again: the user database file then holds everything learned so far.
    void reload() {
        mirvek_ime_free(handle_);
        handle_ = mirvek_ime_load(dict_path().c_str(), 0);
        ASSERT_NE(handle_, nullptr);
    }

    mirvek_ime *handle_ = nullptr;
};

} // namespace mirvek::test
