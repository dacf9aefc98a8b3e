// The sentence scorer on a hand-made model: a neighbour flips a choice that
// the words alone would make the other way, and words the model lacks fall
// back to the dictionary's estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "lm/build.h"
#include "lm/scorer.h"

namespace mirvek::test {
namespace {

lm::Model tiny_model() {
    lm::NGrams m;
    m.words = {"<unk>", "他们", "制定", "指定", "计划", "地点"};
    m.unigrams = {{-6, 0}, {-3, -0.5f}, {-4, -0.2f}, {-3.5f, -0.3f}, {-3.6f, 0}, {-4, 0}};
    m.bigrams = {{1, 2, -1.0f, -0.1f}, {1, 3, -3.0f, 0}, {2, 4, -0.8f, 0}, {3, 5, -1.2f, 0}};
    m.trigrams = {{1, 2, 4, -0.2f}};
    return lm::Model::from_bytes(lm::serialise(m).value()).value();
}

TEST(ScorerTest, ContextDecidesWhatTheWordsAloneWouldNot) {
    const lm::Model model = tiny_model();
    const lm::Scorer scorer(model, lm::ScorerWeights{1.0, 0.2, 2.0});
    const auto after = [&](std::vector<std::string_view> words) {
        lm::State state = scorer.begin();
        for (const auto w : words) {
            lm::State next;
            scorer.score(state, w, 1000, next);
            state = next;
        }
        return state;
    };
    lm::State ignored;
    struct Case {
        std::vector<std::string_view> before;
        const char *better, *worse;
    } cases[] = {
        {{}, "指定", "制定"},                 // alone: unigrams decide
        {{"他们"}, "制定", "指定"},           // the pair flips it
        {{"他们", "制定"}, "计划", "地点"},   // the triple
        {{"指定"}, "地点", "计划"},           // another pair
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.better);
        const lm::State state = after(c.before);
        EXPECT_GT(scorer.score(state, c.better, 1000, ignored), scorer.score(state, c.worse, 1000, ignored));
    }
}

TEST(ScorerTest, WordsTheModelLacksTakeTheDictionaryEstimateAndResetTheContext) {
    const lm::Model model = tiny_model();
    const lm::ScorerWeights weights{1.0, 0.2, 2.0};
    const lm::Scorer scorer(model, weights);
    lm::State state{*model.find("他们")}, next{*model.find("他们")};
    const double got = scorer.score(state, "天气", 5000, next);
    const double dictionary = std::log(5000.0) - 18;
    // back-off of 他们 (log10 -0.5), then the dictionary's p, the penalty and its share again
    const double want = -0.5 * std::numbers::ln10 + dictionary - weights.unknown + weights.dictionary * dictionary;
    EXPECT_NEAR(got, want, 1e-4);
    EXPECT_EQ(next, lm::State{});
    // More weight in the dictionary is better for both kinds of word.
    EXPECT_GT(scorer.score(state, "天气", 50000, next), got);
    EXPECT_GT(scorer.score(state, "制定", 50000, next), scorer.score(state, "制定", 5000, next));
}

} // namespace
} // namespace mirvek::test
