// Keypad, Wubi, sentence, reading and user-word exports: JSON shapes, empty
// results and the small limits the adapters apply.
#include <nlohmann/json.hpp>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

class SentenceExports : public LoadedFixture {};

constexpr const char *kBadUtf8 = "ni\xE4\xB8";

// The exports answer a refused call in different ways: the list exports give "[]",
// smart_sentence_min gives an empty string, and the rest give no text at all, which the tests
// compare with std::nullopt.
TEST_F(SentenceExports, MissingArgumentsGiveEachExportsOwnEmptyResult) {
    for (mirvek_ime *h : {static_cast<mirvek_ime *>(nullptr), handle_}) {
        // A null handle with valid arguments, then a valid handle with a missing one.
        const char *text = h ? nullptr : "nihao";
        // Both arguments are valid text in the null-handle pass, so that pass refuses on the
        // handle alone. In the handle pass the first call of each pair has a missing argument and
        // the second has malformed text.
        const char *bad = h ? kBadUtf8 : "nihao";
        // The label tells which of the two passes a failure came from.
        SCOPED_TRACE(h ? "missing argument" : "null handle");
        EXPECT_EQ(take(mirvek_ime_query_t9(h, h ? nullptr : "64")), "[]");
        EXPECT_EQ(take(mirvek_ime_query_t9(h, h ? "6\xFF" : "64")), "[]");
        EXPECT_EQ(take(mirvek_ime_query_wubi(h, h ? nullptr : "wqvb")), std::nullopt);
        EXPECT_EQ(take(mirvek_ime_query_wubi(h, h ? kBadUtf8 : "wqvb")), std::nullopt);
        EXPECT_EQ(take(mirvek_ime_decode(h, text, 4)), "[]");
        EXPECT_EQ(take(mirvek_ime_decode(h, bad, 4)), "[]");
        EXPECT_EQ(take(mirvek_ime_sentences(h, text, 4, 1)), "[]");
        EXPECT_EQ(take(mirvek_ime_smart_sentence(h, text)), std::nullopt);
        EXPECT_EQ(take(mirvek_ime_smart_sentence(h, bad)), std::nullopt);
        // A refusal here gives an empty string rather than the missing answer smart_sentence
        // gives.
        EXPECT_EQ(take(mirvek_ime_smart_sentence_min(h, text, 1)), "");
        EXPECT_EQ(take(mirvek_ime_pinyin_for(h, h ? nullptr : "你好")), std::nullopt);
        EXPECT_EQ(take(mirvek_ime_pinyin_for(h, h ? "\xE4\xBD" : "你好")), std::nullopt);
        EXPECT_EQ(mirvek_ime_user_add(h, h ? "nihao" : "nihao", h ? nullptr : "你好"), 0);
        // The user-word calls return 1 on success, as the last test shows, and 0 for every refused
        // call.
        EXPECT_EQ(mirvek_ime_user_add(h, h ? kBadUtf8 : "nihao", "你好"), 0);
        EXPECT_EQ(mirvek_ime_user_remove(h, h ? nullptr : "nihao", "你好"), 0);
    }
    // These take only the handle, so they are checked once, outside the loop. The loaded handle
    // also starts with no user words.
    EXPECT_EQ(mirvek_ime_user_clear(nullptr), 0);
    EXPECT_EQ(take(mirvek_ime_user_list(nullptr)), "[]");
    EXPECT_EQ(take(mirvek_ime_user_list(handle_)), "[]");
}

TEST_F(SentenceExports, CodeQueriesWriteCandidateObjects) {
    // Each candidate is written as an object whose keys come in the order weight, then word.
    EXPECT_EQ(take(mirvek_ime_query_t9(handle_, "646")), R"([{"weight":2000,"word":"你们"}])");
    // An empty digit string is a valid query with no match: it gives "[]" just as a refused one
    // does.
    EXPECT_EQ(take(mirvek_ime_query_t9(handle_, "")), "[]");
    // The padded, upper-case code still finds 中国, which shows the input is accepted in that form.
    EXPECT_EQ(take(mirvek_ime_query_wubi(handle_, " KHLG ")), R"([{"weight":900,"word":"中国"}])");
    // An unknown code gives an empty list, while a refused Wubi call gives no text.
    EXPECT_EQ(take(mirvek_ime_query_wubi(handle_, "zzzz")), "[]");
}

TEST_F(SentenceExports, DecodeWritesSentenceObjects) {
    const auto text = take(mirvek_ime_decode(handle_, "nihao", 2));
    ASSERT_TRUE(text);
    // The text begins with nwords and then score, so the best sentence is a single word.
    EXPECT_EQ(text->rfind(R"([{"nwords":1,"score":)", 0), 0u) << *text;
    const auto json = nlohmann::json::parse(*text);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["sentence"], "你好");
    // The worked value is 3 + ln 50000 − 18 ≈ 3 + 10.820 − 18 = −4.180. Exact equality means the
    // written number keeps every digit of the double.
    EXPECT_EQ(json[0]["score"].get<double>(), 1.5 * 2 + std::log(50000.0) - 18.0);
    EXPECT_EQ(json[1]["sentence"], "拟好");
    // The score reads back as exactly the same double.
    EXPECT_EQ(nlohmann::json::parse(*text).dump(), *text);

    // A count of 0 or below still yields one sentence, just as 1 does.
    for (const int n : {0, 1, -3}) {
        EXPECT_EQ(nlohmann::json::parse(*take(mirvek_ime_decode(handle_, "nihao", n))).size(), 1u) << n;
    }
    // Asking for 10 returns only the 4 sentences that decoding found.
    EXPECT_EQ(nlohmann::json::parse(*take(mirvek_ime_decode(handle_, "nihao", 10))).size(), 4u);
    EXPECT_EQ(take(mirvek_ime_decode(handle_, "ni hao", 4)), "[]");
}

TEST_F(SentenceExports, SentencesKeepEnoughWordsAndAtMostN) {
    // nihao decodes to 你好 (1 word), 拟好 (1), 你号 (2), 尼好 (2).
    struct Case {
        int n;
        int min_words;
        const char *expected;
    };
    // Sentences with fewer than min_words words are dropped first, and only then is the list cut
    // to n. A count of 0 still gives one sentence.
    const std::vector<Case> cases = {
        {3, 1, R"(["你好","拟好","你号"])"},
        {0, 0, R"(["你好"])"},
        {4, 2, R"(["你号","尼好"])"},  // fewer than n although decoding found four
        {1, 2, R"(["你号"])"},
        {4, 3, "[]"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(take(mirvek_ime_sentences(handle_, "nihao", c.n, c.min_words)), c.expected)
            << c.n << " " << c.min_words;
    }
}

TEST_F(SentenceExports, SmartSentences) {
    EXPECT_EQ(take(mirvek_ime_smart_sentence(handle_, "nihao")), "你好");
    // Input that yields no sentence gives an empty string, not the missing answer a refused call
    // gets.
    EXPECT_EQ(take(mirvek_ime_smart_sentence(handle_, "NIHAO zg")), "");
    EXPECT_EQ(take(mirvek_ime_smart_sentence(handle_, "iii")), "");

    struct Case {
        const char *input;
        int min_words;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"nihao", 0, "你好"},
        {"nihao", 1, "你好"},
        // 你好 also reads as one word, so two words are refused outright.
        {"nihao", 2, ""},
        {"nihaozhongguo", 2, "你好中国"},
        // The best reading is 你好 + 中国; the first of three words comes later.
        {"nihaozhongguo", 3, "你号中国"},
        {"iii", 1, ""},
    };
    // A min_words of 0 behaves like 1. A larger one picks the best reading with at least that many
    // words, or gives "" if there is none.
    for (const Case &c : cases) {
        EXPECT_EQ(take(mirvek_ime_smart_sentence_min(handle_, c.input, c.min_words)), c.expected)
            << c.input << " " << c.min_words;
    }
}

TEST_F(SentenceExports, PinyinForAWord) {
    EXPECT_EQ(take(mirvek_ime_pinyin_for(handle_, "你好")), "nihao");
    EXPECT_EQ(take(mirvek_ime_pinyin_for(handle_, "中国")), "zhongguo");
    EXPECT_EQ(take(mirvek_ime_pinyin_for(handle_, "火")), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_pinyin_for(handle_, "")), std::nullopt);
}

TEST_F(SentenceExports, UserWordsAddListRemoveClear) {
    EXPECT_EQ(mirvek_ime_user_add(handle_, "nihao", "你好"), 1);
    EXPECT_EQ(mirvek_ime_user_add(handle_, "zg", "中国"), 1);
    const auto list = nlohmann::json::parse(*take(mirvek_ime_user_list(handle_)));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["key"], "nihao");
    EXPECT_EQ(list[0]["value"], "你好");
    EXPECT_EQ(list[1]["value"], "中国");
    EXPECT_LT(list[0]["seq"].get<std::int64_t>(), list[1]["seq"].get<std::int64_t>());
    EXPECT_TRUE(list[0]["weight"].is_number_integer());
    EXPECT_EQ(list[0].dump().rfind(R"({"key":"nihao","seq":)", 0), 0u) << list[0].dump();

    EXPECT_EQ(mirvek_ime_user_remove(handle_, "nihao", "中国"), 0);
    EXPECT_EQ(mirvek_ime_user_remove(handle_, "nihao", "你好"), 1);
    EXPECT_EQ(mirvek_ime_user_remove(handle_, "nihao", "你好"), 0);
    EXPECT_EQ(nlohmann::json::parse(*take(mirvek_ime_user_list(handle_))).size(), 1u);
    EXPECT_EQ(mirvek_ime_user_clear(handle_), 1);
    EXPECT_EQ(take(mirvek_ime_user_list(handle_)), "[]");
}

} // namespace
} // namespace mirvek::test
