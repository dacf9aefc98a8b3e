// Composing with fuzzy syllables inside longer input, and sentences the user
// commits teaching their word pairs to later sentences.
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

std::vector<std::string> words_of(const std::optional<std::string> &json) {
    std::vector<std::string> out;
    if (json) {
        for (const auto &c : nlohmann::json::parse(*json)) {
            out.push_back(c["word"]);
        }
    }
    return out;
}

bool contains(const std::vector<std::string> &list, const std::string &word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

class ComposeFuzzy : public LoadedFixture {
protected:
    std::vector<std::string> compose(const char *input) {
        return words_of(take(mirvek_ime_compose(handle_, input)));
    }
    std::string sentence(const char *input) {
        const auto json = take(mirvek_ime_compose(handle_, input));
        if (!json) {
            return "";
        }
        for (const auto &c : nlohmann::json::parse(*json)) {
            if (c["kind"] == "sentence") {
                return c["word"];
            }
        }
        return "";
    }
};

TEST_F(ComposeFuzzy, RulesApplyPerSyllableWhenComposing) {
    // The fixture has no word or character read zong, kuo or li.
    struct Case {
        const char *rules;
        const char *input;
        const char *sentence; // "" for none
    };
    const std::vector<Case> cases = {
        {"z_zh", "zongguo", "中国"},
        {"z_zh", "nihaozongguo", "你好中国"},
        {"l_n,z_zh", "lihaozongguo", "你好中国"},
        // Two syllables of one word, each changed by its own rule.
        {"z_zh,k_g", "zongkuo", "中国"},
        {"zh_z", "zongguo", ""}, // no such rule
        {"", "zongguo", ""},     // rules off
        {"c_ch", "nihaozongguo", ""},
        // One rule per syllable: zhong is two rules away from zun.
        {"z_zh,un_ong", "zunguo", ""},
    };
    for (const Case &c : cases) {
        mirvek_ime_set_fuzzy(handle_, c.rules);
        EXPECT_EQ(sentence(c.input), c.sentence) << c.rules << " " << c.input;
        // A word read only through the rules is among the input's words too.
        if (std::string(c.input).size() == 7) {
            EXPECT_EQ(contains(compose(c.input), "中国"), *c.sentence != 0) << c.rules << " " << c.input;
        }
    }
}

TEST_F(ComposeFuzzy, ExactReadingsWinAndTheQueryKeepsItsOwnRules) {
    exec_sql(dict_path(), "INSERT INTO phrase VALUES ('zg','zongguo','宗国',100);"
                          "INSERT INTO pinyin VALUES ('zong','宗',500,'z');");
    mirvek_ime_set_fuzzy(handle_, "z_zh");
    // 宗国 is far rarer than 中国 but reads the letters as typed.
    const auto list = compose("zongguo");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "宗国");
    EXPECT_TRUE(contains(list, "中国"));
    EXPECT_EQ(sentence("nihaozongguo"), "你好宗国");
    // The ranked query widens a single syllable only.
    EXPECT_FALSE(contains(words_of(take(mirvek_ime_query(handle_, "zongguo"))), "中国"));
    EXPECT_TRUE(contains(words_of(take(mirvek_ime_query(handle_, "zang"))), "张"));
}

class SentenceLearning : public DictFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        // Two readings of tamen close enough in weight for a seen pair to
        // decide between them.
        exec_sql(dict_path(), "INSERT INTO phrase VALUES ('tm','tamen','他们',20000), ('tm','tamen','它们',5000);");
        h_ = mirvek_ime_load(dict_path().c_str(), 0);
        ASSERT_NE(h_, nullptr);
    }
    void TearDown() override { mirvek_ime_free(h_); }
    std::string first(const char *input) {
        const auto list = words_of(take(mirvek_ime_compose(h_, input)));
        return list.empty() ? "" : list.front();
    }
    // The pairs in the file once the handle has written what it queued:
    // it is freed and loaded again.
    long long pairs() {
        mirvek_ime_free(h_);
        h_ = mirvek_ime_load(dict_path().c_str(), 0);
        EXPECT_NE(h_, nullptr);
        return query_int(user_db_path(), "SELECT COUNT(*) FROM user_pair");
    }

    mirvek_ime *h_ = nullptr;
};

TEST_F(SentenceLearning, ACommittedSentenceHelpsItsWordPairsElsewhere) {
    EXPECT_EQ(first("tamenzhongguo"), "他们中国");
    EXPECT_EQ(first("tamenwomen"), "他们我们");
    mirvek_ime_learn(h_, "tamenzhongguowomen", "它们中国我们");
    // The same letters give the sentence; its pair 它们中国 wins elsewhere,
    // a pair it never had does not.
    EXPECT_EQ(first("tamenzhongguowomen"), "它们中国我们");
    EXPECT_EQ(first("tamenzhongguo"), "它们中国");
    EXPECT_EQ(first("tamenwomen"), "他们我们");
    EXPECT_EQ(pairs(), 2);
    // One word, or letters that do not split into one syllable per
    // character, teach no pair.
    mirvek_ime_learn(h_, "zhongguo", "中国");
    mirvek_ime_learn(h_, "tmzg", "它们中国");
    EXPECT_EQ(pairs(), 2);
    // A fresh handle reads the pairs back.
    mirvek_ime *again = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(words_of(take(mirvek_ime_compose(again, "tamenzhongguo"))).front(), "它们中国");
    mirvek_ime_free(again);
}

TEST_F(SentenceLearning, ThePairTableKeepsOnlyTheNewestPairs) {
    mirvek_ime_learn(h_, "nihaowomen", "你好我们");
    ASSERT_EQ(pairs(), 1);
    exec_sql(user_db_path(), "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                             "INSERT INTO user_pair(first, second, seq) SELECT 'a' || i, 'b', i FROM n;");
    mirvek_ime_learn(h_, "tamenzhongguowomen", "它们中国我们");
    EXPECT_EQ(pairs(), 5000);
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_pair WHERE first='它们' AND second='中国'"), 1);
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_pair WHERE first='你好'"), 0);
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word"), 2);
}

// Runs as nobody: a write-protected user database of an older layout, which
// has no pair table and cannot be given one, still serves its words, and
// composing and committing leave it as it was.
TEST_F(SentenceLearning, AnOlderReadOnlyUserDatabaseStillServesItsWords) {
    if (!in_unprivileged_process()) {
        return;
    }
    mirvek_ime_free(h_);
    h_ = nullptr;
    fs::remove(user_db_path());
    exec_sql(user_db_path(), "CREATE TABLE user_word(key TEXT NOT NULL, value TEXT NOT NULL, "
                             "weight INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL DEFAULT 0, "
                             "PRIMARY KEY(key, value));"
                             "CREATE TABLE word_blacklist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT);"
                             "CREATE TABLE word_whitelist (value TEXT PRIMARY KEY, reason TEXT, added_at TEXT);"
                             "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
                             "INSERT INTO user_word VALUES ('nihao', '拟好', 100000, 1);");
    chmod(user_db_path().c_str(), 0444);
    chmod(user_dir().c_str(), 0555);
    const auto read = [&] {
        std::ifstream in(user_db_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = read();
    h_ = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(h_, nullptr);
    EXPECT_EQ(words_of(take(mirvek_ime_query(h_, "nihao"))).front(), "拟好");
    EXPECT_EQ(first("tamenzhongguo"), "他们中国");
    mirvek_ime_learn(h_, "tamenzhongguowomen", "它们中国我们");
    EXPECT_EQ(first("tamenzhongguo"), "他们中国");
    EXPECT_EQ(first("nihaozhongguo"), "拟好中国");
    mirvek_ime_free(h_);
    h_ = nullptr;
    chmod(user_dir().c_str(), 0755);
    EXPECT_EQ(read(), before);
}

} // namespace
} // namespace mirvek::test
