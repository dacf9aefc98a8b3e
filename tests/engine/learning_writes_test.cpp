// What a commit teaches is written behind the typing: offered at the next
// keystroke, on disk once the handle is freed (and within a moment without
// that), seen by other handles and processes once written, and never brought
// back by a late write after the user removed it.
#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "db/ciku_db.h"
#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

std::vector<std::string> members(char *s, const char *member) {
    const auto json = nlohmann::json::parse(take(s).value_or(""), nullptr, false);
    std::vector<std::string> out;
    if (json.is_array()) {
        for (const auto &item : json) {
            out.push_back(item.at(member).get<std::string>());
        }
    }
    return out;
}

std::string first_candidate(mirvek_ime *h, const char *input) {
    const std::vector<std::string> words = members(mirvek_ime_query(h, input), "word");
    return words.empty() ? "" : words[0];
}

using Texts = std::vector<std::string>;

class LearningWrites : public DictFixture {
protected:
    mirvek_ime *load() {
        testing::internal::CaptureStderr();
        mirvek_ime *h = mirvek_ime_load(dict_path().c_str(), 0);
        (void)testing::internal::GetCapturedStderr();
        EXPECT_NE(h, nullptr);
        return h;
    }
    long long rows(const std::string &value) const {
        return query_int(user_db_path(), "SELECT COUNT(*) FROM user_word WHERE value='" + value + "'");
    }
    // The helper process's output for `dict DICT args...`.
    std::string helper(const std::string &args) const {
        const std::string command =
            std::string("'") + MIRVEK_TEST_HELPER + "' dict '" + dict_path().string() + "' " + args + " 2>/dev/null";
        FILE *out = popen(command.c_str(), "r");
        std::string text;
        char buf[4096];
        while (out != nullptr && std::fgets(buf, sizeof buf, out) != nullptr) {
            text += buf;
        }
        if (out != nullptr) {
            pclose(out);
        }
        return text;
    }
    // Waits, for as long as a loaded machine may need, until `done` holds.
    template <class Done>
    static bool eventually(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

TEST_F(LearningWrites, ALearnedWordIsOfferedAtOnceAndKeptWhenTheHandleIsFreed) {
    mirvek_ime *h = load();
    ASSERT_EQ(first_candidate(h, "nihao"), "你好");
    mirvek_ime_learn(h, "nihao", "拟好");
    EXPECT_EQ(first_candidate(h, "nihao"), "拟好");
    EXPECT_EQ(members(mirvek_ime_user_list(h), "value"), Texts{"拟好"});
    // Freed at once: the queued write lands before the handle is gone.
    mirvek_ime_free(h);
    EXPECT_EQ(rows("拟好"), 1);
    h = load();
    EXPECT_EQ(first_candidate(h, "nihao"), "拟好");
    mirvek_ime_free(h);
}

TEST_F(LearningWrites, OtherHandlesAndProcessesSeeTheWordOnceWritten) {
    mirvek_ime *teacher = load();
    mirvek_ime *other = load();
    mirvek_ime_learn(teacher, "nihao", "拟好");
    // Written within a moment, with the teacher still open.
    EXPECT_TRUE(eventually([&] { return rows("拟好") == 1; }));
    EXPECT_EQ(first_candidate(other, "nihao"), "拟好");
    EXPECT_NE(helper("userlist").find("拟好"), std::string::npos);

    // Another process teaches; this one's handles see it.
    EXPECT_EQ(helper("learn zhongguo 种国"), "");
    EXPECT_EQ(first_candidate(teacher, "zhongguo"), "种国");
    mirvek_ime_free(other);
    mirvek_ime_free(teacher);
}

TEST_F(LearningWrites, RemovingOrClearingWinsOverQueuedWrites) {
    mirvek_ime *h = load();
    mirvek_ime_learn(h, "nihao", "拟好");
    mirvek_ime_learn(h, "zhongguo", "种国");
    EXPECT_EQ(mirvek_ime_user_remove(h, "nihao", "拟好"), 1); // queued or written by now
    EXPECT_EQ(first_candidate(h, "nihao"), "你好");
    mirvek_ime_learn(h, "xian", "先安");
    EXPECT_EQ(mirvek_ime_user_clear(h), 1);
    EXPECT_EQ(first_candidate(h, "xian"), "西安");
    EXPECT_TRUE(members(mirvek_ime_user_list(h), "value").empty());
    mirvek_ime_free(h);
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word"), 0);
}

TEST_F(LearningWrites, QueuedWordsAreListedOnceNewestLast) {
    auto opened = CikuDb::open(dict_path().string());
    ASSERT_TRUE(opened);
    const CikuDb &store = opened.value();
    ASSERT_TRUE(store.add_user_word("nihao", "你好"));
    store.queue_user_word("nihao", "拟好");
    store.queue_user_word("nihao", "你好"); // taught again: moves to the newest end
    store.queue_user_word("ni", "你");
    const auto under_nihao = store.user_words_for("nihao");
    ASSERT_EQ(under_nihao.size(), 2u);
    EXPECT_EQ(under_nihao[0].value, "你好");
    EXPECT_EQ(under_nihao[1].value, "拟好");
    Texts listed;
    for (const UserWord &w : store.list_user_words()) {
        listed.push_back(w.key + " " + w.value);
    }
    EXPECT_EQ(listed, (Texts{"nihao 拟好", "nihao 你好", "ni 你"}));
    ASSERT_TRUE(store.flush_learning());
    EXPECT_EQ(store.user_words_for("nihao")[0].value, "你好");
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word"), 3);
}

// Another process holds the user database's write lock past the busy
// timeout: the learned word waits in memory, still offered, and lands once
// the lock is gone.
TEST_F(LearningWrites, AWordLearnedUnderALockWaitsAndLands) {
    mirvek_ime *h = load();
    mirvek_ime_learn(h, "women", "我门");
    mirvek_ime_free(h); // the user database exists
    auto opened = CikuDb::open(dict_path().string());
    ASSERT_TRUE(opened);
    const CikuDb &store = opened.value();

    const std::string command =
        std::string("'") + MIRVEK_TEST_HELPER + "' lock '" + user_db_path().string() + "' 6000";
    FILE *locker = popen(command.c_str(), "r");
    ASSERT_NE(locker, nullptr);
    char line[32] = {};
    ASSERT_NE(std::fgets(line, sizeof line, locker), nullptr);
    ASSERT_STREQ(line, "locked\n");
    store.queue_user_word("nihao", "拟好");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.flush_learning());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("wait in memory"), std::string::npos) << log;
    EXPECT_EQ(store.user_words_for("nihao").at(0).value, "拟好");
    EXPECT_EQ(pclose(locker), 0);
    EXPECT_TRUE(store.flush_learning());
    EXPECT_EQ(rows("拟好"), 1);
}

} // namespace
} // namespace mirvek::test
