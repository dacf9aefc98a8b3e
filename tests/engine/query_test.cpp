// The pinyin candidate list through its exports, as the input method sees it.
#include <nlohmann/json.hpp>

#include "ffi/boundary.h"
#include "fixture.h"
#include "mirvek_ime.h"
#include "util/utf8.h"

namespace mirvek::test {
namespace {

class Query : public LoadedFixture {
protected:

    // (word, weight) pairs of mirvek_ime_query, or {"<null>"} for null.
    std::vector<std::pair<std::string, long long>> query(const char *input) {
        char *raw = mirvek_ime_query(handle_, input);
        if (raw == nullptr) {
            return {{"<null>", 0}};
        }
        const auto json = nlohmann::json::parse(raw);
        mirvek_ime_free_string(raw);
        std::vector<std::pair<std::string, long long>> out;
        for (const auto &c : json) {
            out.emplace_back(c["word"].get<std::string>(), c["weight"].get<long long>());
        }
        return out;
    }
    std::vector<std::string> words(const char *input) {
        std::vector<std::string> out;
        for (const auto &[w, _] : query(input)) {
            out.push_back(w);
        }
        return out;
    }
};
using Words = std::vector<std::string>;

TEST_F(Query, MissingArgumentsGiveNullAndNothingFoundGivesEmptyArray) {
    EXPECT_EQ(mirvek_ime_query(nullptr, "nihao"), nullptr);
    EXPECT_EQ(mirvek_ime_query(handle_, nullptr), nullptr);
    EXPECT_EQ(mirvek_ime_query(handle_, "ni\xc3"), nullptr);
    char *empty = mirvek_ime_query(handle_, "");
    EXPECT_STREQ(empty, "[]");
    mirvek_ime_free_string(empty);
    char *none = mirvek_ime_query(handle_, "qqqq");
    EXPECT_STREQ(none, "[]");
    mirvek_ime_free_string(none);
}

TEST_F(Query, ObjectsAreWeightThenWord) {
    char *raw = mirvek_ime_query(handle_, "wo");
    EXPECT_EQ(std::string(raw).rfind("[{\"weight\":99000,\"word\":\"我\"}", 0), 0u) << raw;
    mirvek_ime_free_string(raw);
}

TEST_F(Query, SingleLetterTakesTheBestCharactersBeginningWithIt) {
    // 啊 is both a character (20000) and a word under "a" (100): listed once, heavier.
    EXPECT_EQ(query("a"), (std::vector<std::pair<std::string, long long>>{{"爱", 60000}, {"安", 30000}, {"啊", 20000}}));
}

TEST_F(Query, FullPinyinPutsWordsOfThatReadingFirst) {
    const Words got = words("nihao");
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "你好");
    EXPECT_EQ(got[1], "拟好");
    EXPECT_EQ(got[2], "你好吗"); // a longer reading, found by prefix
}

TEST_F(Query, AbbreviationsAndMixedReadings) {
    EXPECT_EQ(words("zg"), (Words{"中国", "这个", "资格", "中共"}));
    EXPECT_EQ(words("zguo"), (Words{"中国"}));
    EXPECT_EQ(words("zhongg"), (Words{"中国", "中国人", "中共"}));
}

TEST_F(Query, FuzzyAlternativesComeAfterThePlainCandidates) {
    // zhang also reads zang under the default z_zh rule.
    const auto got = query("zhang");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::pair<std::string, long long>{"张", 40000}));
    EXPECT_EQ(got[1], (std::pair<std::string, long long>{"脏", 9000 - 1000000}));
    // Two syllables get no alternatives.
    EXPECT_EQ(words("zhangan"), (Words{"张"}));
}

TEST_F(Query, AWordTheInputFindsIsNotFuzzy) {
    // 脏 is read zhang as well: it ranks among the plain words by its weight
    // there, not behind them as a fuzzy alternative.
    exec_sql(dict_path(), "INSERT INTO pinyin VALUES ('zhang','脏',50000,'z');");
    EXPECT_EQ(query("zhang"), (std::vector<std::pair<std::string, long long>>{{"脏", 50000}, {"张", 40000}}));
}

TEST_F(Query, EqualWeightsAreCutByText) {
    // Sixty characters of one weight, stored in falling text order: the
    // fifty kept are the first fifty by text, whatever order the rows have.
    std::string rows = "INSERT INTO pinyin VALUES ";
    Words expected;
    for (int i = 59; i >= 0; --i) {
        std::string ch;
        utf8::append(ch, static_cast<char32_t>(0x4E00 + i));
        rows += "('qi','" + ch + "',1,'q')" + (i ? "," : ";");
        if (i < 50) {
            expected.insert(expected.begin(), ch);
        }
    }
    exec_sql(dict_path(), rows);
    EXPECT_EQ(words("qi"), expected);
}

TEST_F(Query, FuzzyRulesComeFromTheFile) {
    FILE *f = std::fopen((dict_dir() / "fuzzy.txt").c_str(), "w");
    std::fputs("an_ang\nzh_z\nZ_ZH\n", f);
    std::fclose(f);
    testing::internal::CaptureStderr();
    mirvek_ime *h = mirvek_ime_load(dict_path().c_str(), 0);
    testing::internal::GetCapturedStderr();
    std::swap(h, handle_);
    // zan -> zang under an_ang; z_zh is no longer on, and the bogus names do nothing.
    EXPECT_EQ(words("zan"), (Words{"赞", "脏"}));
    EXPECT_EQ(words("zhang"), (Words{"张"}));
    std::swap(h, handle_);
    mirvek_ime_free(h);
}

TEST_F(Query, LearnedWordsLeadMostRecentlyTaughtFirst) {
    mirvek_ime_learn(handle_, "nihao", "拟好");
    mirvek_ime_learn(handle_, "nihao", "泥好");
    const auto got = query("nihao");
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], (std::pair<std::string, long long>{"泥好", 100000}));
    EXPECT_EQ(got[1], (std::pair<std::string, long long>{"拟好", 100000}));
    EXPECT_EQ(got[2].first, "你好");
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const auto &c) { return c.first == "拟好"; }), 1);

    // The last choice under these letters comes first, and stays first when
    // chosen again.
    for (int i = 0; i < 2; ++i) {
        mirvek_ime_learn(handle_, "nihao", "拟好");
        EXPECT_EQ(words("nihao")[0], "拟好");
    }
    // A blacklisted taught word is left out, though its row stays.
    EXPECT_EQ(mirvek_ime_add_blacklist(handle_, "拟好", "test"), 1);
    EXPECT_EQ(words("nihao")[0], "泥好");
    reload();
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word"), 2);
}

TEST_F(Query, LearnIgnoresMissingOrEmptyArguments) {
    mirvek_ime_learn(handle_, "", "你好");
    mirvek_ime_learn(handle_, "nihao", "");
    mirvek_ime_learn(handle_, nullptr, "你好");
    mirvek_ime_learn(handle_, "nihao", nullptr);
    mirvek_ime_learn(handle_, "nihao", "\xff");
    mirvek_ime_learn(nullptr, "nihao", "你好");
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word"), 0);
}

TEST_F(Query, FiftyTaughtWordsFillTheList) {
    for (int i = 0; i < 60; ++i) {
        mirvek_ime_learn(handle_, "nihao", ("词" + std::to_string(i)).c_str());
    }
    const auto got = words("nihao");
    ASSERT_EQ(got.size(), 50u);
    EXPECT_EQ(got.front(), "词59");
}

TEST_F(Query, BlacklistDropsAndWhitelistLifts) {
    exec_sql(dict_path(), "INSERT INTO pinyin VALUES ('ni','腻',100,'n');");
    ASSERT_EQ(mirvek_ime_add_whitelist(handle_, "泥", "x"), 1);
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "尼", "x"), 1);
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "腻", "x"), 1);
    ASSERT_EQ(mirvek_ime_add_whitelist(handle_, "腻", "x"), 1);
    const auto got = query("ni");
    EXPECT_EQ(got[0], (std::pair<std::string, long long>{"泥", 3000 + 10000000}));
    for (const auto &[w, _] : got) {
        EXPECT_NE(w, "尼");
        EXPECT_NE(w, "腻");
    }
}

TEST_F(Query, UnnormalisedInputFallsBackToTheFirstSyllable) {
    EXPECT_EQ(words("ni'hao"), (Words{"你", "尼", "泥"}));
    EXPECT_EQ(words("Nihao"), (Words{"好", "号"}));
    // The fallback drops blacklisted characters too.
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "号", "x"), 1);
    EXPECT_EQ(words("Nihao"), (Words{"好"}));
}

TEST_F(Query, LongAndHostileInputIsHandled) {
    const std::string letters(10000, 'n');
    EXPECT_EQ(query(letters.c_str()).size(), 0u);
    const std::string syllables = [] {
        std::string s;
        for (int i = 0; i < 2000; ++i) s += "nihao";
        return s;
    }();
    EXPECT_LE(query(syllables.c_str()).size(), 50u);
    for (const char *odd : {"%", "_", "'", "\\", "\"; DROP TABLE phrase; --", "中文", "123"}) {
        EXPECT_NE(query(odd), (std::vector<std::pair<std::string, long long>>{{"<null>", 0}})) << odd;
    }
    EXPECT_EQ(query_int(dict_path(), "SELECT COUNT(*) FROM phrase"), 14);
}

// Each case isolates one key of the final order: its expected order holds
// only while that key is applied, and goes wrong without it.
TEST(Ranking, EachKeyOfTheFinalOrderDecides) {
    struct Case {
        const char *key;
        const char *rows;
        const char *input;
        Words expected;
    };
    const Case cases[] = {
        // 嗯哼 is stored under the letters; 你好 only abbreviates to them.
        {"head set", "INSERT INTO phrase VALUES ('nh','nh','嗯哼',1), ('nh','nihao','你好',100);", "nh",
         {"嗯哼", "你好"}},
        // 你好 abbreviates to the letters; 那好些 only begins with them.
        {"exact set", "INSERT INTO phrase VALUES ('nh','nihao','你好',1), ('nhx','nhx','那好些',100);", "nh",
         {"你好", "那好些"}},
        {"word before character",
         "INSERT INTO pinyin VALUES ('xian','先',50000,'x'); INSERT INTO phrase VALUES ('xa','xian','西安',3000);",
         "xian", {"西安", "先"}},
        {"weight", "INSERT INTO phrase VALUES ('nh','nihao','你好',300), ('nh','nihao','拟好',50000);", "nihao",
         {"拟好", "你好"}},
        {"text",
         "INSERT INTO phrase VALUES ('nh','nihao','逆好',7), ('nh','nihao','泥好',7), ('nh','nihao','拟好',7), "
         "('nh','nihao','尼好',7), ('nh','nihao','你好',7);",
         "nihao", {"你好", "尼好", "拟好", "泥好", "逆好"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        TempDir dir;
        ScopedEnv data("MIRVEK_IME_DATA", (dir / "user").string());
        exec_sql(dir / "ciku.db", std::string(kUnkeyedTablesSql) + c.rows);
        testing::internal::CaptureStderr();
        mirvek_ime *h = mirvek_ime_load((dir / "ciku.db").c_str(), 0);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(h, nullptr);
        const auto got = take(mirvek_ime_query(h, c.input));
        mirvek_ime_free(h);
        ASSERT_TRUE(got);
        Words order;
        for (const auto &candidate : nlohmann::json::parse(*got)) {
            order.push_back(candidate["word"].get<std::string>());
        }
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(Query, ClassificationSharesTheQueryLookupButSeesEdits) {
    mirvek_ime *other = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(other, nullptr);
    // The same answers with and without a query of the same letters just before.
    for (const char *input : {"zg", "zguo", "zhongg", "nihao", "hello", "sx", "bj", "xian", "nh", "qqqq"}) {
        SCOPED_TRACE(input);
        const int alone = mirvek_ime_classify(other, input);
        (void)query(input);
        EXPECT_EQ(mirvek_ime_classify(handle_, input), alone);
    }
    // A word stored under sx by another handle between the query and the
    // classification makes the letters pinyin.
    EXPECT_EQ(words("sx"), Words{});
    ASSERT_EQ(mirvek_ime_main_upsert(other, "sx", "上线", 10), 1);
    EXPECT_EQ(mirvek_ime_classify(handle_, "sx"), 1);
    mirvek_ime_free(other);
}

TEST_F(Query, ClassifyExports) {
    struct Case {
        const char *text;
        int code;
    };
    const Case cases[] = {{"", 0}, {"a", 3}, {"nihao", 1}, {"zg", 1}, {"bj", 1}, {"sx", 2}, {"hello", 1},
                          {"world", 2}, {"ZG", 2}, {"ni'hao", 1}, {"中", 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(mirvek_ime_classify(handle_, c.text), c.code) << c.text;
        EXPECT_EQ(mirvek_ime_classify_with(handle_, c.text, -1), c.code) << c.text;
    }
    EXPECT_EQ(mirvek_ime_classify_with(handle_, "sx", 1), 1);
    EXPECT_EQ(mirvek_ime_classify_with(handle_, "zg", 0), 2);
    EXPECT_EQ(mirvek_ime_classify(nullptr, "nihao"), 0);
    EXPECT_EQ(mirvek_ime_classify(handle_, nullptr), 0);
    EXPECT_EQ(mirvek_ime_classify_with(handle_, "\xff", 1), 0);
}

} // namespace
} // namespace mirvek::test
