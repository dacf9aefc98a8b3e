// Composing whole inputs: the order and length of the candidates, apostrophes,
// taught words, the query's list for one word, empty answers, and the work
// kept from one keystroke to the next giving what a fresh handle gives.
#include <nlohmann/json.hpp>

#include <fstream>

#include "fixture.h"
#include "shown.h"
#include "compose/composition.h"
#include "lm/build.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

class Compose : public LoadedFixture {
protected:
    std::vector<Shown> compose(const std::string &input, mirvek_ime *h = nullptr) {
        return parse_shown(take(mirvek_ime_compose(h ? h : handle_, input.c_str())));
    }
    // The query's list as compose gives it for a whole input.
    std::vector<Shown> as_query(const std::string &input, std::size_t len) {
        std::vector<Shown> out;
        for (const auto &c : nlohmann::json::parse(*take(mirvek_ime_query(handle_, input.c_str())))) {
            out.push_back({"word", len, c["word"]});
        }
        return out;
    }
};

// A model beside the fixture's dictionary that prefers 拟好中国 to 你好中国,
// which the words' weights alone prefer; handles loaded afterwards use it.
void write_model(const fs::path &dict_dir) {
    lm::NGrams m;
    m.words = {"<unk>", "你好", "拟好", "中国", "中共"};
    m.unigrams = {{-6, 0}, {-2, 0}, {-3, 0}, {-2, 0}, {-3, 0}};
    m.bigrams = {{2, 3, -0.1f, 0}};
    std::ofstream(dict_dir / "ciku.lm", std::ios::binary) << lm::serialise(m).value();
}

TEST_F(Compose, SeveralWordsGiveTheSentenceThenWholeThenLeadingWords) {
    struct Case {
        const char *input;
        std::vector<Shown> expected;
    };
    const std::vector<Case> cases = {
        {"nihaozhongguo",
         {{"sentence", 13, "你好中国"}, {"prefix", 5, "你好"}, {"prefix", 5, "拟好"}, {"prefix", 2, "你"},
          {"prefix", 2, "尼"}, {"prefix", 2, "泥"}}},
        // The last syllable is still being typed: read as its beginning.
        {"nihaozh",
         {{"sentence", 7, "你好中"}, {"prefix", 5, "你好"}, {"prefix", 5, "拟好"}, {"prefix", 2, "你"},
          {"prefix", 2, "尼"}, {"prefix", 2, "泥"}}},
        // Apostrophes separate syllables and count in every length.
        {"xi'an", {{"sentence", 5, "西安"}, {"prefix", 3, "西"}}},
        {"ni'hao'", {{"sentence", 7, "你好"}, {"word", 7, "拟好"}, {"prefix", 3, "你"}, {"prefix", 3, "尼"},
                     {"prefix", 3, "泥"}}},
        {"wo'men'", {{"sentence", 7, "我们"}, {"prefix", 3, "我"}}},
        // Initials: a word per letter or per run of letters.
        // Whole syllables with initials: the sentence, not the query's
        // English answer.
        // No leading word has more characters than its letters have pieces
        // (nih: ni h, so not 你好吗).
        {"nihzg", {{"sentence", 5, "你好中国"}, {"prefix", 3, "你好"}, {"prefix", 3, "拟好"},
                   {"prefix", 2, "你"}, {"prefix", 2, "尼"}, {"prefix", 2, "泥"}, {"prefix", 1, "你"},
                   {"prefix", 1, "尼"}, {"prefix", 1, "泥"}}},
        {"zgwm", {{"sentence", 4, "中国我们"}, {"prefix", 2, "中国"}, {"prefix", 2, "这个"}, {"prefix", 2, "资格"},
                  {"prefix", 2, "中共"}, {"prefix", 1, "中"}, {"prefix", 1, "张"}, {"prefix", 1, "种"},
                  {"prefix", 1, "脏"}, {"prefix", 1, "赞"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compose(c.input), c.expected) << c.input;
    }
}

TEST_F(Compose, RunnerUpReadingsFollowTheWholeInputWordsWhenAskedFor) {
    EXPECT_EQ(mirvek_ime_set_sentences(nullptr, 2), 0);
    // Counts are clamped to what the list can use.
    EXPECT_EQ(mirvek_ime_set_sentences(handle_, 0), 1);
    EXPECT_EQ(mirvek_ime_set_sentences(handle_, 9), 3);
    ASSERT_EQ(mirvek_ime_set_sentences(handle_, 2), 2);
    EXPECT_EQ(compose("nihaozhongguo"),
              (std::vector<Shown>{{"sentence", 13, "你好中国"}, {"sentence", 13, "拟好中国"}, {"prefix", 5, "你好"},
                                  {"prefix", 5, "拟好"}, {"prefix", 2, "你"}, {"prefix", 2, "尼"}, {"prefix", 2, "泥"}}));
    // After the words that read all the letters; none repeats one of them.
    EXPECT_EQ(compose("ni'hao'"), (std::vector<Shown>{{"sentence", 7, "你好"}, {"word", 7, "拟好"}, {"prefix", 3, "你"},
                                                      {"prefix", 3, "尼"}, {"prefix", 3, "泥"}}));
    // One word: the query's words, no sentence of their text, then the leading parts.
    EXPECT_EQ(compose("nihao"), (std::vector<Shown>{{"word", 5, "你好"}, {"word", 5, "拟好"}, {"word", 5, "你好吗"},
                                                     {"prefix", 2, "你"}, {"prefix", 2, "尼"}, {"prefix", 2, "泥"}}));
    ASSERT_EQ(mirvek_ime_set_sentences(handle_, 1), 1);
    EXPECT_EQ(compose("nihaozhongguo")[1], (Shown{"prefix", 5, "你好"}));
}

TEST_F(Compose, LettersAlsoSplitWithoutASyllableThatNeedsAnApostrophe) {
    // deneirong splits first as den'ei'rong; typed pinyin writes an
    // apostrophe before ei, so de'nei'rong is read as well.
    mirvek_ime_learn(handle_, "de", "的");
    mirvek_ime_learn(handle_, "neirong", "内容");
    const auto list = compose("deneirong");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), (Shown{"sentence", 9, "的内容"}));
    EXPECT_NE(std::find(list.begin(), list.end(), Shown{"prefix", 2, "的"}), list.end());
    // An apostrophe the user typed is kept: no other split crosses it.
    for (const Shown &shown : compose("den'eirong")) {
        EXPECT_EQ(shown.word.find("内容"), std::string::npos) << shown;
    }
    // A syllable that begins with a vowel further on, which both splits
    // share, leaves the other split open.
    mirvek_ime_learn(handle_, "er", "而");
    const auto longer = compose("deneironger");
    ASSERT_FALSE(longer.empty());
    EXPECT_EQ(longer.front(), (Shown{"sentence", 11, "的内容而"}));
}

// Readings the lattice weighs by more than the words' likelihood: a word
// reading a complete syllable as the start of a longer one, and a character
// read by a rare reading of its own, lose to the words that read the letters
// as typed, with words alone and with a model that likes the rare reading's
// character better.
TEST_F(Compose, ReadingsTheLettersDoNotSpellPayForIt) {
    exec_sql(dict_path(), R"sql(
INSERT INTO phrase VALUES ('lr','lirun','利润',90000), ('lr','liru','例如',3000), ('sj','shuju','数据',50000);
INSERT INTO pinyin VALUES ('shi','是',90000,'s'), ('li','例',3000,'l'), ('ru','如',3000,'r'),
  ('hui','会',96000,'h'), ('kuai','会',20,'k'), ('kuai','块',7000,'k');
)sql");
    struct Case {
        std::string input, sentence;
    };
    const std::vector<Case> cases = {
        {"lirushi", "例如是"}, {"shujukuai", "数据块"}, {"shujuhui", "数据会"}};
    for (const bool model : {false, true}) {
        if (model) {
            lm::NGrams m;
            m.words = {"<unk>", "会", "块", "数据", "利润", "例如", "是"};
            m.unigrams = {{-6, 0}, {-2, 0}, {-3, 0}, {-3, 0}, {-3, 0}, {-4, 0}, {-2, 0}};
            std::ofstream(dict_dir() / "ciku.lm", std::ios::binary) << lm::serialise(m).value();
        }
        mirvek_ime *h = mirvek_ime_load(dict_path().c_str(), 0);
        ASSERT_NE(h, nullptr);
        for (const Case &c : cases) {
            const auto list = compose(c.input, h);
            ASSERT_FALSE(list.empty()) << c.input;
            EXPECT_EQ(list.front(), (Shown{"sentence", c.input.size(), c.sentence})) << c.input << (model ? " (model)" : "");
        }
        // Letters that may still grow into the longer syllable offer its word.
        const auto typing_on = compose("liru", h);
        EXPECT_NE(std::find(typing_on.begin(), typing_on.end(), Shown{"word", 4, "利润"}), typing_on.end());
        mirvek_ime_free(h);
    }
}

TEST_F(Compose, SyllablesAndInitialsTypedTogetherReadAsPinyin) {
    // a stands for the initial of 爱 or 安; z alone among whole syllables
    // abbreviates one once the input is long enough to be no English word;
    // a word may be typed half as initials and half in full (bjing: 北京).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"azg", "爱中国"}, {"wmazg", "我们爱中国"}, {"nihaozguo", "你好中国"}, {"bjingwm", "北京我们"},
        {"wmbjing", "我们北京"}};
    for (const auto &[input, sentence] : cases) {
        const auto list = compose(input);
        ASSERT_FALSE(list.empty()) << input;
        EXPECT_EQ(list.front(), (Shown{"sentence", input.size(), sentence})) << input;
    }
}

TEST_F(Compose, OneWordTypedHalfAsInitialsIsOfferedThoughTheQueryLacksIt) {
    // With the model, nihm reads best as the single word 你好吗, which only
    // the lattice's lookups find; the query knows nothing under nihm.
    write_model(dict_dir());
    mirvek_ime *with_model = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(with_model, nullptr);
    EXPECT_EQ(compose("nihm", with_model).front(), (Shown{"sentence", 4, "你好吗"}));
    mirvek_ime_free(with_model);
}

TEST_F(Compose, EnglishSingleLettersAndOtherTextGiveTheQuerysList) {
    for (const char *input : {"n", "thanks", "the", "NiHao", "ni3hao", "你好"}) {
        EXPECT_EQ(compose(input), as_query(input, std::string(input).size())) << input;
    }
    // A single letter behind apostrophes is still that letter.
    EXPECT_EQ(compose("'n'"), as_query("n", 3));
}

TEST_F(Compose, OneWordGivesTheQuerysWordsThenTheLeadingParts) {
    for (const char *input : {"nihao", "zhongguo", "xian", "beij"}) {
        const auto query = as_query(input, std::string(input).size());
        const auto list = compose(input);
        ASSERT_GE(list.size(), query.size()) << input;
        EXPECT_EQ(std::vector<Shown>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(query.size())), query)
            << input;
        for (std::size_t i = query.size(); i < list.size(); ++i) {
            EXPECT_EQ(list[i].kind, "prefix") << input;
        }
    }
}

TEST_F(Compose, TaughtWordsComeFirstAndJoinTheLattice) {
    // Taught under a leading part: first of that part, and a word of the sentence.
    mirvek_ime_learn(handle_, "nihao", "妮好");
    mirvek_ime_learn(handle_, "zhongguo", "忠国");
    auto list = compose("nihaozhongguo");
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], (Shown{"sentence", 13, "妮好忠国"}));
    EXPECT_EQ(list[1], (Shown{"prefix", 5, "妮好"}));
    // Taught under exactly these letters: first, and the reading it took the
    // place of still second.
    mirvek_ime_learn(handle_, "nihaozhongguo", "你好中国人");
    list = compose("nihaozhongguo");
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0], (Shown{"word", 13, "你好中国人"}));
    EXPECT_EQ(list[1], (Shown{"sentence", 13, "妮好忠国"}));
    EXPECT_EQ(list[2], (Shown{"prefix", 5, "妮好"}));
    // Under the letters as typed, apostrophes and all.
    mirvek_ime_learn(handle_, "xi'an", "西岸");
    list = compose("xi'an");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Shown{"word", 5, "西岸"}));
    EXPECT_EQ(list[1], (Shown{"sentence", 5, "西安"}));
}

TEST_F(Compose, MissingOrNothingFound) {
    EXPECT_EQ(take(mirvek_ime_compose(nullptr, "nihao")), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_compose(handle_, nullptr)), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_compose(handle_, "ni\xE4\xB8")), std::nullopt);
    for (const std::string &input : std::vector<std::string>{"", "'", "''", "iii", std::string(1025, 'a')}) {
        EXPECT_EQ(take(mirvek_ime_compose(handle_, input.c_str())), "[]") << input.size();
    }
    // Keys in ascending order, text raw.
    EXPECT_EQ(take(mirvek_ime_compose(handle_, "xi'an")),
              R"([{"kind":"sentence","len":5,"word":"西安"},{"kind":"prefix","len":3,"word":"西"}])");
}

TEST_F(Compose, TheModelScoresTheSentenceButNotTheDecodingExports) {
    const auto first = [&](mirvek_ime *h) { return compose("nihaozhongguo", h).front(); };
    const auto decoded = [&](mirvek_ime *h) { return take(mirvek_ime_decode(h, "nihaozhongguo", 3)); };
    EXPECT_EQ(first(handle_), (Shown{"sentence", 13, "你好中国"}));
    write_model(dict_dir());
    mirvek_ime *with_model = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(with_model, nullptr);
    EXPECT_EQ(first(with_model), (Shown{"sentence", 13, "拟好中国"}));
    EXPECT_EQ(decoded(with_model), decoded(handle_));
    mirvek_ime_free(with_model);
}

TEST_F(Compose, KeptWorkGivesWhatAFreshHandleGives) {
    std::string long_input;
    for (int i = 0; i < 40; ++i) {
        long_input += i % 2 ? "zhongguo" : "nihao'";
    }
    // Each sequence is typed on one handle; every step is compared with a
    // handle that never saw the steps before.
    const std::vector<std::vector<std::string>> sequences = {
        {"n", "ni", "nih", "niha", "nihao", "nihaoz", "nihaozh", "nihaozho", "nihaozhon", "nihaozhong", "nihaozhongg",
         "nihaozhonggu", "nihaozhongguo"},
        {"nihaozhongguo", "nihaozhonggu", "nihaozhongg", "nihaozhong", "nihaozhon", "nihaozhong", "nihaozhongguo"},
        // Edits in the middle, apostrophes coming and going, initials and back.
        {"nihaozhongguo", "nizhongguo", "nihaozhongguo", "ni'haozhongguo", "nihaozhongguo", "xi'an", "xian",
         "xi'an'", "zgwm", "zgwomen", "womenzg", "wmzg", "women"},
        {long_input.substr(0, 200), long_input.substr(0, 201), long_input.substr(0, 199), long_input,
         long_input.substr(0, 150) + "zg" + long_input.substr(150)},
    };
    // Words alone, then with a model.
    for (const bool model : {false, true}) {
        if (model) {
            write_model(dict_dir());
        }
        for (const auto &sequence : sequences) {
            mirvek_ime *typed = mirvek_ime_load(dict_path().c_str(), 0);
            ASSERT_NE(typed, nullptr);
            for (const std::string &input : sequence) {
                mirvek_ime *fresh = mirvek_ime_load(dict_path().c_str(), 0);
                ASSERT_NE(fresh, nullptr);
                EXPECT_EQ(compose(input, typed), compose(input, fresh)) << input << (model ? " (model)" : "");
                mirvek_ime_free(fresh);
            }
            mirvek_ime_free(typed);
        }
    }
    // A word taught between two keystrokes shows at once.
    EXPECT_EQ(compose("zhongguo").front().word, "中国");
    mirvek_ime_learn(handle_, "zhongguo", "忠国");
    EXPECT_EQ(compose("zhongguo").front().word, "忠国");
}

// What compose remembers stays bounded, keeps what is used again, and an
// answer keeps its address when it moves to the newer half (the decoder
// holds references to span words while it works).
TEST(RecentAnswers, KeepsWhatIsUsedAndDropsTheRest) {
    RecentAnswers<int> answers;
    constexpr std::size_t kGeneration = RecentAnswers<int>::kGeneration;
    const int *kept = &answers.add("kept", 1);
    answers.add("unused", 2);
    for (std::size_t i = 0; i < 3 * kGeneration; ++i) {
        answers.add("filler" + std::to_string(i), 0);
        if (i % (kGeneration / 2) == 0) {
            ASSERT_EQ(answers.find("kept"), kept) << i;
        }
    }
    EXPECT_EQ(answers.find("unused"), nullptr);
    EXPECT_EQ(answers.find("filler0"), nullptr);
    ASSERT_NE(answers.find("kept"), nullptr);
    EXPECT_EQ(*answers.find("kept"), 1);
    EXPECT_NE(answers.find("filler" + std::to_string(3 * kGeneration - 1)), nullptr);
    answers.clear();
    EXPECT_EQ(answers.find("kept"), nullptr);
}

} // namespace
} // namespace mirvek::test
