// Shuangpin in the shared core, on the real engine and a tiny dictionary:
// keys typed, composed as the pinyin they read as, picked and learned.
#include <gtest/gtest.h>

#include "engine/fixture.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"

namespace mirvek::test {
namespace {

using frontend::Composer;
using frontend::Key;

class ShuangpinComposer : public LoadedFixture {
protected:
    void SetUp() override {
        LoadedFixture::SetUp();
        engine_ = frontend::Engine(frontend::linkedApi(), handle_);
        ASSERT_EQ(engine_.setShuangpin("ziranma"), std::nullopt);
        composer_.emplace(engine_, frontend::Options{.shuangpin = true});
    }
    // The composer's composition goes before the handle it belongs to.
    void TearDown() override {
        composer_.reset();
        LoadedFixture::TearDown();
    }
    // Presses each character; returns what was committed.
    std::string type(std::string_view keys) {
        std::string committed;
        for (const char c : keys) {
            committed += composer_->press({Key::Kind::Character, static_cast<char32_t>(c)}).commit;
        }
        return committed;
    }
    std::string press(Key::Kind kind) { return composer_->press({kind, 0}).commit; }
    std::string first() { return composer_->candidates().empty() ? "" : composer_->candidates()[0].word; }
    // Picks the candidate with this word for this many keys.
    std::string pick(const std::string &word, std::size_t keys) {
        const auto &candidates = composer_->candidates();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (candidates[i].word == word && candidates[i].length == keys) {
                return composer_->select(i).commit;
            }
        }
        ADD_FAILURE() << "no " << word << " for " << keys << " keys";
        return {};
    }

    frontend::Engine engine_;
    std::optional<Composer> composer_;
};

TEST_F(ShuangpinComposer, KeysComposeAsTheirPinyin) {
    type("vsgo");
    EXPECT_EQ(composer_->preedit(), "zhong'guo");
    EXPECT_EQ(first(), "中国");
    EXPECT_EQ(composer_->candidates()[0].length, 4u);
    EXPECT_EQ(press(Key::Kind::Space), "中国");
    EXPECT_FALSE(composer_->composing());
}

// An odd key is a half-typed syllable; BackSpace takes one key back.
TEST_F(ShuangpinComposer, OddKeyIsAnIncompleteSyllableAndBackSpaceRemovesOneKey) {
    type("vsg");
    EXPECT_EQ(composer_->preedit(), "zhong'g");
    EXPECT_EQ(first(), "中国");
    press(Key::Kind::BackSpace);
    EXPECT_EQ(composer_->preedit(), "zhong");
    press(Key::Kind::BackSpace);
    EXPECT_EQ(composer_->preedit(), "zh");
    composer_->setOptions({.shuangpin = true, .shuangpinShowsKeys = true});
    type("s");
    EXPECT_EQ(composer_->preedit(), "vs");
}

// A word for the first syllable consumes its pair; the rest composes on,
// and BackSpace right after takes the pick back with its keys.
TEST_F(ShuangpinComposer, PartialPickConsumesWholePairs) {
    type("vsgo");
    EXPECT_EQ(pick("种", 2), "");
    EXPECT_EQ(composer_->preedit(), "种guo");
    press(Key::Kind::BackSpace);
    EXPECT_EQ(composer_->preedit(), "zhong'guo");
    pick("种", 2);
    EXPECT_EQ(pick("国", 2), "种国");
}

// The picks are learned under the pinyin, as full pinyin would teach them:
// the same keys then offer the learned sentence first.
TEST_F(ShuangpinComposer, PickedSentenceIsLearned) {
    type("vsgo");
    pick("种", 2);
    pick("国", 2);
    type("vsgo");
    EXPECT_EQ(first(), "种国");
}

// What is learned in shuangpin leads the same syllables typed in full
// pinyin, and the reverse: one key for the two.
TEST_F(ShuangpinComposer, LearnedWordsLeadTypedEitherWay) {
    type("vsgo");
    pick("种", 2);
    pick("国", 2);
    composer_->setOptions({});
    type("zhongguo");
    EXPECT_EQ(first(), "种国");
    pick("中", 5);
    pick("国", 3);
    composer_->setOptions({.shuangpin = true});
    type("vsgo");
    EXPECT_EQ(first(), "中国");
}

TEST_F(ShuangpinComposer, SemicolonIsAKeyWhereTheSchemeUsesIt) {
    EXPECT_EQ(type(";"), "；");
    // Not a key of Ziranma: it ends the composition, as in full pinyin.
    EXPECT_EQ(type("vs;"), "中");
    EXPECT_FALSE(composer_->composing());
    ASSERT_EQ(engine_.setShuangpin("microsoft"), std::nullopt);
    type("x;");
    EXPECT_EQ(composer_->preedit(), "xing");
}

// Keys the scheme does not read stay as typed, and Return commits them all.
TEST_F(ShuangpinComposer, KeysOutsideTheSchemeAreKept) {
    type("vskx");
    EXPECT_EQ(composer_->preedit(), "zhong'kx");
    EXPECT_EQ(press(Key::Kind::Return), "vskx");
}

} // namespace
} // namespace mirvek::test
