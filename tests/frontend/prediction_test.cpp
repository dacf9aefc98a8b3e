// The composer's prediction after a commit, with the engine linked in, on a
// test dictionary whose model says what follows 中国.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../engine/predict_fixture.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"

namespace mirvek::test {
namespace {

using frontend::Key;

// Builds Key values for the tests; keys that are not characters carry a code of 0.
Key character(char32_t c) { return {Key::Kind::Character, c}; }
Key key(Key::Kind kind) { return {kind, 0}; }

class ComposerPrediction : public PredictionFixture {
protected:
    // engine_ is assigned only after the base SetUp, so that it wraps the handle that SetUp
    // prepared.
    void SetUp() override {
        PredictionFixture::SetUp();
        engine_ = frontend::Engine(frontend::linkedApi(), handle_);
    }

    // predictionSize caps how many next words are listed; 4 gives 人民, 的, 发展, 人 after 中国.
    frontend::Options predicting(std::size_t size = 10) {
        frontend::Options options;
        options.prediction = true;
        options.predictionSize = size;
        return options;
    }
    // A space in the letters becomes a Space key, so "zhongguo " composes the word and then
    // commits it.
    static std::string type(frontend::Composer &composer, const std::string &letters) {
        std::string committed;
        for (const char c : letters) {
            committed += composer.press(c == ' ' ? key(Key::Kind::Space) : character(static_cast<char32_t>(c))).commit;
        }
        return committed;
    }
    static std::vector<std::string> shown(const frontend::Composer &composer) {
        std::vector<std::string> words;
        for (const auto &choice : composer.candidates()) {
            words.push_back(choice.word);
        }
        return words;
    }

    frontend::Engine engine_;
};

// After the commit the composer predicts with no composition and an empty preedit; digit 4 picks
// the fourth word, 人, and predicting goes on from 中国人.
TEST_F(ComposerPrediction, ACommitOffersTheNextWordsAndAPickCommitsAndPredictsAgain) {
    frontend::Composer composer(engine_, predicting(4));
    ASSERT_EQ(type(composer, "zhongguo "), "中国");
    EXPECT_TRUE(composer.predicting());
    EXPECT_FALSE(composer.composing());
    EXPECT_EQ(composer.preedit(), "");
    EXPECT_EQ(shown(composer), (std::vector<std::string>{"人民", "的", "发展", "人"}));
    // The rest of 中国人, then what follows 中国人.
    auto outcome = composer.press(character('4'));
    EXPECT_TRUE(outcome.consumed);
    EXPECT_EQ(outcome.commit, "人");
    EXPECT_TRUE(composer.predicting());
    EXPECT_EQ(shown(composer).front(), "北京");
    // A click picks as a digit does.
    EXPECT_EQ(composer.select(0).commit, "北京");
    EXPECT_TRUE(composer.predicting());
}

// A pick is learned after the word before it, as a commit is, and in a
// password field neither is: 北京 climbs from the model's rank after 中国.
TEST_F(ComposerPrediction, PickedPredictionsAreLearnedOutsidePrivateFields) {
    for (const bool learning : {false, true}) {
        SCOPED_TRACE(learning);
        // User data is cleared on each pass, so picks learned with learning on do not carry over
        // into the other pass.
        ASSERT_EQ(mirvek_ime_user_clear(handle_), 1);
        frontend::Composer composer(engine_, predicting(10));
        // With learning off the composer acts as in a private field, and picks are not taught.
        composer.setLearning(learning);
        for (int i = 0; i < 3; ++i) {
            type(composer, "zhongguo ");
            const auto words = shown(composer);
            const auto at = std::ranges::find(words, "北京");
            ASSERT_NE(at, words.end());
            EXPECT_EQ(composer.select(static_cast<std::size_t>(at - words.begin())).commit, "北京");
            // Escape hides the list before the next round of typing.
            composer.press(key(Key::Kind::Escape));
        }
        type(composer, "zhongguo ");
        auto words = shown(composer);
        // Only the top five are compared: after three learned picks 北京 takes fifth place, and
        // otherwise the model's 中国 keeps it.
        words.resize(5);
        EXPECT_EQ(words, (std::vector<std::string>{"人民", "的", "发展", "人", learning ? "北京" : "中国"}));
    }
}

TEST_F(ComposerPrediction, KeysOtherThanAPickHideTheListAndDoWhatTheyDoWithoutIt) {
    const struct {
        const char *what;
        Key key;
        bool consumed;
        std::string commit;
        bool composing;
    } cases[] = {
        {"Escape", key(Key::Kind::Escape), true, "", false},
        {"BackSpace", key(Key::Kind::BackSpace), true, "", false},
        {"a letter starts a composition", character('n'), true, "", true},
        {"Space reaches the application", key(Key::Kind::Space), false, "", false},
        {"Return reaches the application", key(Key::Kind::Return), false, "", false},
        {"punctuation", character(','), true, "，", false},
        {"a digit past the list", character('9'), false, "", false},
        {"a shortcut", key(Key::Kind::Command), false, "", false},
    };
    // Each case starts from a fresh list of three; '9' is past that list, so it is no pick and
    // reaches the application. Every key reports a change, because the list is hidden.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frontend::Composer composer(engine_, predicting(3));
        type(composer, "zhongguo ");
        ASSERT_TRUE(composer.predicting());
        const auto outcome = composer.press(c.key);
        EXPECT_EQ(outcome.consumed, c.consumed);
        EXPECT_EQ(outcome.commit, c.commit);
        EXPECT_TRUE(outcome.changed);
        EXPECT_FALSE(composer.predicting());
        EXPECT_EQ(composer.composing(), c.composing);
        EXPECT_EQ(composer.candidates().empty(), !c.composing);
    }
}

// A Modifier is not consumed yet keeps the list, and PageDown moves to page 1, counting from 0.
TEST_F(ComposerPrediction, ModifiersAndPageKeysKeepTheList) {
    frontend::Composer composer(engine_, predicting(7));
    type(composer, "zhongguo ");
    EXPECT_FALSE(composer.press(key(Key::Kind::Modifier)).consumed);
    EXPECT_TRUE(composer.press(key(Key::Kind::PageDown)).consumed);
    EXPECT_EQ(composer.page(), 1U);
    EXPECT_TRUE(composer.predicting());
    // The second page's first word.
    EXPECT_EQ(shown(composer), (std::vector<std::string>{"人民", "的", "发展", "人", "中国", "中国人", "我们"}));
    EXPECT_EQ(composer.press(character('1')).commit, "中国人");
}

// Default options leave prediction off, so a committed word offers no list.
TEST_F(ComposerPrediction, OffByDefaultAndNeverAfterLettersCommittedAsTyped) {
    frontend::Composer plain(engine_);
    type(plain, "zhongguo ");
    EXPECT_FALSE(plain.predicting());
    EXPECT_TRUE(plain.candidates().empty());

    frontend::Composer composer(engine_, predicting());
    type(composer, "zhongguo");
    // Return commits the letters as typed, and no prediction follows them.
    EXPECT_TRUE(composer.press(key(Key::Kind::Return)).consumed);
    EXPECT_FALSE(composer.predicting());
    // A commit ended by another key leaves no list behind that key.
    type(composer, "zhongguo");
    // Command is not consumed and ends the composition without leaving a prediction list.
    EXPECT_FALSE(composer.press(key(Key::Kind::Command)).consumed);
    EXPECT_FALSE(composer.predicting());
}

} // namespace
} // namespace mirvek::test
