// Opening the store: where the user database goes, its schema upgrade, and
// the merge of an older user database beside the main dictionary.
#include <sys/stat.h>

#include "db/ciku_db.h"
#include "fixture.h"

namespace mirvek::test {
namespace {

class StoreOpen : public DictFixture {};

// The variable names the user directory. open creates the missing path, names the database after
// the dictionary's stem, logs that path once on stderr, and leaves no probe file in the dictionary
// directory.
TEST_F(StoreOpen, DataVariablePicksTheUserDirectoryAndCreatesIt) {
    const fs::path data = dir_ / "a" / "b";
    ScopedEnv env("MIRVEK_IME_DATA", data.string());
    testing::internal::CaptureStderr();
    auto store = CikuDb::open(dict_path().string());
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(store);
    EXPECT_TRUE(fs::exists(data / "ciku.user.db"));
    EXPECT_EQ(log, "[mirvek_ime] user db: " + (data / "ciku.user.db").string() + "\n");
    EXPECT_FALSE(fs::exists(dict_dir() / ".mirvek_write_probe"));
}

TEST_F(StoreOpen, BlankDataVariableFallsBackToTheDictionaryDirectory) {
    // A value of only whitespace counts as unset. With the dictionary directory writable, the user
    // database sits beside the dictionary.
    ScopedEnv env("MIRVEK_IME_DATA", " \t ");
    auto store = CikuDb::open(dict_path().string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->user_db_path(), (dict_dir() / "ciku.user.db").string());
    EXPECT_FALSE(fs::exists(dict_dir() / ".mirvek_write_probe"));
}

TEST_F(StoreOpen, UserDatabaseIsNamedAfterTheDictionaryStem) {
    // The user file takes the dictionary's stem: words.sqlite gives words.user.db.
    fs::copy_file(dict_path(), dict_dir() / "words.sqlite");
    auto store = CikuDb::open((dict_dir() / "words.sqlite").string());
    ASSERT_TRUE(store);
    EXPECT_TRUE(fs::exists(user_dir() / "words.user.db"));
}

TEST_F(StoreOpen, MissingDictionaryFailsWithoutCreatingAnything) {
    ScopedEnv env("MIRVEK_IME_DATA", (dir_ / "never").string());
    // Open fails before creating anything: neither the data directory nor the dictionary's
    // directory comes into being.
    EXPECT_FALSE(CikuDb::open((dir_ / "nope" / "ciku.db").string()));
    EXPECT_FALSE(fs::exists(dir_ / "never"));
    EXPECT_FALSE(fs::exists(dir_ / "nope"));
}

TEST_F(StoreOpen, WritableDictionaryGainsTheWordListTables) {
    // Opening a writable dictionary adds both word list tables to it.
    ASSERT_TRUE(CikuDb::open(dict_path().string()));
    EXPECT_EQ(query_int(dict_path(), "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                     "('word_blacklist','word_whitelist')"),
              2);
}

TEST_F(StoreOpen, UserDatabaseThatIsNotADatabaseLeavesAWorkingStore) {
    fs::create_directories(user_dir());
    // A user file of 4096 'x' bytes. Open still succeeds and prints nothing, and user() is null.
    // Teaching reports success but stores nothing, while main lookups keep working.
    const std::string junk(4096, 'x');
    FILE *f = std::fopen(user_db_path().c_str(), "wb");
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fclose(f);
    testing::internal::CaptureStderr();
    auto store = CikuDb::open(dict_path().string());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->user(), nullptr);
    EXPECT_TRUE(store->add_user_word("nihao", "你好"));
    EXPECT_TRUE(store->user_words_for("nihao").empty());
    EXPECT_FALSE(store->query_phrase("nihao", 5)->empty());
    // Nothing of the user's file was overwritten.
    EXPECT_EQ(fs::file_size(user_db_path()), junk.size());
}

TEST_F(StoreOpen, SeqColumnIsAddedToAnOldUserDatabase) {
    fs::create_directories(user_dir());
    // A user_word table without seq. Open adds the column with default 0, and a second open must
    // accept the table already upgraded.
    exec_sql(user_db_path(), "CREATE TABLE user_word(key TEXT NOT NULL, value TEXT NOT NULL, "
                             "weight INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(key, value));"
                             "INSERT INTO user_word VALUES ('nihao','你好',100000);");
    ASSERT_TRUE(CikuDb::open(dict_path().string()));
    EXPECT_EQ(query_int(user_db_path(), "SELECT seq FROM user_word WHERE key='nihao'"), 0);
    auto again = CikuDb::open(dict_path().string());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->list_user_words().size(), 1u);
    EXPECT_EQ(again->list_user_words()[0].seq, 0);
}

// An older installation kept the user database beside the main dictionary.
// The dictionary's directory belongs to another user (as a system one
// would), so the user's data now lives in their own data directory.
class Migration : public DictFixture {
protected:
    void SetUp() override {
        // Only root can chown the dictionary directory, so these tests skip otherwise.
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root to give the dictionary directory to another user";
        }
        DictFixture::SetUp();
    }
    void write_old_db(const fs::path &dict_dir) {
        // The old database holds two taught words and one blacklisted word. Every test below
        // checks whether these reach the new user database.
        exec_sql(dict_dir / "ciku.user.db",
                 "CREATE TABLE user_word(key TEXT NOT NULL, value TEXT NOT NULL, weight INTEGER NOT NULL DEFAULT 0, "
                 "seq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(key, value));"
                 "CREATE TABLE word_blacklist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT);"
                 "INSERT INTO user_word VALUES ('nihao','你好',7,7), ('women','我们',8,8);"
                 "INSERT INTO word_blacklist VALUES ('拟好','old', NULL);");
    }
    // Gives the path to uid and gid 65534, so the user running the test no longer owns it.
    static void give_to_nobody(const fs::path &path) { ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); }
    static std::string open_log(const fs::path &main_path) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(CikuDb::open(main_path.string()));
        return testing::internal::GetCapturedStderr();
    }
    // With MIRVEK_IME_DATA unset and XDG_DATA_HOME inside the fixture directory, the new user
    // database lands at user_db_.
    ScopedEnv no_data_{"MIRVEK_IME_DATA", std::nullopt};
    ScopedEnv xdg_{"XDG_DATA_HOME", (dir_ / "xdg").string()};
    const fs::path user_db_ = dir_ / "xdg" / "mirvek" / "ciku.user.db";
};

TEST_F(Migration, MergesOnceKeepingNewRowsAndRetiresTheOldFile) {
    // The second pass uses a directory name with both kinds of quote, so the merge must work with
    // such a path.
    for (const char *dirname : {"dict", "it's \"quoted\""}) {
        SCOPED_TRACE(dirname);
        const fs::path main_dir = dir_ / dirname;
        fs::create_directories(main_dir);
        if (!fs::exists(main_dir / "ciku.db")) {
            fs::copy_file(dict_path(), main_dir / "ciku.db");
        }
        give_to_nobody(main_dir);
        write_old_db(main_dir);
        // Rebuilding the data directory gives each pass a new database holding only its 你好 row.
        fs::remove_all(dir_ / "xdg");
        fs::create_directories(user_db_.parent_path());
        exec_sql(user_db_, "CREATE TABLE user_word(key TEXT NOT NULL, value TEXT NOT NULL, "
                           "weight INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL DEFAULT 0, "
                           "PRIMARY KEY(key, value));"
                           "INSERT INTO user_word VALUES ('nihao','你好',100000,1);");

        testing::internal::CaptureStderr();
        auto store = CikuDb::open((main_dir / "ciku.db").string());
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->user_db_path(), user_db_.string());
        const auto words = store->list_user_words();
        // The merge keeps the new 你好 row at weight 100000 over the old one at 7, and adds 我们 from
        // the old file.
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].value, "你好");
        EXPECT_EQ(words[0].weight, 100000); // the new database wins
        EXPECT_EQ(words[1].value, "我们");
        EXPECT_EQ(store->listed_among({"拟好"}).blacklisted.size(), 1u);
        EXPECT_FALSE(fs::exists(main_dir / "ciku.user.db"));
        EXPECT_TRUE(fs::exists(main_dir / "ciku.user.migrated"));
        EXPECT_NE(log.find("[mirvek_ime] 已把老 user.db 并入用户数据目录: " + (main_dir / "ciku.user.db").string() + "\n"),
                  std::string::npos);
        // A second open finds nothing left to merge and logs no merge line.
        EXPECT_EQ(open_log(main_dir / "ciku.db").find("已把老"), std::string::npos);
    }
}

TEST_F(Migration, HappensOnceEvenWhenTheOldFileStays) {
    // The merge runs once, and the user then removes 我们.
    give_to_nobody(dict_dir());
    write_old_db(dict_dir());
    ASSERT_NE(open_log(dict_path()).find("已把老"), std::string::npos);
    {
        auto store = CikuDb::open(dict_path().string());
        ASSERT_TRUE(store);
        ASSERT_EQ(*store->remove_user_word("women", "我们"), 1);
    }
    // The old file is back (a rename that failed, a restored backup): the
    // word the user removed since stays removed.
    fs::rename(dict_dir() / "ciku.user.migrated", dict_dir() / "ciku.user.db");
    // No second merge runs, so the removed 我们 stays out, and the restored old file is left where
    // it is.
    EXPECT_EQ(open_log(dict_path()).find("已把老"), std::string::npos);
    EXPECT_EQ(query_int(user_db_, "SELECT COUNT(*) FROM user_word WHERE value='我们'"), 0);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.user.db"));
}

TEST_F(Migration, AnotherUsersDatabaseIsNeverRead) {
    // Someone else taught words beside a shared dictionary: this user's
    // engine neither merges nor moves them.
    give_to_nobody(dict_dir());
    write_old_db(dict_dir());
    // The old file now belongs to another uid, so it is neither merged nor moved, and the new
    // database stays empty.
    give_to_nobody(dict_dir() / "ciku.user.db");
    EXPECT_EQ(open_log(dict_path()).find("已把老"), std::string::npos);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.user.db"));
    EXPECT_EQ(query_int(user_db_, "SELECT COUNT(*) FROM user_word"), 0);
}

TEST_F(Migration, ALiveDatabaseBesideTheDictionaryStaysWithItsOwner) {
    // The user's dictionary in their own folder keeps their words beside it;
    // a run with a scratch data directory neither moves nor copies them.
    ScopedEnv scratch("MIRVEK_IME_DATA", (dir_ / "scratch").string());
    // The user still owns the dictionary directory here, so the file beside the dictionary is
    // their live database. A scratch data directory gets no copy of it.
    write_old_db(dict_dir());
    EXPECT_EQ(open_log(dict_path()).find("已把老"), std::string::npos);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.user.db"));
    EXPECT_EQ(query_int(dir_ / "scratch" / "ciku.user.db", "SELECT COUNT(*) FROM user_word"), 0);
    // With no data variable, the store uses the file beside the dictionary and finds both of its
    // words.
    ScopedEnv own("MIRVEK_IME_DATA", std::nullopt);
    auto store = CikuDb::open(dict_path().string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->user_db_path(), (dict_dir() / "ciku.user.db").string());
    EXPECT_EQ(store->list_user_words().size(), 2u);
}

TEST_F(Migration, OldFileThatIsNotADatabaseStaysInPlace) {
    give_to_nobody(dict_dir());
    // An old file that is not a database stays in place, and nothing is merged.
    FILE *f = std::fopen((dict_dir() / "ciku.user.db").c_str(), "wb");
    std::fputs("not a database at all, not even close to one.............................", f);
    std::fclose(f);
    EXPECT_EQ(open_log(dict_path()).find("已把老"), std::string::npos);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.user.db"));
}

TEST_F(Migration, SamePathIsNotMigrated) {
    // Trailing slashes point the data directory at the dictionary's own directory. The two paths
    // count as the same, so nothing migrates.
    ScopedEnv env("MIRVEK_IME_DATA", (dict_dir().string() + "//"));
    EXPECT_EQ(open_log(dict_path()).find("已把老"), std::string::npos);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.user.db"));
}

TEST_F(StoreOpen, AnotherUsersWritableDirectoryDoesNotTakeTheUserDatabase) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the dictionary directory to another user";
    }
    ScopedEnv no_data("MIRVEK_IME_DATA", std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "xdg").string());
    // The directory is writable by anyone but owned by another uid. It is passed over for the user
    // database, which goes to the XDG directory.
    ASSERT_EQ(chown(dict_dir().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dict_dir().c_str(), 0777), 0);
    auto store = CikuDb::open(dict_path().string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->user_db_path(), (dir_ / "xdg" / "mirvek" / "ciku.user.db").string());
    EXPECT_FALSE(fs::exists(dict_dir() / "ciku.user.db"));
    struct stat st {};
    ASSERT_EQ(stat(store->user_db_path().c_str(), &st), 0);
    // The created user database gets mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u); // learned words are private
}

// Runs as nobody: the dictionary and its directory are really read-only.
TEST_F(StoreOpen, ReadOnlyDictionaryDirectoryUsesTheHomeDirectory) {
    if (!in_unprivileged_process()) {
        return;
    }
    ScopedEnv no_data("MIRVEK_IME_DATA", std::nullopt);
    ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", (dir_ / "home").string());
    // The dictionary is made 0444 and its directory 0555. The directory mode is restored right
    // after open, before any ASSERT can end the test with it left read-only.
    chmod(dict_path().c_str(), 0444);
    chmod(dict_dir().c_str(), 0555);
    auto store = CikuDb::open(dict_path().string());
    chmod(dict_dir().c_str(), 0755);
    ASSERT_TRUE(store);
    // With neither data variable set, the user database falls back to HOME/.local/share/mirvek.
    EXPECT_EQ(store->user_db_path(), (dir_ / "home" / ".local" / "share" / "mirvek" / "ciku.user.db").string());
    // No word list tables are added to a dictionary that cannot be written, open_main_writable
    // fails, and lookups still work.
    EXPECT_EQ(query_int(dict_path(), "SELECT COUNT(*) FROM sqlite_master WHERE name='word_blacklist'"), 0);
    EXPECT_FALSE(store->open_main_writable());
    EXPECT_FALSE(store->query_phrase("nihao", 5)->empty());
}

TEST_F(StoreOpen, ReadOnlyDictionaryDirectoryPrefersXdgDataHome) {
    if (!in_unprivileged_process()) {
        return;
    }
    ScopedEnv no_data("MIRVEK_IME_DATA", std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", (dir_ / "xdg").string());
    chmod(dict_dir().c_str(), 0555);
    auto store = CikuDb::open(dict_path().string());
    chmod(dict_dir().c_str(), 0755);
    ASSERT_TRUE(store);
    // When XDG_DATA_HOME is set, it takes the place of the HOME fallback.
    EXPECT_EQ(store->user_db_path(), (dir_ / "xdg" / "mirvek" / "ciku.user.db").string());
}

} // namespace
} // namespace mirvek::test
