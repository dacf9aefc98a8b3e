// The decoder as a component: words and scores come from test doubles, no
// dictionary involved.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "lattice/decoder.h"
#include "lattice/model_scorer.h"
#include "lm/build.h"

namespace mirvek::test {
namespace {

// Words by span, and a count of the spans asked for.
class TableSource final : public WordSource {
public:
    explicit TableSource(std::map<std::pair<std::size_t, std::size_t>, std::vector<Candidate>> table)
        : table_(std::move(table)) {}
    bool open_end(std::size_t) override { return true; }
    const std::vector<Candidate> &words(std::size_t begin, std::size_t end) override {
        ++asked;
        const auto found = table_.find({begin, end});
        return found == table_.end() ? none_ : found->second;
    }
    int asked = 0;

private:
    std::map<std::pair<std::size_t, std::size_t>, std::vector<Candidate>> table_;
    const std::vector<Candidate> none_;
};

// The weight is the score; a word after the word whose weight is in
// `bonus_after` earns the bonus. The history holds the last word's weight,
// as an n-gram model would hold its id.
class PairScorer final : public WordScorer {
public:
    PairScorer(std::int64_t first, std::int64_t second, double bonus) : first_(first), second_(second), bonus_(bonus) {}
    double score(const History &before, const Candidate &word, std::size_t, History &after) const override {
        after.words = {before.words[1], static_cast<std::uint32_t>(word.weight)};
        const bool pair = before.words[1] == first_ && word.weight == second_;
        return static_cast<double>(word.weight) + (pair ? bonus_ : 0.0);
    }

private:
    std::int64_t first_, second_;
    double bonus_;
};

std::vector<std::string> sentences(const std::vector<Decoded> &decoded) {
    std::vector<std::string> out;
    for (const Decoded &d : decoded) {
        out.push_back(d.sentence);
    }
    return out;
}

TEST(Decoder, PairScoresFlipTheChoiceAndHistoriesStayApart) {
    // 甲 (3) beats 乙 (2) alone; 乙丙 earns a pair bonus that makes 乙丙 best.
    const std::map<std::pair<std::size_t, std::size_t>, std::vector<Candidate>> table = {
        {{0, 1}, {{"甲", 3}, {"乙", 2}}},
        {{1, 2}, {{"丙", 1}}},
        // The same text 乙丙 once more, as one word with another history.
        {{0, 2}, {{"乙丙", 0}}},
    };
    struct Case {
        const char *name;
        double bonus;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no bonus: words alone", 0.0, {"甲丙", "乙丙"}},
        {"pair bonus flips the first word", 5.0, {"乙丙", "甲丙"}},
    };
    for (const Case &c : cases) {
        TableSource source(table);
        Decoder decoder(kMaxSpan + 1);
        EXPECT_EQ(sentences(decoder.decode(2, 0, source, PairScorer(2, 1, c.bonus), 4)), c.expected) << c.name;
    }

    // The beam keeps 乙丙 twice at position 2 (two histories); the answer
    // names each text once, with the better score.
    TableSource source(table);
    Decoder decoder(kMaxSpan + 1);
    const auto decoded = decoder.decode(2, 0, source, PairScorer(2, 1, 5.0), 4);
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].score, 2 + 1 + 5.0);
    EXPECT_EQ(decoded[0].nwords, 2u);

    std::vector<Hyp> beam;
    push_beam(beam, {"乙丙", 8.0, 2, History{{2, 1}}});
    push_beam(beam, {"乙丙", 0.0, 1, History{{0, 0}}});
    push_beam(beam, {"乙丙", 1.0, 1, History{{0, 0}}});
    ASSERT_EQ(beam.size(), 2u);
    EXPECT_EQ(beam[1].score, 1.0);

}

// A bonus for 乙 as the first word of a reading (after nothing, which the
// caller may read as the words committed before) flips the choice.
TEST(Decoder, TheFirstWordOfAReadingIsOfferedToThePairBonus) {
    class FirstWordBonus final : public PairBonus {
    public:
        bool may_follow(std::string_view word) const override { return word == "乙"; }
        double bonus(std::string_view before, const Candidate &, const History &) const override {
            return before.empty() ? 5.0 : 0.0;
        }
    } first_word;
    TableSource source({{{0, 1}, {{"甲", 3}, {"乙", 2}}}});
    Decoder decoder(kMaxSpan + 1);
    EXPECT_EQ(sentences(decoder.decode(1, 0, source, PairScorer(0, 0, 0.0), 2, &first_word)),
              (std::vector<std::string>{"乙", "甲"}));
}

// 他们 is likelier alone; 它们 before 吃 (a pair the model holds). 说 follows
// neither as a pair, so the model backs off to its unigram.
lm::Model pronoun_model() {
    lm::NGrams m;
    m.words = {"<unk>", "他们", "它们", "吃", "说"};
    m.unigrams = {{-6, 0}, {-2, -0.5f}, {-3, -0.25f}, {-4, 0}, {-3, 0}};
    m.bigrams = {{2, 3, -0.5f, 0}};
    return lm::Model::from_bytes(lm::serialise(m).value()).value();
}

TEST(Decoder, TheModelPicksWordsByTheirNeighboursAndBacksOffForUnknownPairs) {
    const lm::Model model = pronoun_model();
    ModelScorerWeights weights;
    weights.model = lm::ScorerWeights{1.0, 0.0, 2.0};
    const ModelScorer scorer(model, true, weights);
    struct Case {
        const char *second;
        const char *best;
        double log10_score;
    };
    const Case cases[] = {
        {"吃", "它们吃", -3 - 0.5},       // the pair outweighs 他们's unigram
        {"说", "他们说", -2 - 0.5 - 3},   // no pair: back-off of 他们, then 说 alone
    };
    for (const Case &c : cases) {
        TableSource source({{{0, 2}, {{"他们", 1000}, {"它们", 1000}}}, {{2, 3}, {{c.second, 1000}}}});
        Decoder decoder(kMaxSpan + 1);
        const auto decoded = decoder.decode(3, 0, source, scorer, 2);
        ASSERT_EQ(decoded.size(), 2u) << c.second;
        EXPECT_EQ(decoded[0].sentence, c.best);
        EXPECT_NEAR(decoded[0].score, c.log10_score * std::numbers::ln10, 1e-4) << c.second;
    }
    // Histories stand for the model's states both ways; the empty one is the
    // start of a sentence, not a context the model cannot extend.
    const lm::State begin = model.sentence_begin();
    for (const lm::State state : {lm::State{}, lm::State{1, lm::kNoWord}, lm::State{3, 2}}) {
        EXPECT_EQ(ModelScorer::state_of(ModelScorer::history_of(state), begin), state);
        EXPECT_NE(ModelScorer::history_of(state), History{});
    }
}

// wxhj typed as initials: one character per letter or a word per run of
// letters. 回家 is likelier alone, 合计 only after 想 (a pair the model
// holds); 想 and 小 tie alone, so the pair decides the whole reading.
TEST(Decoder, InitialsAndMixedInputReadByTheModel) {
    lm::NGrams m;
    m.words = {"<unk>", "我", "想", "小", "回家", "合计", "就"};
    m.unigrams = {{-6, 0}, {-2, -0.3f}, {-3, -0.3f}, {-3, -0.3f}, {-3, -0.3f}, {-4, -0.3f}, {-3, 0}};
    m.bigrams = {{2, 5, -0.5f, 0}};
    const lm::Model model = lm::Model::from_bytes(lm::serialise(m).value()).value();
    ModelScorerWeights weights;
    weights.model = lm::ScorerWeights{1.0, 0.0, 2.0};
    weights.exact_length_bonus = 2.0;
    struct Case {
        const char *name;
        std::map<std::pair<std::size_t, std::size_t>, std::vector<Candidate>> table;
        std::size_t letters;
        const char *best;
    };
    const std::vector<Case> cases = {
        {"initials wxhj: the pair after 想 beats 回家 alone",
         {{{0, 1}, {{"我", 1}}}, {{1, 2}, {{"小", 1}, {"想", 1}}}, {{2, 4}, {{"回家", 1}, {"合计", 1}}}},
         4, "我想合计"},
        // wo x hj: a whole syllable, then initials; no word of 就's follows
        // 合计 as a pair, so that path backs off and loses.
        {"mixed woxhj: whole syllable, then initials",
         {{{0, 2}, {{"我", 1}}}, {{2, 3}, {{"小", 1}, {"想", 1}}}, {{3, 5}, {{"回家", 1}, {"合计", 1}}},
          {{3, 4}, {{"合计", 1}}}, {{4, 5}, {{"就", 1}}}},
         5, "我想合计"},
    };
    for (const Case &c : cases) {
        const ModelScorer scorer(model, false, weights);
        TableSource source(c.table);
        Decoder decoder(kMaxSpan + 1, 8);
        const auto decoded = decoder.decode(c.letters, 0, source, scorer, 1);
        ASSERT_EQ(decoded.size(), 1u) << c.name;
        EXPECT_EQ(decoded[0].sentence, c.best) << c.name;
    }
}

TEST(Decoder, ResumesAfterTheUnchangedPositionsWithTheSameAnswers) {
    std::map<std::pair<std::size_t, std::size_t>, std::vector<Candidate>> table;
    for (std::size_t b = 0; b < 60; ++b) {
        table[{b, b + 1}] = {{"一", 1}, {"二", 2}};
        table[{b, b + 2}] = {{"三", 4}};
    }
    const PairScorer scorer(2, 1, 3.0);
    for (const std::size_t ring : {kMaxSpan + 1, std::size_t{100}}) {
        Decoder kept(ring);
        TableSource first(table);
        (void)kept.decode(50, 0, first, scorer, 4);
        struct Step {
            std::size_t length, unchanged;
        };
        // Append, remove, and a change far back (which a short ring no longer holds).
        for (const Step step : {Step{51, 50}, Step{49, 49}, Step{52, 49}, Step{52, 3}, Step{20, 20}}) {
            TableSource resumed_source(table), fresh_source(table);
            Decoder fresh(ring);
            const auto resumed = kept.decode(step.length, step.unchanged, resumed_source, scorer, 4);
            const auto expected = fresh.decode(step.length, 0, fresh_source, scorer, 4);
            EXPECT_EQ(sentences(resumed), sentences(expected)) << step.length << " " << ring;
            // A change near the end asks for the spans after it only, when
            // the ring still holds the beams they start from.
            if (ring > kMaxSpan + 1 && step.unchanged >= 49) {
                EXPECT_LT(resumed_source.asked, fresh_source.asked / 10) << step.length << " " << ring;
            }
        }
    }
}

} // namespace
} // namespace mirvek::test
