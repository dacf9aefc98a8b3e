// Compositions per input field: each keeps its own lattice and context while
// sharing the handle's lookups, the committed words steer the next reading,
// commits teach what the picks and the last word say, and ownership stays
// with the handle.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>

#include "fixture.h"
#include "lm/build.h"
#include "shown.h"

namespace mirvek::test {
namespace {

// A model under which 拟好 follows 中国 far more readily than 你好 does,
// though 你好 is the likelier word on its own.
void write_context_model(const fs::path &dict_dir) {
    lm::NGrams m;
    m.words = {"<unk>", "你好", "拟好", "中国", "中共", "我们"};
    m.unigrams = {{-6, 0}, {-2, -1}, {-3, 0}, {-2, 0}, {-3, 0}, {-2, 0}};
    m.bigrams = {{3, 2, -0.05f, 0}};
    std::ofstream(dict_dir / "ciku.lm", std::ios::binary) << lm::serialise(m).value();
}

class Compositions : public DictFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        write_context_model(dict_dir());
        handle_ = mirvek_ime_load(dict_path().c_str(), 0);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override { mirvek_ime_free(handle_); }

    static std::vector<Shown> compose(mirvek_ime_composition *c, const std::string &input) {
        return parse_shown(take(mirvek_ime_composition_compose(c, input.c_str())));
    }
    std::vector<Shown> compose_fresh(const std::string &input) {
        return parse_shown(take(mirvek_ime_compose(handle_, input.c_str())));
    }
    std::set<std::pair<std::string, std::string>> user_words() {
        std::set<std::pair<std::string, std::string>> out;
        for (const auto &w : nlohmann::json::parse(*take(mirvek_ime_user_list(handle_)))) {
            out.insert({w["key"].get<std::string>(), w["value"].get<std::string>()});
        }
        return out;
    }

    mirvek_ime *handle_ = nullptr;
};

TEST_F(Compositions, TwoFieldsTypingInTurnEachGetWhatTypingAloneGives) {
    mirvek_ime_composition *a = mirvek_ime_composition_new(handle_);
    mirvek_ime_composition *b = mirvek_ime_composition_new(handle_);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::string first = "nihaozhongguo", second = "womenshanghai";
    // Letter by letter, alternating; an edit in the middle of one field must
    // not reuse the other's lattice.
    for (std::size_t n = 1; n <= second.size(); ++n) {
        const std::string in_a = first.substr(0, std::min(n, first.size()));
        const std::string in_b = second.substr(0, n);
        EXPECT_EQ(compose(a, in_a), compose_fresh(in_a)) << in_a;
        EXPECT_EQ(compose(b, in_b), compose_fresh(in_b)) << in_b;
    }
    EXPECT_EQ(compose(a, "nihaozhengguo"), compose_fresh("nihaozhengguo"));
    mirvek_ime_composition_free(handle_, a);
    mirvek_ime_composition_free(handle_, b);
}

TEST_F(Compositions, TheNextReadingFollowsTheCommittedWords) {
    mirvek_ime_composition *c = mirvek_ime_composition_new(handle_);
    ASSERT_EQ(compose(c, "nihaowomen").front(), (Shown{"sentence", 10, "你好我们"}));
    mirvek_ime_composition_commit(c, "zhongguo", "中国", 0);
    EXPECT_EQ(compose(c, "nihaowomen").front(), (Shown{"sentence", 10, "拟好我们"}));
    // Letters committed as typed, or a reset, leave nothing to follow.
    mirvek_ime_composition_commit(c, "abc", nullptr, 0);
    EXPECT_EQ(compose(c, "nihaowomen").front(), (Shown{"sentence", 10, "你好我们"}));
    mirvek_ime_composition_commit(c, "zhongguo", "中国", 0);
    mirvek_ime_composition_reset(c);
    EXPECT_EQ(compose(c, "nihaowomen").front(), (Shown{"sentence", 10, "你好我们"}));
    // A pick is followed in the same way, and taking it back undoes that.
    mirvek_ime_composition_pick(c, "zhongguo", "中国");
    EXPECT_EQ(compose(c, "nihaowomen").front(), (Shown{"sentence", 10, "拟好我们"}));
    mirvek_ime_composition_unpick(c);
    EXPECT_EQ(compose(c, "nihaowomen").front(), (Shown{"sentence", 10, "你好我们"}));
    // The handle's own composition follows nothing.
    EXPECT_EQ(compose_fresh("nihaowomen").front(), (Shown{"sentence", 10, "你好我们"}));
}

TEST_F(Compositions, ACommitTeachesThePartsAndTheWholeUnlessToldNotTo) {
    mirvek_ime_composition *c = mirvek_ime_composition_new(handle_);
    mirvek_ime_composition_pick(c, "women'", "我们");
    mirvek_ime_composition_commit(c, "shanghai", "上海", 0);
    EXPECT_TRUE(user_words().empty()) << "a password field teaches nothing";

    mirvek_ime_composition_pick(c, "women'", "我们");
    mirvek_ime_composition_commit(c, "shanghai", "上海", 1);
    EXPECT_EQ(user_words(), (std::set<std::pair<std::string, std::string>>{
                                {"women", "我们"}, {"shanghai", "上海"}, {"womenshanghai", "我们上海"}}));

    // Letters committed as typed teach only the picks.
    ASSERT_EQ(mirvek_ime_user_clear(handle_), 1);
    mirvek_ime_composition_pick(c, "nihao", "你好");
    mirvek_ime_composition_commit(c, "xyz", nullptr, 1);
    EXPECT_EQ(user_words(), (std::set<std::pair<std::string, std::string>>{{"nihao", "你好"}}));
}

// Letters parted by apostrophes (as shuangpin composes them) or not teach a
// word under one key, which keeps only the apostrophes that part the
// syllables otherwise; the word is then found typed either way. A word kept
// under the letters as typed, as they were before, is still found so.
TEST_F(Compositions, AWordIsLearnedUnderOneKeyHoweverItsSyllablesWereParted) {
    ASSERT_EQ(mirvek_ime_user_add(handle_, "ni'hao", "泥好"), 1);
    EXPECT_EQ(compose_fresh("ni'hao").front().word, "泥好");
    ASSERT_EQ(mirvek_ime_user_clear(handle_), 1);

    mirvek_ime_composition *c = mirvek_ime_composition_new(handle_);
    const struct {
        const char *typed;
        const char *word;
        const char *key;
        std::vector<std::string> leads;  // inputs the word then leads
        std::vector<std::string> misses; // inputs that never show it
    } cases[] = {
        {"ni'hao", "拟好", "nihao", {"nihao", "ni'hao"}, {}},
        {"'zhong''guo'", "忠国", "zhongguo", {"zhongguo", "zhong'guo"}, {}},
        {"xi'an", "戏安", "xi'an", {"xi'an"}, {"xian"}},
        {"fang'an", "方案", "fang'an", {}, {}},
        {"z'g", "这个", "zg", {"zg", "z'g"}, {}},
        // No pinyin: kept as typed.
        {"ab'v", "啊", "ab'v", {}, {}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.typed);
        ASSERT_EQ(mirvek_ime_user_clear(handle_), 1);
        mirvek_ime_composition_commit(c, t.typed, t.word, 1);
        EXPECT_EQ(user_words(), (std::set<std::pair<std::string, std::string>>{{t.key, t.word}}));
        for (const std::string &input : t.leads) {
            const auto shown = compose_fresh(input);
            ASSERT_FALSE(shown.empty()) << input;
            EXPECT_EQ(shown.front().word, t.word) << input;
        }
        for (const std::string &input : t.misses) {
            const auto shown = compose_fresh(input);
            EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [&](const Shown &s) { return s.word == t.word; }))
                << input;
        }
    }
    mirvek_ime_composition_free(handle_, c);
}

// A committed sentence lifts its words where the user may say them again,
// in any field and after a restart, until the user removes the text.
TEST_F(Compositions, CommittedSentencesSteerLaterReadingsUntilRemoved) {
    const Shown usual{"sentence", 13, "你好中国"}, learned{"sentence", 13, "拟好中国"};
    ASSERT_EQ(compose_fresh("nihaozhongguo").front(), usual);
    mirvek_ime_composition *c = mirvek_ime_composition_new(handle_);
    mirvek_ime_composition_commit(c, "nihaowomen", "拟好我们", 0);
    EXPECT_EQ(compose_fresh("nihaozhongguo").front(), usual) << "a password field teaches nothing";

    mirvek_ime_composition_commit(c, "nihaowomen", "拟好我们", 1);
    mirvek_ime_composition_reset(c);
    EXPECT_EQ(compose(c, "nihaozhongguo").front(), learned);
    EXPECT_EQ(compose_fresh("nihaozhongguo").front(), learned);
    mirvek_ime_free(handle_);
    handle_ = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(handle_, nullptr);
    EXPECT_EQ(compose_fresh("nihaozhongguo").front(), learned) << "the history is kept on disk";

    // Removing the committed text (Ctrl+Delete) forgets the sentences that
    // hold it, the stored ones too.
    ASSERT_EQ(mirvek_ime_user_remove(handle_, "nihaowomen", "拟好我们"), 1);
    EXPECT_EQ(compose_fresh("nihaozhongguo").front(), usual);
    mirvek_ime_free(handle_);
    handle_ = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(handle_, nullptr);
    EXPECT_EQ(compose_fresh("nihaozhongguo").front(), usual);
}

TEST_F(Compositions, TheHandleOwnsThemAndMissingArgumentsDoNothing) {
    mirvek_ime *other = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(other, nullptr);
    mirvek_ime_composition *mine = mirvek_ime_composition_new(handle_);
    // Freeing through the wrong handle leaves it working.
    mirvek_ime_composition_free(other, mine);
    mirvek_ime_composition_free(other, nullptr);
    mirvek_ime_composition_free(nullptr, mine);
    EXPECT_FALSE(compose(mine, "nihao").empty());

    EXPECT_EQ(mirvek_ime_composition_new(nullptr), nullptr);
    EXPECT_EQ(mirvek_ime_composition_compose(nullptr, "nihao"), nullptr);
    EXPECT_EQ(mirvek_ime_composition_compose(mine, nullptr), nullptr);
    EXPECT_EQ(mirvek_ime_composition_compose(mine, "\xff"), nullptr);
    mirvek_ime_composition_pick(nullptr, "nihao", "你好");
    mirvek_ime_composition_pick(mine, nullptr, "你好");
    mirvek_ime_composition_pick(mine, "nihao", "\xff");
    mirvek_ime_composition_unpick(nullptr);
    mirvek_ime_composition_commit(nullptr, "nihao", "你好", 1);
    mirvek_ime_composition_commit(mine, nullptr, "你好", 1);
    mirvek_ime_composition_commit(mine, "nihao", "\xff", 1);
    mirvek_ime_composition_reset(nullptr);
    EXPECT_TRUE(user_words().empty());

    // Compositions left alive go with their handle (the sanitizer run sees
    // any leak).
    mirvek_ime_composition_new(other);
    mirvek_ime_free(other);
}

} // namespace
} // namespace mirvek::test
