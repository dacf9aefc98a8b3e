// The dictionary management exports, on real files, with other processes
// editing the same dictionary (tests/helper) and an unprivileged user for a
// dictionary that is really read-only.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "db/ciku_db.h"
#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

// A helper process started with a pipe on its standard output.
class Helper {
public:
    explicit Helper(const std::vector<std::string> &args) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char *> argv{const_cast<char *>(MIRVEK_TEST_HELPER)};
            for (const std::string &a : args) {
                argv.push_back(const_cast<char *>(a.c_str()));
            }
            argv.push_back(nullptr);
            execv(MIRVEK_TEST_HELPER, argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~Helper() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            finish();
        }
        if (out_ != nullptr) {
            fclose(out_);
        }
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    std::string read_line() {
        char buf[65536];
        if (out_ == nullptr || fgets(buf, sizeof buf, out_) == nullptr) {
            return "(eof)";
        }
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        return line;
    }
    // Waits for the process; its exit status, or -1 when it did not exit.
    int finish() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            finish();
        }
    }

private:
    pid_t pid_ = -1;
    FILE *out_ = nullptr;
};

// Runs one helper command to its end; its first line of output.
std::string run_helper(const std::vector<std::string> &args) {
    Helper helper(args);
    std::string line = helper.read_line();
    EXPECT_EQ(helper.finish(), 0) << args.front();
    return line;
}

struct HandleCloser {
    void operator()(mirvek_ime *h) const { mirvek_ime_free(h); }
};
using Handle = std::unique_ptr<mirvek_ime, HandleCloser>;

class DictExports : public DictFixture {
protected:
    Handle load() {
        Handle h(mirvek_ime_load(dict_path().c_str(), 0));
        EXPECT_NE(h, nullptr);
        return h;
    }
    long long main_rows(const std::string &where = "1") const {
        return query_int(dict_path(), "SELECT COUNT(*) FROM phrase WHERE " + where);
    }
    long long user_rows(const std::string &sql) const { return query_int(user_db_path(), sql); }
};

TEST_F(DictExports, NullHandleAndMissingArgumentsGiveEmptyResults) {
    const Handle h = load();
    const char *bad = "\xE4\xB8"; // a truncated character: invalid UTF-8
    for (mirvek_ime *handle : {static_cast<mirvek_ime *>(nullptr), h.get()}) {
        SCOPED_TRACE(handle == nullptr ? "null handle" : "missing arguments");
        const char *q = handle == nullptr ? "zh" : nullptr;
        EXPECT_EQ(mirvek_ime_dict_count(handle, q), 0);
        EXPECT_EQ(take(mirvek_ime_dict_search(handle, q)), "[]");
        EXPECT_EQ(take(mirvek_ime_dict_search_page(handle, q, 10, 0)), "[]");
        EXPECT_EQ(mirvek_ime_main_max_weight(handle, q), 0);
        EXPECT_EQ(mirvek_ime_remove_blacklist(handle, q), 0);
        EXPECT_EQ(mirvek_ime_remove_whitelist(handle, q), 0);
        if (handle == nullptr) {
            EXPECT_EQ(mirvek_ime_main_upsert(handle, "xinci", "新词", 1), 0);
            EXPECT_EQ(mirvek_ime_main_delete(handle, "nihao", "你好"), 0);
            EXPECT_EQ(mirvek_ime_add_blacklist(handle, "坏词", "r"), 0);
            EXPECT_EQ(mirvek_ime_add_whitelist(handle, "好词", "r"), 0);
            EXPECT_EQ(take(mirvek_ime_get_blacklist(handle)), "[]");
            EXPECT_EQ(take(mirvek_ime_get_whitelist(handle)), "[]");
        }
    }
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), bad), 0);
    EXPECT_EQ(take(mirvek_ime_dict_search(h.get(), bad)), "[]");
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), bad), 0);

    // Two-string exports: any missing string stops them before anything is written.
    const struct {
        const char *first;
        const char *second;
    } pairs[] = {{"xinci", nullptr}, {nullptr, "新词"}, {bad, "新词"}, {"xinci", bad}, {nullptr, nullptr}};
    for (const auto &p : pairs) {
        EXPECT_EQ(mirvek_ime_main_upsert(h.get(), p.first, p.second, 1), 0);
        EXPECT_EQ(mirvek_ime_main_delete(h.get(), p.first, p.second), 0);
        EXPECT_EQ(mirvek_ime_add_blacklist(h.get(), p.first, p.second), 0);
        EXPECT_EQ(mirvek_ime_add_whitelist(h.get(), p.first, p.second), 0);
    }
    EXPECT_EQ(main_rows(), 14);
    EXPECT_EQ(take(mirvek_ime_get_blacklist(h.get())), "[]");
    EXPECT_EQ(take(mirvek_ime_get_whitelist(h.get())), "[]");
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM user_word"), 0);
}

TEST_F(DictExports, EmptyStringsArePassedOn) {
    const Handle h = load();
    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "", "", 5), 1);
    EXPECT_EQ(main_rows("key='' AND value='' AND jp=''"), 1);
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), ""), 5);
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), ""), 15); // a blank query counts every row
    EXPECT_EQ(mirvek_ime_main_delete(h.get(), "", ""), 1);
    EXPECT_EQ(main_rows(), 14);
    EXPECT_EQ(mirvek_ime_add_blacklist(h.get(), "", ""), 1);
    EXPECT_EQ(take(mirvek_ime_get_blacklist(h.get())), R"([{"reason":"","value":""}])");
    EXPECT_EQ(mirvek_ime_remove_blacklist(h.get(), ""), 1);
}

TEST_F(DictExports, SearchRowsAndPaging) {
    exec_sql(dict_path(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<250) "
                          "INSERT INTO phrase SELECT 'p', 'pao' || i, '泡' || i, i FROM n;");
    const Handle h = load();
    EXPECT_EQ(take(mirvek_ime_dict_search(h.get(), "zhongguo")),
              R"([{"key":"zhongguo","source":"phrase","value":"中国","weight":90000},)"
              R"({"key":"zhongguoren","source":"phrase","value":"中国人","weight":7000}])");
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), "pao"), 250);

    const std::string first = take(mirvek_ime_dict_search(h.get(), "pao")).value_or("");
    const auto rows = nlohmann::json::parse(first);
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows.front()["weight"], 250);
    EXPECT_EQ(rows.back()["weight"], 51);
    for (const auto &row : rows) {
        EXPECT_EQ(row["source"], "phrase");
    }
    // Limits below 1 mean 200 rows and offsets below 1 the first row.
    const struct {
        int limit;
        int offset;
    } defaults[] = {{200, 0}, {0, 0}, {-5, 0}, {200, -1}, {0, -100}};
    for (const auto &d : defaults) {
        SCOPED_TRACE(std::to_string(d.limit) + "," + std::to_string(d.offset));
        EXPECT_EQ(take(mirvek_ime_dict_search_page(h.get(), "pao", d.limit, d.offset)), first);
    }
    const auto second = nlohmann::json::parse(take(mirvek_ime_dict_search_page(h.get(), "pao", 10, 10)).value_or(""));
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second.front()["weight"], 240);
    EXPECT_EQ(second.back()["weight"], 231);
    EXPECT_EQ(take(mirvek_ime_dict_search_page(h.get(), "pao", 10, 250)), "[]");
}

TEST_F(DictExports, EditsThroughTheExports) {
    const Handle h = load();
    EXPECT_EQ(mirvek_ime_main_writable(h.get()), 1);
    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xianggang", "香港", 1234), 1);
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), "xianggang"), 1234);
    EXPECT_EQ(main_rows("jp='xg' AND value='香港'"), 1);
    EXPECT_EQ(mirvek_ime_main_delete(h.get(), "xianggang", "香港"), 1);
    EXPECT_EQ(mirvek_ime_main_delete(h.get(), "xianggang", "香港"), 0);
    EXPECT_EQ(take(mirvek_ime_last_error(h.get())), "") << "a word not there is no failure";
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), "xianggang"), 0);
    EXPECT_EQ(main_rows(), 14);

    // The outcome tells a word deleted from one the dictionary lacks, and
    // the entries count is mirvek_ime_main_delete's answer.
    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xianggang", "香港", 1), 1);
    int32_t entries = -1;
    EXPECT_EQ(mirvek_ime_main_remove(h.get(), "xianggang", "香港", &entries), MIRVEK_IME_REMOVE_DELETED);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(mirvek_ime_main_remove(h.get(), "xianggang", "香港", &entries), MIRVEK_IME_REMOVE_ABSENT);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(mirvek_ime_main_remove(h.get(), "xianggang", "香港", nullptr), MIRVEK_IME_REMOVE_ABSENT);
    EXPECT_EQ(mirvek_ime_main_remove(nullptr, "xianggang", "香港", &entries), MIRVEK_IME_REMOVE_FAILED);
    EXPECT_EQ(main_rows(), 14);
    // The writable path never touches the user's data.
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM user_word"), 0);
    EXPECT_EQ(take(mirvek_ime_get_blacklist(h.get())), "[]");
}

TEST_F(DictExports, WordListExports) {
    const Handle h = load();
    const struct {
        int32_t (*add)(mirvek_ime *, const char *, const char *);
        int32_t (*remove)(mirvek_ime *, const char *);
        char *(*get)(mirvek_ime *);
        char *(*get_other)(mirvek_ime *);
    } lists[] = {
        {mirvek_ime_add_blacklist, mirvek_ime_remove_blacklist, mirvek_ime_get_blacklist, mirvek_ime_get_whitelist},
        {mirvek_ime_add_whitelist, mirvek_ime_remove_whitelist, mirvek_ime_get_whitelist, mirvek_ime_get_blacklist},
    };
    for (const auto &list : lists) {
        EXPECT_EQ(list.add(h.get(), "词\"一\"", "原因\\"), 1);
        EXPECT_EQ(list.add(h.get(), "词\"一\"", "another reason"), 0); // the first reason stays
        EXPECT_EQ(list.add(h.get(), "二", ""), 1);
        EXPECT_EQ(take(list.get(h.get())), R"([{"reason":"原因\\","value":"词\"一\""},{"reason":"","value":"二"}])");
        EXPECT_EQ(take(list.get_other(h.get())), "[]");
        EXPECT_EQ(list.remove(h.get(), "词\"一\""), 1);
        EXPECT_EQ(list.remove(h.get(), "词\"一\""), 0);
        EXPECT_EQ(list.remove(h.get(), "二"), 1);
        EXPECT_EQ(take(list.get(h.get())), "[]");
    }
}

// A handle opened before another process edits the files sees the edit on
// its next query: nothing is cached between calls.
TEST_F(DictExports, EditByAnotherProcessIsSeenByAnOpenHandle) {
    const Handle h = load();
    const std::string db = dict_path().string();
    EXPECT_EQ(take(mirvek_ime_dict_search(h.get(), "xinci")), "[]");

    EXPECT_EQ(run_helper({"dict", db, "upsert", "xinci", "新词", "777"}), "1");
    EXPECT_EQ(take(mirvek_ime_dict_search(h.get(), "xinci")),
              R"([{"key":"xinci","source":"phrase","value":"新词","weight":777}])");
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), "xinci"), 777);
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), "新"), 1);

    EXPECT_EQ(run_helper({"dict", db, "upsert", "xinci", "新词", "-1"}), "1");
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), "xinci"), -1);

    EXPECT_EQ(run_helper({"dict", db, "delete", "xinci", "新词"}), "1");
    EXPECT_EQ(take(mirvek_ime_dict_search(h.get(), "xinci")), "[]");

    // And the other way round: this handle's edit, another process's query.
    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "jiuci", "旧词", 5), 1);
    EXPECT_EQ(run_helper({"dict", db, "search", "jiuci"}),
              R"([{"key":"jiuci","source":"phrase","value":"旧词","weight":5}])");
}

// Two helper processes and this one upsert at the same time: every edit lands
// and nothing already stored is lost.
TEST_F(DictExports, ConcurrentEditorsLoseNothing) {
    constexpr int kWords = 100;
    const std::string db = dict_path().string();
    Helper alpha({"edit", db, "alpha", std::to_string(kWords)});
    Helper beta({"edit", db, "beta", std::to_string(kWords)});
    const Handle h = load();
    int landed = 0;
    for (int i = 1; i <= kWords; ++i) {
        const std::string key = "gamma" + std::to_string(i);
        landed += mirvek_ime_main_upsert(h.get(), key.c_str(), key.c_str(), i);
    }
    EXPECT_EQ(landed, kWords);
    EXPECT_EQ(alpha.read_line(), std::to_string(kWords));
    EXPECT_EQ(beta.read_line(), std::to_string(kWords));
    EXPECT_EQ(alpha.finish(), 0);
    EXPECT_EQ(beta.finish(), 0);

    for (const char *prefix : {"alpha", "beta", "gamma"}) {
        EXPECT_EQ(mirvek_ime_dict_count(h.get(), prefix), kWords) << prefix;
    }
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), ""), 14 + 3 * kWords);
    EXPECT_EQ(main_rows("value IN ('你好','中国','哈喽')"), 3);
    EXPECT_EQ(query_int(dict_path(), "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check='ok'"), 1);
}

// Another process holds the dictionary locked past the 5 s busy timeout: the
// edits report failure and change nothing, rather than claiming success.
TEST_F(DictExports, LockHeldPastTheBusyTimeoutFailsTheEdit) {
    const Handle h = load();
    std::ofstream(dict_dir() / "ciku.idx") << "stale";
    Helper lock({"lock", dict_path().string(), "60000"});
    ASSERT_EQ(lock.read_line(), "locked");

    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xinci", "新词", 1), 0);
    EXPECT_EQ(take(mirvek_ime_last_error(h.get())), "database is locked");
    EXPECT_EQ(mirvek_ime_main_delete(h.get(), "nihao", "你好"), 0);
    EXPECT_EQ(take(mirvek_ime_last_error(h.get())), "database is locked");
    lock.stop();

    EXPECT_EQ(main_rows(), 14);
    EXPECT_EQ(main_rows("value='你好'"), 1);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.idx"));
    // Not taken for a read-only dictionary: no fallback to the user's data.
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM user_word"), 0);
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM word_blacklist"), 0);
    // Once the lock is gone the same edit goes through.
    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xinci", "新词", 1), 1);
}

// Runs as nobody (setpriv), since root writes any file: the dictionary file
// and its directory are write-protected, so edits fall back to the user's data.
TEST_F(DictExports, ReadOnlyDictionaryFallsBackToTheUserData) {
    if (!in_unprivileged_process()) {
        return;
    }
    std::ofstream(dict_dir() / "ciku.idx") << "stale";
    chmod(dict_path().c_str(), 0444);
    chmod(dict_dir().c_str(), 0555);
    const Handle h = load();
    EXPECT_EQ(mirvek_ime_main_writable(h.get()), 0);

    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xinci", "新词", 500), 1);
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM user_word WHERE key='xinci' AND value='新词' AND weight=100000"), 1);

    // Deleting blacklists the word and forgets the learned copy.
    int32_t entries = 0;
    EXPECT_EQ(mirvek_ime_main_remove(h.get(), "xinci", "新词", &entries), MIRVEK_IME_REMOVE_BLACKLISTED);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM user_word"), 0);
    EXPECT_EQ(take(mirvek_ime_get_blacklist(h.get())), R"([{"reason":"用户删除","value":"新词"}])");

    // Adding it again takes it off the blacklist.
    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xinci", "新词", 7), 1);
    EXPECT_EQ(user_rows("SELECT COUNT(*) FROM user_word WHERE value='新词'"), 1);
    EXPECT_EQ(take(mirvek_ime_get_blacklist(h.get())), "[]");

    // A shipped word is hidden; deleting it twice still reports it hidden.
    EXPECT_GE(mirvek_ime_main_delete(h.get(), "zhongguo", "中国"), 1);
    EXPECT_GE(mirvek_ime_main_delete(h.get(), "zhongguo", "中国"), 1);
    EXPECT_EQ(take(mirvek_ime_get_blacklist(h.get())), R"([{"reason":"用户删除","value":"中国"}])");

    // The dictionary itself, and so its search, is as shipped.
    EXPECT_EQ(main_rows(), 14);
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), ""), 14);
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), "xinci"), 0);
    EXPECT_EQ(mirvek_ime_main_max_weight(h.get(), "zhongguo"), 90000);
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.idx")); // could not be removed here
    chmod(dict_dir().c_str(), 0755);
}

// Runs as nobody: with a read-only dictionary and no user database there is
// nowhere to keep an edit, so it must fail rather than report success.
TEST_F(DictExports, ReadOnlyDictionaryWithoutUserDatabaseRefusesEdits) {
    if (!in_unprivileged_process()) {
        return;
    }
    fs::create_directories(dir_ / "locked");
    chmod((dir_ / "locked").c_str(), 0555);
    ScopedEnv data("MIRVEK_IME_DATA", (dir_ / "locked").string());
    chmod(dict_path().c_str(), 0444);
    chmod(dict_dir().c_str(), 0555);
    const Handle h = load();

    EXPECT_EQ(mirvek_ime_main_upsert(h.get(), "xinci", "新词", 500), 0);
    EXPECT_EQ(mirvek_ime_main_delete(h.get(), "zhongguo", "中国"), 0);
    EXPECT_EQ(mirvek_ime_main_remove(h.get(), "zhongguo", "中国", nullptr), MIRVEK_IME_REMOVE_FAILED);
    EXPECT_EQ(take(mirvek_ime_last_error(h.get())), kNoUserDatabase);
    EXPECT_EQ(mirvek_ime_add_blacklist(h.get(), "坏词", "r"), 0);
    EXPECT_EQ(mirvek_ime_dict_count(h.get(), ""), 14);
    EXPECT_FALSE(fs::exists(dir_ / "locked" / "ciku.user.db"));
    chmod(dict_dir().c_str(), 0755);
}

} // namespace
} // namespace mirvek::test
