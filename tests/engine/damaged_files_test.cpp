// Damaged and hostile files: a main dictionary that is cut short, empty, not
// a database or missing its tables; a user database that is not a database,
// read-only or locked by another process; configuration files with broken
// text. Each time the handle must keep working as far as the files allow,
// report failed writes as failures, and lose nothing already stored.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "ffi/boundary.h"
#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

// The "word" (or, for word lists, "value") members of a JSON array result.
std::vector<std::string> words(char *s, const char *member = "word") {
    const auto json = nlohmann::json::parse(take(s).value_or(""), nullptr, false);
    EXPECT_TRUE(json.is_array()) << json;
    std::vector<std::string> out;
    if (json.is_array()) {
        for (const auto &item : json) {
            out.push_back(item.at(member).get<std::string>());
        }
    }
    return out;
}

bool contains(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string read_file(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path &path, const std::string &content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

struct Handle {
    explicit Handle(const fs::path &dict) : h(mirvek_ime_load(dict.c_str(), 0)) {}
    ~Handle() { mirvek_ime_free(h); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    mirvek_ime *h;
};

// A handle that may print the user-db line; keeps test output clean.
std::unique_ptr<Handle> load_quietly(const fs::path &dict) {
    testing::internal::CaptureStderr();
    auto handle = std::make_unique<Handle>(dict);
    (void)testing::internal::GetCapturedStderr();
    return handle;
}

class DamagedFiles : public DictFixture {
protected:
    // What the user taught before the damage: one word and one hidden word.
    void teach_before_damage() {
        auto handle = load_quietly(dict_path());
        ASSERT_NE(handle->h, nullptr);
        ASSERT_EQ(mirvek_ime_user_add(handle->h, "nihao", "你好"), 1);
        ASSERT_EQ(mirvek_ime_add_blacklist(handle->h, "拟好", "r"), 1);
    }
    void expect_teaching_kept(mirvek_ime *h) {
        EXPECT_TRUE(contains(words(mirvek_ime_user_list(h), "value"), "你好"));
        EXPECT_TRUE(contains(words(mirvek_ime_get_blacklist(h), "value"), "拟好"));
    }
    // A main dictionary spanning many pages, so that cutting it loses tables.
    void grow_dictionary() {
        std::string sql = "BEGIN;";
        for (int i = 0; i < 3000; ++i) {
            sql += "INSERT INTO phrase VALUES ('x','xx" + std::to_string(i) + "','词" + std::to_string(i) + "'," +
                   std::to_string(i) + ");";
        }
        exec_sql(dict_path(), sql + "COMMIT;");
    }
};

// Rows of a (key, value) pair in the dictionary file, or -1 when it cannot be read.
long long rows_of(const fs::path &dict, const std::string &key, const std::string &value) {
    return query_int(dict, "SELECT COUNT(*) FROM phrase WHERE key='" + key + "' AND value='" + value + "'");
}

TEST_F(DamagedFiles, DamagedMainDictionaryDegradesAndKeepsTheUserData) {
    const struct {
        const char *name;
        std::function<void(const fs::path &)> damage;
        bool untouched; // the file must stay byte for byte as it was
    } cases[] = {
        {"zero-length", [](const fs::path &p) { fs::resize_file(p, 0); }, false},
        {"cut to half", [](const fs::path &p) { fs::resize_file(p, fs::file_size(p) / 2); }, false},
        {"cut inside the header", [](const fs::path &p) { fs::resize_file(p, 50); }, true},
        {"not SQLite", [](const fs::path &p) { write_file(p, std::string(20000, 'x')); }, true},
        {"SQLite header then junk",
         [](const fs::path &p) { write_file(p, read_file(p).substr(0, 100) + std::string(8192, '\xA5')); }, true},
        {"no tables",
         [](const fs::path &p) {
             exec_sql(p, "DROP TABLE phrase; DROP TABLE pinyin; DROP TABLE wubi86; DROP TABLE t9;"
                         "DROP TABLE IF EXISTS word_blacklist; DROP TABLE IF EXISTS word_whitelist;");
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user_dir());
        fs::remove(dict_path());
        write_mini_dict(dict_path());
        grow_dictionary();
        teach_before_damage();
        c.damage(dict_path());
        const std::string damaged = read_file(dict_path());

        auto handle = load_quietly(dict_path());
        mirvek_ime *h = handle->h;
        ASSERT_NE(h, nullptr);
        // The taught word still leads; every lookup answers, if only with nothing.
        const auto nihao = words(mirvek_ime_query(h, "nihao"));
        ASSERT_FALSE(nihao.empty());
        EXPECT_EQ(nihao[0], "你好");
        EXPECT_FALSE(contains(nihao, "拟好"));
        for (const char *input : {"zhongguo", "n", "zg", "xx1"}) {
            (void)words(mirvek_ime_query(h, input));
        }
        (void)words(mirvek_ime_query_t9(h, "64"));
        (void)words(mirvek_ime_query_wubi(h, "wqiy"));
        (void)take(mirvek_ime_decode(h, "nihaozhongguo", 3));
        (void)take(mirvek_ime_smart_sentence(h, "nihaozhongguo"));
        (void)words(mirvek_ime_dict_search(h, "zh"), "value");
        EXPECT_GE(mirvek_ime_dict_count(h, ""), 0);
        (void)take(mirvek_ime_pinyin_for(h, "你好"));
        EXPECT_EQ(mirvek_ime_classify(h, "hello"), 2);

        // An edit either lands for real or reports failure.
        const int upserted = mirvek_ime_main_upsert(h, "xianggang", "香港", 5);
        if (upserted == 1) {
            EXPECT_EQ(rows_of(dict_path(), "xianggang", "香港"), 1);
        }
        const int deleted = mirvek_ime_main_delete(h, "zhongguo", "中国");
        if (deleted > 0) {
            EXPECT_EQ(rows_of(dict_path(), "zhongguo", "中国"), 0);
        }
        if (c.untouched) {
            EXPECT_EQ(upserted, 0);
            EXPECT_EQ(deleted, 0);
            EXPECT_EQ(read_file(dict_path()), damaged);
        }

        // The user's own data is untouched and still takes new words.
        mirvek_ime_learn(h, "women", "我们");
        expect_teaching_kept(h);
        EXPECT_TRUE(contains(words(mirvek_ime_user_list(h), "value"), "我们"));
    }
}

// Rows stored with the wrong classes in every table are passed over; the
// good rows around them still come out of each export.
TEST_F(DamagedFiles, RowsOfWrongClassesInEveryTable) {
    exec_sql(dict_path(),
             "INSERT INTO pinyin VALUES ('ni',X'e5b0bc',99999,'n'), ('ni','呢','many','n'), ('ni',NULL,99998,'n'),"
             "  (X'6e69','腻',99997,'n'), ('hao','好',NULL,'h');"
             "INSERT INTO wubi86 VALUES ('wqiy',X'e4bcb1',900), ('wqiy','伱',2.5), ('wqiy',NULL,NULL);"
             "INSERT INTO t9 VALUES ('64',X'e5b0bc',90000), ('64','妮','lots'), (X'3634','拟',1);"
             "INSERT INTO phrase VALUES ('nh','nihao',NULL,99999), (NULL,NULL,NULL,NULL);");
    auto handle = load_quietly(dict_path());
    mirvek_ime *h = handle->h;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(words(mirvek_ime_query(h, "ni")), (std::vector<std::string>{"你", "尼", "泥"}));
    EXPECT_EQ(words(mirvek_ime_query_wubi(h, "wqiy")), (std::vector<std::string>{"你"}));
    EXPECT_EQ(words(mirvek_ime_query_t9(h, "64")), (std::vector<std::string>{"你", "你好", "尼", "你们"}));
    EXPECT_EQ(words(mirvek_ime_query(h, "nihao"))[0], "你好");
    EXPECT_EQ(take(mirvek_ime_smart_sentence(h, "nihao")), "你好");
}

// Runs as nobody: the user database and its directory are write-protected.
// Reads go on; every write reports failure and the file is left as it was.
TEST_F(DamagedFiles, ReadOnlyUserDatabase) {
    if (!in_unprivileged_process()) {
        return;
    }
    teach_before_damage();
    chmod(user_db_path().c_str(), 0444);
    chmod(user_dir().c_str(), 0555);
    const std::string before = read_file(user_db_path());
    {
        auto handle = load_quietly(dict_path());
        mirvek_ime *h = handle->h;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(words(mirvek_ime_query(h, "nihao"))[0], "你好");
        mirvek_ime_learn(h, "women", "我们");
        EXPECT_EQ(mirvek_ime_user_add(h, "women", "我们"), 0);
        EXPECT_EQ(mirvek_ime_user_remove(h, "nihao", "你好"), 0);
        EXPECT_EQ(mirvek_ime_user_clear(h), 0);
        EXPECT_EQ(mirvek_ime_add_whitelist(h, "中国", "r"), 0);
        EXPECT_EQ(mirvek_ime_remove_blacklist(h, "拟好"), 0);
        expect_teaching_kept(h);
        EXPECT_FALSE(contains(words(mirvek_ime_user_list(h), "value"), "我们"));
        // The main dictionary is writable, so its own edits still land.
        EXPECT_EQ(mirvek_ime_main_upsert(h, "xianggang", "香港", 5), 1);
    }
    {
        // With the main dictionary read-only too, an edit has nowhere to go.
        chmod(dict_path().c_str(), 0444);
        chmod(dict_dir().c_str(), 0555);
        auto handle = load_quietly(dict_path());
        mirvek_ime *h = handle->h;
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(mirvek_ime_main_upsert(h, "women", "我们", 5), 0);
        EXPECT_EQ(mirvek_ime_main_delete(h, "nihao", "你好"), 0);
        expect_teaching_kept(h);
        chmod(dict_dir().c_str(), 0755);
    }
    EXPECT_EQ(read_file(user_db_path()), before);
}

// Teaching with no user database at all (here: the file is not a database)
// stores nothing, so it must not report success.
TEST_F(DamagedFiles, UserDatabaseThatIsNotADatabaseRefusesTeaching) {
    fs::create_directories(user_dir());
    const std::string junk(4096, 'j');
    write_file(user_db_path(), junk);
    auto handle = load_quietly(dict_path());
    mirvek_ime *h = handle->h;
    ASSERT_NE(h, nullptr);
    mirvek_ime_learn(h, "nihao", "拟好");
    EXPECT_EQ(mirvek_ime_user_add(h, "nihao", "拟好"), 0);
    EXPECT_EQ(mirvek_ime_add_blacklist(h, "你好", "r"), 0);
    EXPECT_EQ(take(mirvek_ime_user_list(h)), "[]");
    EXPECT_EQ(words(mirvek_ime_query(h, "nihao"))[0], "你好");
    EXPECT_EQ(read_file(user_db_path()), junk);
}

// Another process holds the user database locked for longer than the 5 s
// busy timeout. A handle that was open already fails its writes; one opened
// meanwhile goes without a user database for its whole life. Neither claims
// success, and once the lock is gone everything stored before is still there.
TEST_F(DamagedFiles, UserDatabaseLockedPastTheBusyTimeout) {
    teach_before_damage();
    auto before_lock = load_quietly(dict_path());
    ASSERT_NE(before_lock->h, nullptr);

    // Two waits of 5 s each fall inside the lock, with room to spare on a busy machine.
    const std::string command =
        std::string("'") + MIRVEK_TEST_HELPER + "' lock '" + user_db_path().string() + "' 16000";
    FILE *locker = popen(command.c_str(), "r");
    ASSERT_NE(locker, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, locker), nullptr);
    ASSERT_STREQ(line, "locked\n");

    EXPECT_EQ(mirvek_ime_add_whitelist(before_lock->h, "中国", "r"), 0);
    auto during_lock = load_quietly(dict_path()); // its schema statements time out
    ASSERT_NE(during_lock->h, nullptr);
    EXPECT_EQ(mirvek_ime_user_add(during_lock->h, "women", "我们"), 0);
    EXPECT_EQ(pclose(locker), 0);

    // The lock is gone: the older handle writes again, the other never will.
    EXPECT_EQ(mirvek_ime_add_whitelist(before_lock->h, "中国", "r"), 1);
    EXPECT_EQ(mirvek_ime_user_add(during_lock->h, "women", "我们"), 0);
    auto after = load_quietly(dict_path());
    expect_teaching_kept(after->h);
    EXPECT_EQ(words(mirvek_ime_user_list(after->h), "value"), (std::vector<std::string>{"你好"}));
    EXPECT_EQ(words(mirvek_ime_get_whitelist(after->h), "value"), (std::vector<std::string>{"中国"}));
}

// fuzzy.txt and traditional.txt with broken text: invalid UTF-8 counts as
// absent, NUL bytes are ordinary characters, a huge line is an unknown rule or
// mode; loading succeeds and typing works every time.
TEST_F(DamagedFiles, ConfigurationFilesWithBrokenText) {
    const std::string huge(4 << 20, 'z');
    const struct {
        const char *name;
        std::string fuzzy;
        std::vector<std::string> rules;
        std::string traditional;
        int mode;
    } cases[] = {
        {"invalid UTF-8", "z_zh\n\xC0\xAF\n", {"z_zh", "c_ch", "s_sh"}, "trad\xFF", 0},
        {"NUL bytes", std::string("z_zh\0c_ch\nan_ang\n", 17), {"an_ang"}, std::string("1\0", 2), 0},
        {"huge line", huge + "\ns_sh", {"s_sh"}, huge, 0},
        {"only a NUL", std::string(1, '\0'), {}, std::string(1, '\0'), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dict_dir() / "fuzzy.txt", c.fuzzy);
        write_file(dict_dir() / "traditional.txt", c.traditional);
        auto handle = load_quietly(dict_path());
        ASSERT_NE(handle->h, nullptr);
        EXPECT_EQ(ffi::lexicon(handle->h).fuzzy_rule_names(), c.rules);
        EXPECT_EQ(mirvek_ime_script(handle->h), c.mode);
        EXPECT_EQ(words(mirvek_ime_query(handle->h, "nihao"))[0], "你好");
        EXPECT_EQ(words(mirvek_ime_query(handle->h, "zhongguo"))[0], "中国");
    }
    // Directories in their place cannot be read: the defaults apply.
    fs::remove(dict_dir() / "fuzzy.txt");
    fs::remove(dict_dir() / "traditional.txt");
    fs::create_directory(dict_dir() / "fuzzy.txt");
    fs::create_directory(dict_dir() / "traditional.txt");
    auto handle = load_quietly(dict_path());
    ASSERT_NE(handle->h, nullptr);
    EXPECT_EQ(ffi::lexicon(handle->h).fuzzy_rule_names(), (std::vector<std::string>{"z_zh", "c_ch", "s_sh"}));
    EXPECT_EQ(mirvek_ime_script(handle->h), 0);
}

} // namespace
} // namespace mirvek::test
