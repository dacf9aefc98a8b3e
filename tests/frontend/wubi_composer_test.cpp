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
    // A lookup is never cut short at four keys.
    EXPECT_EQ(type("zyunyun"), "");
    EXPECT_EQ(composer_->preedit(), "zyunyun");
}

// After the first key z is a key the user does not know: the list shows
// each text's whole code, a single candidate waits to be chosen, and the
// pick is learned under the code it was found at.
TEST_F(WubiComposer, ZInsideACodeStandsForAnyKey) {
    EXPECT_EQ(type("rz"), "");
    EXPECT_EQ(composer_->preedit(), "rz");
    EXPECT_EQ(shown(), (std::vector<std::string>{"的:rqyy", "钓:rqyh"}));
    composer_->abandon();
    EXPECT_EQ(type("kzlg"), "");
    EXPECT_EQ(shown(), (std::vector<std::string>{"中国:khlg"}));
    // The fifth key still begins the next code.
    EXPECT_EQ(type("r"), "中国");
    composer_->abandon();
    EXPECT_EQ(type("fzu3"), "云");
    type("fcu");
    EXPECT_EQ(shown()[0], "云");
}

// A punctuation key ends the code with its first candidate and types
// itself as the pinyin method would; a code that finds nothing is committed
// as typed rather than lost.
TEST_F(WubiComposer, PunctuationCommitsTheFirstCandidateThenItself) {
    const struct {
        const char *keys;
        const char *committed;
    } cases[] = {
        {"r,", "的，"}, {"fcu.", "去。"}, {"rqy;", "的；"}, {"fc[", "去【"}, {"zyun\\", "云、"}, {"xx?", "xx？"}, {",", "，"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(type(c.keys), c.committed);
        EXPECT_FALSE(composer_->composing());
    }
    // With English punctuation the key itself follows the commit.
    frontend::Options english;
    english.chinesePunctuation = false;
    composer_->setOptions(english);
    type("fcu");
    const auto comma = composer_->press({Key::Kind::Character, ','});
    EXPECT_EQ(comma.commit, "去");
    EXPECT_FALSE(comma.consumed);
    EXPECT_EQ(type("A"), "A");
}

// - and =, Page Up and Down and the arrow keys turn Wubi's pages; the pinyin
// method keeps its own keys, and its arrow keys end the composition.
TEST_F(WubiComposer, PagesTurnWithTheTableKeys) {
    frontend::Options onePerPage;
    onePerPage.pageSize = 1;
    composer_->setOptions(onePerPage);
    type("fcu");
    const struct {
        Key key;
        std::size_t page;
    } steps[] = {
        {{Key::Kind::Character, '='}, 1}, {{Key::Kind::Down, 0}, 2},      {{Key::Kind::PageDown, 0}, 2},
        {{Key::Kind::Character, '-'}, 1}, {{Key::Kind::Up, 0}, 0},        {{Key::Kind::PageDown, 0}, 1},
        {{Key::Kind::PageUp, 0}, 0},
    };
    for (const auto &step : steps) {
        const auto outcome = composer_->press(step.key);
        EXPECT_TRUE(outcome.consumed);
        EXPECT_EQ(outcome.commit, "");
        EXPECT_EQ(composer_->page(), step.page);
    }
    EXPECT_EQ(type(" "), "去");

    composer_->setMethod(Method::Pinyin);
    type("ni");
    for (const auto &[key, page] : {std::pair{'.', 1u}, {'=', 2u}, {',', 1u}, {'-', 0u}}) {
        EXPECT_TRUE(composer_->press({Key::Kind::Character, static_cast<char32_t>(key)}).consumed);
        EXPECT_EQ(composer_->page(), page);
    }
    const auto down = composer_->press({Key::Kind::Down, 0});
    EXPECT_FALSE(down.consumed);
    EXPECT_FALSE(down.commit.empty());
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
