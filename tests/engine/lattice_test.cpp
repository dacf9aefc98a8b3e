// Sentence decoding: the beam, the words of one span, and whole readings.
#include <cmath>

#include "lexicon/lexicon.h"
#include "fixture.h"
#include "lattice/lattice.h"

namespace mirvek::test {
namespace {

std::vector<std::string> sentences_of(const std::vector<Hyp> &beam) {
    std::vector<std::string> out;
    for (const Hyp &h : beam) {
        out.push_back(h.sentence);
    }
    return out;
}

std::vector<std::string> texts_of(const std::vector<Candidate> &list) {
    std::vector<std::string> out;
    for (const Candidate &c : list) {
        out.push_back(c.text);
    }
    return out;
}

TEST(Lattice, PushBeamKeepsOneEntryPerSentenceBestFirst) {
    struct Case {
        const char *name;
        std::vector<Hyp> offers;
        std::vector<std::string> expected;
        std::vector<double> scores;
    };
    const std::vector<Case> cases = {
        {"higher score replaces same sentence", {{"a", 1.0, 1}, {"b", 2.0, 1}, {"a", 3.0, 2}}, {"a", "b"}, {3.0, 2.0}},
        {"lower score is discarded", {{"a", 3.0, 1}, {"a", 1.0, 2}}, {"a"}, {3.0}},
        {"equal score keeps the first offered", {{"a", 2.0, 1}, {"a", 2.0, 2}}, {"a"}, {2.0}},
        {"equal scores keep their offer order", {{"c", 1.0, 1}, {"a", 1.0, 1}, {"b", 1.0, 1}}, {"c", "a", "b"},
         {1.0, 1.0, 1.0}},
        {"at most four, lowest dropped",
         {{"a", 1.0, 1}, {"b", 5.0, 1}, {"c", 3.0, 1}, {"d", 4.0, 1}, {"e", 2.0, 1}},
         {"b", "d", "c", "e"},
         {5.0, 4.0, 3.0, 2.0}},
        {"a fifth equal to the last stays out",
         {{"a", 4.0, 1}, {"b", 3.0, 1}, {"c", 2.0, 1}, {"d", 1.0, 1}, {"e", 1.0, 1}},
         {"a", "b", "c", "d"},
         {4.0, 3.0, 2.0, 1.0}},
        {"replacement moves up past a lower entry", {{"a", 3.0, 1}, {"b", 2.0, 1}, {"c", 1.0, 1}, {"c", 2.5, 2}},
         {"a", "c", "b"}, {3.0, 2.5, 2.0}},
    };
    for (const Case &c : cases) {
        std::vector<Hyp> beam;
        for (const Hyp &h : c.offers) {
            push_beam(beam, h);
        }
        EXPECT_EQ(sentences_of(beam), c.expected) << c.name;
        std::vector<double> scores;
        for (const Hyp &h : beam) {
            scores.push_back(h.score);
        }
        EXPECT_EQ(scores, c.scores) << c.name;
    }
    // The entry that stays on a tie is the first one, with its own word count.
    std::vector<Hyp> beam;
    push_beam(beam, {"a", 2.0, 1});
    push_beam(beam, {"a", 2.0, 2});
    EXPECT_EQ(beam.front().nwords, 1u);
}

class Decoding : public DictFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        exec_sql(dict_path(), R"sql(
INSERT INTO phrase VALUES ('qq','qiqi','奇奇',1), ('qq','qiqi','齐齐',0), ('qq','qiqi','期期',-5),
  ('qq','qiqi','其其',2);
INSERT INTO phrase VALUES ('ss','shishi','实时',900), ('ss','shishi','事实',800), ('ss','shishi','实施',700),
  ('ss','shishi','时时',600), ('ss','shishi','逝世',500), ('ss','shishi','史诗',400), ('ss','shishi','誓师',300),
  ('ss','shishi','试试',200);
INSERT INTO pinyin VALUES ('ge','个',1,'g'), ('ge','各',2,'g'), ('ge','哥',3,'g'), ('ge','歌',4,'g'),
  ('ge','格',5,'g'), ('ge','隔',6,'g'), ('ge','革',7,'g'), ('ge','葛',8,'g'), ('ge','戈',9,'g'),
  ('ge','阁',10,'g'), ('ge','鸽',11,'g'), ('ge','搁',12,'g'), ('ge','胳',13,'g'), ('ge','疙',14,'g');
)sql");
        auto created = Lexicon::create(dict_path().string());
        ASSERT_TRUE(created) << created.error();
        engine_ = std::move(created.value());
    }
    std::vector<Candidate> span(std::string_view text) const { return engine_->span_hits(text, 0, text.size()); }

    std::unique_ptr<Lexicon> engine_;
};

TEST_F(Decoding, SpanHitsFollowLengthAndReadingRules) {
    struct Case {
        const char *span;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // Single characters read ni; the two-character row of the pinyin table is not one.
        {"ni", {"你", "尼", "泥"}},
        // Two syllables: 中国人 (found by the reading prefix) is too long.
        {"zhongguo", {"中国"}},
        // Abbreviation: words of two characters, no single characters.
        {"zg", {"中国", "这个", "资格", "中共"}},
        // One initial: single characters abbreviated z.
        {"z", {"中", "张", "种", "脏", "赞"}},
        // One syllable: 西安 has two characters.
        {"xian", {"先"}},
        {"iii", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(texts_of(span(c.span)), c.expected) << c.span;
    }
}

TEST_F(Decoding, SpanHitsKeepTheHeaviestWithinTheLimit) {
    // Spans of three bytes and more keep 6 words, shorter ones 12.
    EXPECT_EQ(texts_of(span("shishi")), (std::vector<std::string>{"实时", "事实", "实施", "时时", "逝世", "史诗"}));
    const auto ge = span("ge");
    ASSERT_EQ(ge.size(), 12u);
    EXPECT_EQ(ge.front(), (Candidate{"疙", 14}));
    EXPECT_EQ(ge.back(), (Candidate{"哥", 3}));
    // The span is a slice of the whole input.
    EXPECT_EQ(texts_of(engine_->span_hits("woxianzg", 2, 6)), (std::vector<std::string>{"先"}));
    EXPECT_TRUE(engine_->span_hits("nihao", 3, 3).empty());
    EXPECT_TRUE(engine_->span_hits("nihao", 2, 9).empty());
}

TEST_F(Decoding, RejectsAnythingButLetters) {
    for (const char *input : {"", "   ", "ni3hao", "xi'an", "ni hao", "你好", "nihao\xE3\x80\x82", "iii", "fa"}) {
        EXPECT_TRUE(engine_->decode(input, 4).empty()) << input;
    }
}

TEST_F(Decoding, FullPinyinReadingsBestFirst) {
    const auto readings = engine_->decode("nihao", 4);
    ASSERT_EQ(readings.size(), 4u);
    const std::vector<std::pair<std::string, std::uint32_t>> expected = {
        {"你好", 1}, {"拟好", 1}, {"你号", 2}, {"尼好", 2}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(readings[i].sentence, expected[i].first);
        EXPECT_EQ(readings[i].nwords, expected[i].second);
    }
    // 你好 as one word beats 你 + 好, which would make the same text.
    EXPECT_DOUBLE_EQ(readings[0].score, 1.5 * 2 + std::log(50000.0) - 18.0);
    EXPECT_DOUBLE_EQ(readings[2].score,
                     (1.5 + std::log(80000.0) - 18.0) + (1.5 + std::log(20000.0) - 18.0));
}

TEST_F(Decoding, CaseAndSurroundingBlanksDoNotMatter) {
    const auto lower = engine_->decode("nihao", 4);
    for (const char *input : {"NiHao", " \tnihao\n", "\xE3\x80\x80NIHAO"}) {
        const auto other = engine_->decode(input, 4);
        ASSERT_EQ(other.size(), lower.size()) << input;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            EXPECT_EQ(other[i].sentence, lower[i].sentence) << input;
            EXPECT_EQ(other[i].score, lower[i].score) << input;
        }
    }
}

TEST_F(Decoding, RequestedCountIsAtLeastOneAndAtMostTheBeam) {
    EXPECT_EQ(engine_->decode("nihao", 0).size(), 1u);
    EXPECT_EQ(engine_->decode("nihao", -7).size(), 1u);
    EXPECT_EQ(engine_->decode("nihao", 2).size(), 2u);
    EXPECT_EQ(engine_->decode("nihao", 10).size(), 4u);
}

TEST_F(Decoding, FullPinyinPlacesWordsOnlyOnItsSyllables) {
    // xian is one syllable, so xi + an (西安, 西 + 安) is never a reading.
    const auto readings = engine_->decode("xian", 4);
    ASSERT_FALSE(readings.empty());
    for (const Decoded &d : readings) {
        EXPECT_EQ(d.nwords, 1u);
        EXPECT_NE(d.sentence, "西安");
    }
    EXPECT_EQ(readings.front().sentence, "先");
}

TEST_F(Decoding, AbbreviationsEarnTheExactLengthBonus) {
    const auto readings = engine_->decode("zg", 4);
    ASSERT_GE(readings.size(), 2u);
    EXPECT_EQ(readings[0].sentence, "中国");
    EXPECT_EQ(readings[0].nwords, 1u);
    EXPECT_DOUBLE_EQ(readings[0].score, 1.5 * 2 + std::log(90000.0) - 15.0 + 2.0);
    EXPECT_EQ(readings[1].sentence, "这个");

    // Full syllables and initials mixed: 你好 covers five letters without the
    // bonus, 中国 two with it.
    const auto mixed = engine_->decode("nihaozg", 1);
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].sentence, "你好中国");
    EXPECT_DOUBLE_EQ(mixed[0].score,
                     (1.5 * 2 + std::log(50000.0) - 15.0) + (1.5 * 2 + std::log(90000.0) - 15.0 + 2.0));
}

TEST_F(Decoding, WeightsBelowTwoCountAsOne) {
    // 奇奇 (1), 齐齐 (0) and 期期 (-5) all score 3 - 18; 其其 (2) adds ln 2.
    const auto readings = engine_->decode("qiqi", 4);
    ASSERT_EQ(readings.size(), 4u);
    EXPECT_EQ(readings[0].sentence, "其其");
    EXPECT_DOUBLE_EQ(readings[0].score, 3.0 - 18.0 + std::log(2.0));
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(readings[i].score, 3.0 - 18.0) << readings[i].sentence;
    }
    // Equal scores keep the span's order: weight, then text.
    EXPECT_EQ(readings[1].sentence, "奇奇");
    EXPECT_EQ(readings[2].sentence, "齐齐");
    EXPECT_EQ(readings[3].sentence, "期期");
}

TEST_F(Decoding, InputLongerThanOneSpanChainsWords) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        input += i % 2 ? "zhongguo" : "nihao";
        expected += i % 2 ? "中国" : "你好";
    }
    const auto readings = engine_->decode(input, 1);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].sentence, expected);
    EXPECT_EQ(readings[0].nwords, 40u);

    // A letter no span can cover anywhere leaves nothing, however long the input.
    EXPECT_TRUE(engine_->decode(input + "i", 4).empty());
}

} // namespace
} // namespace mirvek::test
