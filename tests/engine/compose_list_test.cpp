// The candidate list compose builds around what the user has done: words
// taught under the whole input or covering it leave the other readings and
// the leading parts in place, blacklisted words never show, and what the
// user taught can neither repeat a text nor make a keystroke expensive.
#include <algorithm>

#include "fixture.h"
#include "shown.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

class ComposeList : public LoadedFixture {
protected:
    std::vector<Shown> compose(const std::string &input) {
        return parse_shown(take(mirvek_ime_compose(handle_, input.c_str())));
    }
    static bool shows(const std::vector<Shown> &list, const Shown &wanted) {
        return std::find(list.begin(), list.end(), wanted) != list.end();
    }
};

TEST_F(ComposeList, AWordReadingTheWholeInputLeavesTheLeadingPartsAfterIt) {
    // nihao reads best as the one word 你好: the query's words for all of it
    // come first, and the characters of ni still follow for a user who
    // wants only 你 (or 尼, to type the rest again).
    EXPECT_EQ(compose("nihao"), (std::vector<Shown>{{"word", 5, "你好"}, {"word", 5, "拟好"}, {"word", 5, "你好吗"},
                                                     {"prefix", 2, "你"}, {"prefix", 2, "尼"}, {"prefix", 2, "泥"}}));
    // A longer word covering everything: its leading words are still there.
    const auto list = compose("zhongguoren");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), (Shown{"word", 11, "中国人"}));
    EXPECT_TRUE(shows(list, {"prefix", 8, "中国"}));
    EXPECT_TRUE(shows(list, {"prefix", 5, "中"}));
}

TEST_F(ComposeList, ATaughtSentenceLeadsButTheOtherReadingAndThePartsFollow) {
    // The user once picked 妮好中国 for these letters: it comes first, and
    // the reading the dictionary gives is still one key away, as are the
    // words of the leading parts.
    mirvek_ime_learn(handle_, "nihaozhongguo", "妮好中国");
    const auto list = compose("nihaozhongguo");
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], (Shown{"word", 13, "妮好中国"}));
    EXPECT_EQ(list[1], (Shown{"sentence", 13, "你好中国"}));
    EXPECT_TRUE(shows(list, {"prefix", 5, "你好"}));
    EXPECT_TRUE(shows(list, {"prefix", 2, "你"}));
    // The taught word is one of the readings asked for: with two, one
    // sentence follows it, not two ahead of the leading words.
    ASSERT_EQ(mirvek_ime_set_sentences(handle_, 2), 2);
    const auto with_two = compose("nihaozhongguo");
    EXPECT_EQ(std::count_if(with_two.begin(), with_two.end(), [](const Shown &s) { return s.kind == "sentence"; }), 1);
}

TEST_F(ComposeList, BlacklistedWordsShowNowhereAndAreNotLearnedAgain) {
    // As a word of any list, or inside a sentence, whether a reading uses the
    // word or spells it with others (中+国).
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "中国", "not wanted"), 1);
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "你好", "not wanted"), 1);
    mirvek_ime_learn(handle_, "nihao", "你好");
    for (const char *input : {"zhongguo", "nihaozhongguo", "nihao", "zg", "nihzg", "ni'hao", "zhongguoren"}) {
        for (const Shown &shown : compose(input)) {
            EXPECT_NE(shown.word, "中国") << input;
            EXPECT_NE(shown.word, "你好") << input;
            if (shown.kind == "sentence") {
                EXPECT_EQ(shown.word.find("中国"), std::string::npos) << input << " " << shown;
                EXPECT_EQ(shown.word.find("你好"), std::string::npos) << input << " " << shown;
            }
        }
    }
    // The sentence is read without them, not dropped; other words that
    // contain one are other words.
    const auto list = compose("nihaozhongguo");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().kind, "sentence");
    EXPECT_TRUE(shows(compose("zhongguoren"), {"word", 11, "中国人"}));
    // A commit of a blacklisted word teaches nothing.
    mirvek_ime_learn(handle_, "zhongguo", "中国");
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word"), 0);
    // Taken off the list, it is back at once.
    ASSERT_EQ(mirvek_ime_remove_blacklist(handle_, "中国"), 1);
    EXPECT_EQ(compose("zhongguo").front(), (Shown{"word", 8, "中国"}));
}

TEST_F(ComposeList, ACommitTeachesNoPairWithABlacklistedWord) {
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "我们", "not wanted"), 1);
    mirvek_ime_learn(handle_, "womennihao", "我们你好");
    mirvek_ime_learn(handle_, "nihaozhongguo", "你好中国");
    reload();
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_pair"), 1);
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_pair WHERE first='我们' OR second='我们'"), 0);
}

TEST_F(ComposeList, EachTextOnceAndNoEmptyCandidate) {
    // Two rows for one character under one key; haoi is no pinyin, so the
    // query's last resort lists hao's characters.
    exec_sql(dict_path(), "INSERT INTO pinyin VALUES ('hao','好',100,'h');");
    mirvek_ime_learn(handle_, "nihao", "");
    mirvek_ime_learn(handle_, "ni", "");
    for (const char *input : {"haoi", "nihao", "nihaozhongguo", "ni'hao"}) {
        const auto list = compose(input);
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_FALSE(list[i].word.empty()) << input;
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                EXPECT_FALSE(list[i].len == list[j].len && list[i].word == list[j].word) << input << " " << list[i];
            }
        }
    }
}

TEST_F(ComposeList, LongTaughtWordsStayOutOfTheSentence) {
    // Texts of 62,000 bytes taught under ma: offered for ma itself, but no
    // reading of a long input strings them together, so the answer stays
    // the size of what is offered.
    for (const char c : {'x', 'y', 'z'}) {
        ASSERT_EQ(mirvek_ime_user_add(handle_, "ma", std::string(62000, c).c_str()), 1);
    }
    std::string input;
    for (int i = 0; i < 100; ++i) {
        input += "ma";
    }
    const auto answer = take(mirvek_ime_compose(handle_, input.c_str()));
    ASSERT_TRUE(answer);
    EXPECT_LT(answer->size(), 4u * 62000u);
    const auto list = compose(input);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().kind, "sentence");
    EXPECT_EQ(list.front().word.find('x'), std::string::npos);
    EXPECT_TRUE(shows(compose("ma"), {"word", 2, std::string(62000, 'x')}));
}

TEST_F(ComposeList, LettersOfAnotherWordAreNotReadAsALoneVowel) {
    // o is a syllable (哦), but in windows it only turns up once w, i, n and
    // d are skipped: the letters read as nothing, not as 哦.
    exec_sql(dict_path(), "INSERT INTO pinyin VALUES ('o','哦',7000,'o');");
    for (const char *input : {"windows", "dows"}) {
        EXPECT_EQ(take(mirvek_ime_query(handle_, input)), "[]") << input;
        EXPECT_EQ(take(mirvek_ime_compose(handle_, input)), "[]") << input;
    }
    // Typed on its own, or first, it is still the syllable.
    EXPECT_NE(take(mirvek_ime_query(handle_, "o")), "[]");
}

TEST_F(ComposeList, EnglishWordsThatAreNoPinyinComeSecondAsTyped) {
    exec_sql(dict_path(), "INSERT INTO english_word VALUES ('hello'), ('women');");
    mirvek_ime *with_words = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(with_words, nullptr);
    const auto list_of = [&](const char *input) { return parse_shown(take(mirvek_ime_compose(with_words, input))); };
    // hello reads 哈喽 (he l l o); the letters follow it.
    const auto list = list_of("hello");
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], (Shown{"word", 5, "哈喽"}));
    EXPECT_EQ(list[1], (Shown{"word", 5, "hello"}));
    // Whole syllables are pinyin, English or not; letters nobody listed stay Chinese only.
    for (const char *input : {"women", "nihzg"}) {
        for (const Shown &shown : list_of(input)) {
            EXPECT_NE(shown.word, input);
        }
    }
    mirvek_ime_free(with_words);
}

} // namespace
} // namespace mirvek::test
