// The user's sentence history: its three pools, the probability it gives a
// word after another, forgetting, the mixture with the language model, and
// its table in the user database (round trip, damage, read-only, another
// user's file, a lock).
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "db/ciku_db.h"
#include "db/sentence_text.h"
#include "fixture.h"
#include "history/history_bonus.h"
#include "history/user_history.h"
#include "lattice/model_scorer.h"
#include "lm/build.h"

namespace mirvek::test {
namespace {

using Words = std::vector<std::string>;

void add(SentenceHistory &history, const Words &words) { ASSERT_TRUE(history.add(sentence_text::join(words))); }

std::string numbered(std::size_t i) { return "词" + std::to_string(i); }

TEST(SentenceHistory, ASentenceFallsThroughThePoolsAndOutOfTheLast) {
    SentenceHistory history;
    const std::size_t extra = 3;
    const std::size_t total = SentenceHistory::kMaxSentences + extra;
    for (std::size_t i = 0; i < total; ++i) {
        add(history, {numbered(i), "的"});
    }
    // Pools hold the newest 128, the 8,192 before them and the 65,536 before those.
    EXPECT_EQ(history.pool(0).size(), 128u);
    EXPECT_EQ(history.pool(1).size(), 8192u);
    EXPECT_EQ(history.pool(2).size(), 65536u);
    EXPECT_EQ(history.pool(0).front(), sentence_text::join({numbered(total - 1), "的"}));
    EXPECT_EQ(history.pool(1).front(), sentence_text::join({numbered(total - 129), "的"}));
    EXPECT_EQ(history.pool(2).back(), sentence_text::join({numbered(extra), "的"}));
    // Counts follow the sentences out: the evicted words are unknown again,
    // those just kept are not.
    for (std::size_t i = 0; i < extra; ++i) {
        EXPECT_FALSE(history.knows(numbered(i))) << i;
        EXPECT_EQ(history.probability("", numbered(i)), 0.0) << i;
    }
    EXPECT_TRUE(history.knows(numbered(extra)));
    EXPECT_GT(history.probability(numbered(extra), "的"), 0.0);
}

TEST(SentenceHistory, ProbabilitiesOfASmallHistory) {
    SentenceHistory history;
    add(history, {"我", "爱", "你"});
    add(history, {"我", "爱", "北京"});
    // One occurrence in the newest pool weighs 0.5 / 128 = 1/256; half of it
    // (1/512) keeps the quotients finite. p = 0.32 * f(word) / (1 + 1/512)
    // + 0.68 * f(prev word) / (f(prev) + 1/512).
    const double unigram_once = 0.32 * (1.0 / 256) / (1 + 1.0 / 512);
    struct Case {
        const char *prev;
        const char *word;
        double expected;
    };
    const Case cases[] = {
        {"我", "爱", 2 * unigram_once + 0.68 * (2.0 / 256) / (2.0 / 256 + 1.0 / 512)}, // 0.5465
        {"", "我", 2 * unigram_once + 0.68 * (2.0 / 256) / (2.0 / 256 + 1.0 / 512)},   // after the start
        {"爱", "北京", unigram_once + 0.68 * (1.0 / 256) / (2.0 / 256 + 1.0 / 512)},   // 0.2733
        {"", "你", unigram_once},                                                     // never first
        {"北京", "我", 2 * unigram_once},                                             // no such pair
        {"我", "他", 0.0},                                                            // never said
        {"我", "", 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(history.probability(c.prev, c.word), c.expected, 1e-9) << c.prev << " " << c.word;
    }
}

TEST(SentenceHistory, AnOlderPoolWeighsLess) {
    SentenceHistory history;
    add(history, {"乙", "甲"});
    for (int i = 0; i < 128; ++i) {
        add(history, {"丙"});
    }
    ASSERT_EQ(history.pool(1).size(), 1u);
    // In the second pool one occurrence weighs 0.25 / 8192 = 1/32768.
    const double once = 1.0 / 32768;
    const double expected = 0.32 * once / (1 + 1.0 / 512) + 0.68 * once / (once + 1.0 / 512);
    EXPECT_NEAR(history.probability("乙", "甲"), expected, 1e-12);
}

TEST(SentenceText, HoldsAWordOrWordsInARowButNoPartOfOne) {
    const std::string text = sentence_text::join({"拟好", "我们", "走"});
    const struct {
        const char *phrase;
        bool held;
    } cases[] = {
        {"我们", true}, {"拟好我们", true}, {"我们走", true}, {"拟好我们走", true},
        {"拟", false},  {"好我们", false},  {"拟好走", false}, {"我们走了", false}, {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sentence_text::holds(text, c.phrase), c.held) << c.phrase;
    }
}

TEST(SentenceHistory, ForgettingAWordDropsEverySentenceHoldingIt) {
    SentenceHistory history;
    add(history, {"我", "爱", "北京"});
    add(history, {"北", "风"});
    for (int i = 0; i < 128; ++i) {
        add(history, {"北京", "欢迎", "你"});
    }
    add(history, {"我", "爱", "你"});
    history.forget("北京");
    EXPECT_FALSE(history.knows("北京"));
    EXPECT_FALSE(history.knows("欢迎"));
    EXPECT_EQ(history.probability("爱", "北京"), 0.0);
    // Sentences without the word stay where they were ("北" inside "北京"
    // is no match); none moves up to fill the gaps.
    EXPECT_EQ(history.pool(0), std::deque<std::string>{sentence_text::join({"我", "爱", "你"})});
    EXPECT_EQ(history.pool(1), std::deque<std::string>{sentence_text::join({"北", "风"})});
    EXPECT_GT(history.probability("北", "风"), 0.0);
    EXPECT_GT(history.probability("爱", "你"), 0.0);
    // Counts went with the sentences: 爱 follows 我 as often as before only
    // in the sentence left.
    SentenceHistory fresh;
    add(fresh, {"北", "风"});
    add(fresh, {"我", "爱", "你"});
    EXPECT_DOUBLE_EQ(history.probability("我", "爱"), fresh.probability("我", "爱"));
}

// The followers index must stay in step with the pools: weighed by the pool
// a pair is in now, gone once its sentences fall out or are forgotten.
TEST(SentenceHistory, FollowersAreRankedByWeightAndKeptInStep) {
    SentenceHistory history;
    const auto followers = [&](std::string_view prev, std::size_t count = 10) {
        const auto found = history.followers(prev, count);
        return Words(found.begin(), found.end());
    };
    // 三 three times, then pushed into the second pool, where together they
    // weigh less than 一 said once since.
    for (int i = 0; i < 3; ++i) {
        add(history, {"我", "三"});
    }
    for (int i = 0; i < 128; ++i) {
        add(history, {"丙"});
    }
    add(history, {"我", "一"});
    add(history, {"我", "二"});
    add(history, {"你", "二", "我", "二"});
    EXPECT_EQ(followers("我"), (Words{"二", "一", "三"}));
    EXPECT_EQ(followers("我", 1), (Words{"二"}));
    EXPECT_EQ(followers("你"), (Words{"二"}));
    EXPECT_EQ(followers("二"), (Words{"我"}));
    // No follower of the sentence start, the last word or an unknown word.
    for (const char *none : {"", "丙", "他"}) {
        EXPECT_EQ(followers(none), Words{}) << none;
    }
    history.forget("二");
    EXPECT_EQ(followers("我"), (Words{"一", "三"}));
    EXPECT_EQ(followers("你"), Words{});
    // Falling out of the last pool takes the pairs along.
    for (std::size_t i = 0; i < SentenceHistory::kMaxSentences; ++i) {
        add(history, {"丙"});
    }
    EXPECT_EQ(followers("我"), Words{});
    add(history, {"我", "四"});
    history.clear();
    EXPECT_EQ(followers("我"), Words{});
}

TEST(SentenceHistory, TextsThatAreNoSentenceAreRefused) {
    SentenceHistory history;
    const std::string bad[] = {
        "",
        sentence_text::join({"a", ""}),
        sentence_text::join({"a\x1f" "b"}),
        sentence_text::join({"tab\there"}),
        std::string("\x1f") + "a",
        std::string("a\x1f"),
        std::string("a\x1f\x1f" "b"),
    };
    for (const std::string &text : bad) {
        EXPECT_FALSE(history.add(text)) << text;
    }
    EXPECT_TRUE(history.pool(0).empty());
    // Latin letters, digits and punctuation are words like any other.
    add(history, {"hello", "2024", "，", "世界"});
    EXPECT_GT(history.probability("hello", "2024"), 0.0);
}

TEST(HistoryMixture, NeverLowersTheModelAndRaisesWhatTheUserSays) {
    struct Case {
        double model;
        double history;
        double expected;
    };
    const Case cases[] = {
        {-3.0, 0.0, -3.0},                          // never said: the model alone
        {-1.0, 0.01, -1.0},                         // said less than the model expects
        {-3.0, 0.5, std::log10(0.7e-3 + 0.15)},     // said often
        {-30.0, 0.3, std::log10(0.09)},             // the model all but excludes it
        {0.0, 1.0, 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(mix_history(c.model, c.history), c.expected, 1e-12) << c.model << " " << c.history;
    }
}

TEST(HistoryMixture, TheBonusFollowsTheContextAndSkipsUnknownWords) {
    SentenceHistory history;
    add(history, {"我", "爱", "你"});
    const double scale = std::log(10.0);
    HistoryBonus bonus(history, [](const History &, const Candidate &) { return ModelReading{-4.0, -4.0}; }, scale);
    EXPECT_TRUE(bonus.may_follow("爱"));
    EXPECT_FALSE(bonus.may_follow("他"));
    const double expected = (std::log10(0.7e-4 + 0.3 * history.probability("我", "爱")) + 4.0) * scale;
    const Candidate ai{"爱", 1}, ta{"他", 1};
    EXPECT_NEAR(bonus.bonus("我", ai, {}), expected, 1e-12);
    EXPECT_EQ(bonus.bonus("我", ta, {}), 0.0);
    // The first word of a reading follows the last word committed.
    EXPECT_LT(bonus.bonus("", ai, {}), expected);
    bonus.set_context("我");
    EXPECT_NEAR(bonus.bonus("", ai, {}), expected, 1e-12);
}

// The mixture raises the probability the reading is scored by: the model's
// own after two words (not the pair's alone), and for a word the model lacks
// (a user's word) the dictionary's estimate, not the model's <unk>.
TEST(HistoryMixture, RaisesTheProbabilityTheScorerGivesTheWord) {
    lm::NGrams m;
    m.words = {"<unk>", "<s>", "他", "它", "吃", "饭"};
    m.unigrams = {{-6, 0}, {-1, -0.5f}, {-2, -0.5f}, {-3, -0.5f}, {-2, -0.25f}, {-3, 0}};
    m.bigrams = {{2, 4, -1, -0.5f}, {3, 4, -1, -0.5f}, {4, 5, -1.5f, -0.25f}};
    m.trigrams = {{2, 4, 5, -0.5f}};
    auto model = lm::Model::from_bytes(lm::serialise(m).value());
    ASSERT_TRUE(model);
    ModelScorerWeights weights;
    weights.model = lm::ScorerWeights{1.0, 0.1, 2.0};
    const ModelScorer scorer(*model, true, weights);
    const auto after = [&](std::initializer_list<const char *> words) {
        History h = scorer.start();
        for (const char *w : words) {
            History next;
            scorer.score(h, Candidate{w, 1}, 1, next);
            h = next;
        }
        return h;
    };
    const Candidate fan{"饭", 1}, own{"自己的词", 8886111}; // ln 8886111 = 16
    struct Case {
        const char *label;
        History context;
        const Candidate &word;
        double log10_model;
    };
    const Case cases[] = {
        {"the triple the model holds", after({"他", "吃"}), fan, -0.5},
        {"only the pair, after its back-off", after({"它", "吃"}), fan, -0.5 - 1.5},
        {"a word the model lacks", after({"它", "吃"}), own, -0.5 - 0.25 + (16.0 - 18.0 - 2.0) / std::log(10.0)},
    };
    SentenceHistory history;
    add(history, {"吃", "饭"});
    add(history, {"吃", "自己的词"});
    const double scale = std::log(10.0);
    const HistoryBonus bonus(
        history,
        [&](const History &context, const Candidate &word) {
            return ModelReading{scorer.log10_probability(context, word), scorer.log10_alone(word)};
        },
        scale);
    for (const Case &c : cases) {
        EXPECT_NEAR(scorer.log10_probability(c.context, c.word), c.log10_model, 1e-6) << c.label;
        // Each word followed 吃 once: the pair alone lifts it this far.
        const double mixed = mix_history(c.log10_model, history.pair_part("吃", c.word.text));
        EXPECT_GT(bonus.bonus("吃", c.word, c.context), (mixed - c.log10_model) * scale) << c.label;
    }
}

// A word the user says in every sentence lifts the readings it fits in, and
// still leaves the choice of the word before it to the model: 把当前 stays
// ahead of 吧当前, which the model finds unlikely as a pair.
TEST(HistoryMixture, AFrequentWordKeepsTheContextsChoice) {
    lm::NGrams m;
    m.words = {"<unk>", "把", "吧", "当前"};
    m.unigrams = {{-6, 0}, {-2, 0}, {-1.2f, -1}, {-3, 0}};
    m.bigrams = {{1, 3, -1, 0}};
    auto model = lm::Model::from_bytes(lm::serialise(m).value());
    ASSERT_TRUE(model);
    ModelScorerWeights weights;
    weights.model = lm::ScorerWeights{1.0, 0.0, 2.0};
    const ModelScorer scorer(*model, true, weights);
    SentenceHistory history;
    for (std::size_t i = 0; i < SentenceHistory::kPoolSizes[0]; ++i) {
        add(history, {"当前"});
    }
    const HistoryBonus bonus(
        history,
        [&](const History &context, const Candidate &word) {
            return ModelReading{scorer.log10_probability(context, word), scorer.log10_alone(word)};
        },
        std::log(10.0));
    const auto score = [&](const char *first, bool learned) {
        const Candidate words[] = {{first, 1}, {"当前", 1}};
        History h = scorer.start(), next;
        double total = 0;
        std::string_view before;
        for (const Candidate &word : words) {
            total += scorer.score(h, word, 2, next) + (learned ? bonus.bonus(before, word, h) : 0.0);
            before = word.text;
            h = next;
        }
        return total;
    };
    EXPECT_GT(score("把", false), score("吧", false));
    EXPECT_GT(score("把", true), score("吧", true));
    EXPECT_GT(score("把", true), score("把", false)) << "the word the user says is lifted";
}

// The history in the user database of a store on the mini dictionary.
class StoredHistory : public DictFixture {
protected:
    CikuDb open_quietly() {
        testing::internal::CaptureStderr();
        auto store = CikuDb::open(dict_path().string());
        log_ = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store);
        return std::move(store.value());
    }
    // The history a fresh store reads, and what it said while reading.
    SentenceHistory reload() {
        CikuDb store = open_quietly();
        testing::internal::CaptureStderr();
        UserHistory history(store);
        log_ += testing::internal::GetCapturedStderr();
        return history.sentences();
    }
    long long rows() const { return query_int(user_db_path(), "SELECT COUNT(*) FROM user_sentence"); }
    std::string log_;
};

TEST_F(StoredHistory, SentencesComeBackInOrderAfterTheStoreIsFreed) {
    {
        CikuDb store = open_quietly();
        UserHistory history(store);
        history.learn(store, {"我", "爱", "北京"});
        history.learn(store, {"北京", "欢迎", "你"});
        history.learn(store, {"a", "", "b"}); // no sentence
        // Queued, not yet written, and already read back by a second reader
        // on the same store.
        EXPECT_EQ(UserHistory(store).sentences().pool(0).size(), 2u);
    }
    EXPECT_EQ(rows(), 2);
    const SentenceHistory back = reload();
    EXPECT_EQ(back.pool(0), (std::deque<std::string>{sentence_text::join({"北京", "欢迎", "你"}),
                                                     sentence_text::join({"我", "爱", "北京"})}));
    EXPECT_EQ(log_.find("sentence history"), std::string::npos) << log_;
}

TEST_F(StoredHistory, TheTableKeepsAsManySentencesAsThePools) {
    {
        CikuDb store = open_quietly();
        UserHistory history(store);
        for (std::size_t i = 0; i < SentenceHistory::kMaxSentences + 10; ++i) {
            history.learn(store, {numbered(i)});
        }
    }
    EXPECT_EQ(rows(), static_cast<long long>(SentenceHistory::kMaxSentences));
    const SentenceHistory back = reload();
    EXPECT_FALSE(back.knows(numbered(9)));
    EXPECT_EQ(back.pool(0).front(), numbered(SentenceHistory::kMaxSentences + 9));
    EXPECT_EQ(back.pool(2).back(), numbered(10));
}

TEST_F(StoredHistory, ForgettingReachesQueuedAndWrittenSentences) {
    {
        CikuDb store = open_quietly();
        UserHistory history(store);
        history.learn(store, {"我", "爱", "北京"});
        ASSERT_TRUE(store.flush_learning());
        history.learn(store, {"北京", "欢迎", "你"}); // still queued
        history.learn(store, {"北", "风"});
        history.forget(store, "北京");
        EXPECT_FALSE(history.sentences().knows("北京"));
    }
    const SentenceHistory back = reload();
    EXPECT_FALSE(back.knows("北京"));
    EXPECT_FALSE(back.knows("欢迎"));
    EXPECT_TRUE(back.knows("风"));
    EXPECT_EQ(rows(), 1);
}

TEST_F(StoredHistory, DamagedTableOrRowsLeaveTypingGoing) {
    { CikuDb store = open_quietly(); }
    // Rows of every wrong kind among good ones: only the good ones are read.
    exec_sql(user_db_path(), "INSERT INTO user_sentence(words) VALUES ('好' || char(31) || '的'), (x'00ff'),"
                             "(''), (char(31)), ('坏' || char(10)), ('也好');");
    SentenceHistory back = reload();
    EXPECT_EQ(back.pool(0), (std::deque<std::string>{"也好", sentence_text::join({"好", "的"})}));
    EXPECT_EQ(log_.find("sentence history"), std::string::npos) << log_;

    // A table of another shape: one log line, an empty history, and the
    // store still answers.
    exec_sql(user_db_path(), "DROP TABLE user_sentence; CREATE TABLE user_sentence(other INTEGER);");
    back = reload();
    EXPECT_TRUE(back.pool(0).empty());
    EXPECT_EQ(std::count(log_.begin(), log_.end(), '\n'), 2) << log_; // the user-db line and this one
    EXPECT_NE(log_.find("sentence history not read"), std::string::npos) << log_;
    // Its sentences cannot be written; the words of the same commit still are.
    CikuDb store = open_quietly();
    UserHistory history(store);
    history.learn(store, {"我", "爱", "你"});
    store.queue_user_word("nihao", "拟好");
    EXPECT_TRUE(history.sentences().knows("爱"));
    EXPECT_TRUE(store.flush_learning());
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word WHERE value='拟好'"), 1);
    EXPECT_EQ(store.query_phrase("nihao", 1)->at(0).text, "你好");
}

TEST_F(StoredHistory, ReadOnlyUserDatabaseIsReadAndNeverWritten) {
    if (!in_unprivileged_process()) {
        return;
    }
    {
        CikuDb store = open_quietly();
        UserHistory(store).learn(store, {"我", "爱", "你"});
    }
    chmod(user_db_path().c_str(), 0444);
    chmod(user_dir().c_str(), 0555);
    {
        CikuDb store = open_quietly();
        UserHistory history(store);
        EXPECT_TRUE(history.sentences().knows("爱"));
        history.learn(store, {"北京", "欢迎", "你"});
        EXPECT_TRUE(history.sentences().knows("欢迎"));
        EXPECT_TRUE(store.flush_learning());
    }
    chmod(user_dir().c_str(), 0755);
    EXPECT_EQ(rows(), 1);
}

TEST_F(StoredHistory, AnotherUsersDatabaseIsNeitherReadNorWritten) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    {
        CikuDb store = open_quietly();
        UserHistory(store).learn(store, {"我", "爱", "你"});
    }
    ASSERT_EQ(chown(user_db_path().c_str(), 65534, 65534), 0);
    {
        CikuDb store = open_quietly();
        testing::internal::CaptureStderr();
        UserHistory history(store);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("not this user's"), std::string::npos) << log;
        EXPECT_FALSE(history.sentences().knows("爱"));
        history.learn(store, {"北京", "欢迎", "你"});
        EXPECT_TRUE(history.sentences().knows("欢迎"));
        history.forget(store, "爱");
    }
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_sentence WHERE instr(words, '爱') > 0"), 1);
}

} // namespace
} // namespace mirvek::test
