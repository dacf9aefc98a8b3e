// The shared composer reading Wubi 86 codes, on the engine with a tiny
// dictionary: what each key does to the code, the list and the commits.
#include <optional>
#include <string>
#include <vector>

#include "engine/fixture.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"

namespace mirvek::test {
namespace {

using frontend::Composer;
using frontend::Key;
using frontend::Method;

// 去 支 云 share fcu; 的 alone has rqyy; 你 and 你们 share wqiy.
constexpr const char *kWubiRows = R"sql(
INSERT INTO wubi86 VALUES ('fcu','去',695), ('fcu','支',230), ('fcu','云',169),
  ('r','的',4220), ('rqyy','的',4220), ('rqyh','钓',80), ('wqiy','你们',20);
INSERT INTO pinyin VALUES ('yun','云',4000,'y'), ('yun','匀',300,'y');
)sql";

class WubiComposer : public LoadedFixture {
protected:
    void SetUp() override {
        LoadedFixture::SetUp();
        exec_sql(dict_path(), kWubiRows);
        engine_ = frontend::Engine(frontend::linkedApi(), handle_);
        composer_.emplace(engine_);
        composer_->setMethod(Method::Wubi);
    }
    // The composer's engine composition goes before the handle.
    void TearDown() override {
        composer_.reset();
        LoadedFixture::TearDown();
    }
    // Presses each character as a key; what was committed, in order.
    std::string type(const std::string &keys) {
        std::string committed;
        for (const char c : keys) {
            const Key key = c == ' ' ? Key{Key::Kind::Space, 0} : Key{Key::Kind::Character, static_cast<unsigned char>(c)};
            committed += composer_->press(key).commit;
        }
        return committed;
    }
    // The candidates as "word" or "word:comment".
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto &c : composer_->candidates()) {
            out.push_back(c.comment.empty() ? c.word : c.word + ":" + c.comment);
        }
        return out;
    }

    frontend::Engine engine_;
    std::optional<Composer> composer_;
};

TEST_F(WubiComposer, CandidatesFollowEachKeyWithTheKeysStillToType) {
    const struct {
        const char *keys;
        std::vector<std::string> shown;
    } cases[] = {
        {"r", {"的", "钓:qyh"}},
        {"rq", {"的:yy", "钓:yh"}},
        {"fcu", {"去", "支", "云"}},
        {"x", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(type(c.keys), "");
        EXPECT_EQ(composer_->preedit(), c.keys);
        EXPECT_EQ(shown(), c.shown);
        composer_->abandon();
    }
}

TEST_F(WubiComposer, AFullCodeWithOneCandidateCommitsItselfUnlessTurnedOff) {
    EXPECT_EQ(type("rqyy"), "的");
    EXPECT_FALSE(composer_->composing());
    // Two candidates wait for a choice.
    EXPECT_EQ(type("wqiy"), "");
    EXPECT_EQ(shown(), (std::vector<std::string>{"你", "你们"}));
    composer_->abandon();

    frontend::Options manual;
    manual.wubiAutoCommit = false;
    composer_->setOptions(manual);
    EXPECT_EQ(type("rqyy"), "");
    EXPECT_EQ(shown(), (std::vector<std::string>{"的"}));
    EXPECT_EQ(type(" "), "的");
}

TEST_F(WubiComposer, AFifthKeyCommitsTheFirstCandidateAndBeginsTheNextCode) {
    EXPECT_EQ(type("wqiyf"), "你");
    EXPECT_EQ(composer_->preedit(), "f");
    EXPECT_EQ(type("cu2"), "支");
    // A code that finds nothing is not lost: its letters are committed.
    EXPECT_EQ(type("xxxxr"), "xxxx");
    EXPECT_EQ(composer_->preedit(), "r");
}

TEST_F(WubiComposer, PicksLeadTheirCodeNextTime) {
    EXPECT_EQ(type("fcu3"), "云");
    type("fcu");
    EXPECT_EQ(shown(), (std::vector<std::string>{"云", "去", "支"}));
    composer_->abandon();
    // Nothing typed into a private field is learned.
    composer_->setLearning(false);
    EXPECT_EQ(type("fcu2"), "去");
    type("fcu");
    EXPECT_EQ(shown()[0], "云");
}

TEST_F(WubiComposer, ZThenPinyinShowsCharactersWithTheirCodes) {
    EXPECT_EQ(type("z"), "");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(type("yun"), "");
    EXPECT_EQ(composer_->preedit(), "zyun");
    EXPECT_EQ(shown(), (std::vector<std::string>{"云:fcu", "匀"}));
    EXPECT_EQ(type(" "), "云");
    // After code keys, z commits the first candidate and begins a lookup;
    // a lookup is never cut short at four keys.
    EXPECT_EQ(type("rqzyun"), "的");
    EXPECT_EQ(composer_->preedit(), "zyun");
}

TEST_F(WubiComposer, PunctuationAndOtherKeysAsInPinyin) {
    EXPECT_EQ(type(","), "，");
    EXPECT_EQ(type("A"), "A");
    // While composing: ";" commits the first candidate and reaches the
    // application itself; "." turns the page.
    type("fcu");
    const auto semicolon = composer_->press({Key::Kind::Character, ';'});
    EXPECT_EQ(semicolon.commit, "去");
    EXPECT_FALSE(semicolon.consumed);
    type("r");
    EXPECT_TRUE(composer_->press({Key::Kind::Character, '.'}).consumed);
    EXPECT_TRUE(composer_->press({Key::Kind::BackSpace, 0}).consumed);
    EXPECT_FALSE(composer_->composing());
}

TEST_F(WubiComposer, LeavingWubiDropsTheCode) {
    type("fc");
    composer_->setMethod(Method::Pinyin);
    EXPECT_FALSE(composer_->composing());
    type("ni");
    EXPECT_FALSE(composer_->candidates().empty());
    EXPECT_EQ(composer_->candidates()[0].comment, "");
}

} // namespace
} // namespace mirvek::test
