// Typing by Wubi 86 codes through the exports: key-by-key candidates, the
// user's picks, the pinyin lookup with codes, and what no code is.
#include "fixture.h"

namespace mirvek::test {
namespace {

// Beside the mini dictionary's rows: three characters sharing one full code
// (the table's order 去 支 云), a character with a short code and its full
// code, and a word whose code only begins like a character's.
constexpr const char *kWubiRows = R"sql(
INSERT INTO wubi86 VALUES ('fcu','去',695), ('fcu','支',230), ('fcu','云',169), ('fc','去',700),
  ('r','的',4220), ('rqy','的',4220), ('rqyy','的',4220), ('rqyh','钓',80), ('rqy','钩',10),
  ('wqiy','你们',20), ('wq','你',600);
INSERT INTO pinyin VALUES ('yun','云',4000,'y'), ('yun','匀',300,'y');
)sql";

class Wubi : public LoadedFixture {
protected:
    void SetUp() override {
        LoadedFixture::SetUp();
        exec_sql(dict_path(), kWubiRows);
    }
    std::optional<std::string> candidates(const char *code) { return take(mirvek_ime_wubi_candidates(handle_, code)); }
};

TEST_F(Wubi, ShortCodesListTheirOwnTextsThenLongerCodesWithTheirCodes) {
    const std::vector<std::pair<const char *, const char *>> cases = {
        // 的 at r, and again at rqy and rqyy: listed once, under the code typed.
        {"r", R"([{"code":"r","word":"的"},{"code":"rqyh","word":"钓"},{"code":"rqy","word":"钩"}])"},
        {"rqy", R"([{"code":"rqy","word":"的"},{"code":"rqy","word":"钩"},{"code":"rqyh","word":"钓"}])"},
        // No text of its own: only the longer codes, heaviest first, 你 at
        // its shorter code.
        {"w", R"([{"code":"wq","word":"你"},{"code":"wqvb","word":"你好"},{"code":"wqiy","word":"你们"}])"},
        {"fcu", R"([{"code":"fcu","word":"去"},{"code":"fcu","word":"支"},{"code":"fcu","word":"云"}])"},
    };
    for (const auto &[code, expected] : cases) {
        EXPECT_EQ(candidates(code), expected) << code;
    }
    // The longer codes of a short one are remembered until the dictionary changes.
    exec_sql(dict_path(), "INSERT INTO wubi86 VALUES ('rn','钧',5000)");
    EXPECT_EQ(candidates("r"),
              R"([{"code":"r","word":"的"},{"code":"rn","word":"钧"},{"code":"rqyh","word":"钓"},{"code":"rqy","word":"钩"}])");
}

// z after the first key stands for any key: the codes of that length
// first, then the longer ones, each text under the code it was found at.
TEST_F(Wubi, ZInsideACodeMatchesAnyKey) {
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"rqyz", R"([{"code":"rqyy","word":"的"},{"code":"rqyh","word":"钓"}])"},
        {"rzy", R"([{"code":"rqy","word":"的"},{"code":"rqy","word":"钩"},{"code":"rqyh","word":"钓"}])"},
        // 去 at fc before its longer code; the keys typed after z still count.
        {"fz", R"([{"code":"fc","word":"去"},{"code":"fcu","word":"支"},{"code":"fcu","word":"云"}])"},
        {"fzu", R"([{"code":"fcu","word":"去"},{"code":"fcu","word":"支"},{"code":"fcu","word":"云"}])"},
        {"fzzz", "[]"},
        {"wzzz", R"([{"code":"wqiy","word":"你"},{"code":"wqvb","word":"你好"},{"code":"wqiy","word":"你们"}])"},
        // Only a key after the first is unknown: a leading z is pinyin, and
        // a fifth key is no code.
        {"zq", "[]"},
        {"rqyzz", "[]"},
    };
    for (const auto &[code, expected] : cases) {
        EXPECT_EQ(candidates(code), expected) << code;
    }
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "支", "test"), 1);
    EXPECT_EQ(candidates("fzu"), R"([{"code":"fcu","word":"去"},{"code":"fcu","word":"云"}])");
    // A pattern is no code to keep a pick under.
    mirvek_ime_wubi_learn(handle_, "fzu", "云");
    EXPECT_EQ(take(mirvek_ime_user_list(handle_)), "[]");
}

TEST_F(Wubi, APickLeadsItsCodeUntilAnotherIsPicked) {
    mirvek_ime_wubi_learn(handle_, "fcu", "云");
    EXPECT_EQ(candidates("fcu"), R"([{"code":"fcu","word":"云"},{"code":"fcu","word":"去"},{"code":"fcu","word":"支"}])");
    mirvek_ime_wubi_learn(handle_, "fcu", "支");
    EXPECT_EQ(candidates("fcu"), R"([{"code":"fcu","word":"支"},{"code":"fcu","word":"云"},{"code":"fcu","word":"去"}])");
    // Kept in the user database, and only for that code.
    reload();
    EXPECT_EQ(candidates("fcu"), R"([{"code":"fcu","word":"支"},{"code":"fcu","word":"云"},{"code":"fcu","word":"去"}])");
    EXPECT_EQ(candidates("fc"), R"([{"code":"fc","word":"去"},{"code":"fcu","word":"支"},{"code":"fcu","word":"云"}])");
}

TEST_F(Wubi, PicksAreNeverOfferedForPinyin) {
    // "ni" is a Wubi code and pinyin at once.
    const auto before = take(mirvek_ime_query(handle_, "ni"));
    mirvek_ime_wubi_learn(handle_, "ni", "泥");
    EXPECT_EQ(take(mirvek_ime_query(handle_, "ni")), before);
    reload();
    EXPECT_EQ(take(mirvek_ime_query(handle_, "ni")), before);
}

TEST_F(Wubi, PinyinLookupShowsEachCharacterWithItsFullCode) {
    // 匀 has no code.
    EXPECT_EQ(take(mirvek_ime_wubi_pinyin(handle_, "yun")), R"([{"code":"fcu","word":"云"},{"code":"","word":"匀"}])");
    // The longest code, not the first one met.
    EXPECT_EQ(take(mirvek_ime_wubi_code(handle_, "的")), "rqyy");
    EXPECT_EQ(take(mirvek_ime_wubi_code(handle_, "你")), "wqiy");
    EXPECT_EQ(take(mirvek_ime_wubi_code(handle_, "你好")), "");
    // A code added to the dictionary is seen by the next lookup.
    exec_sql(dict_path(), "INSERT INTO wubi86 VALUES ('qujj','匀',50)");
    EXPECT_EQ(take(mirvek_ime_wubi_code(handle_, "匀")), "qujj");
}

TEST_F(Wubi, WhatIsNoCodeFindsNothing) {
    for (const char *bad : {"", "z", "zr", "rqyyy", "R", "r q", "1", "，", "的"}) {
        EXPECT_EQ(candidates(bad), "[]") << bad;
        mirvek_ime_wubi_learn(handle_, bad, "的");
    }
    EXPECT_EQ(take(mirvek_ime_user_list(handle_)), "[]");
    for (const char *missing : {static_cast<const char *>(nullptr), "\xff", "r\xff"}) {
        EXPECT_EQ(candidates(missing), std::nullopt);
    }
    EXPECT_EQ(take(mirvek_ime_wubi_pinyin(handle_, nullptr)), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_wubi_candidates(nullptr, "r")), "[]");
    EXPECT_EQ(take(mirvek_ime_wubi_pinyin(nullptr, "yun")), "[]");
    EXPECT_EQ(take(mirvek_ime_wubi_code(nullptr, "的")), std::nullopt);
    mirvek_ime_wubi_learn(nullptr, "r", "的");
    mirvek_ime_wubi_learn(handle_, "r", nullptr);
}

TEST_F(Wubi, BlacklistedWordsAreLeftOut) {
    ASSERT_EQ(mirvek_ime_add_blacklist(handle_, "支", "test"), 1);
    EXPECT_EQ(candidates("fcu"), R"([{"code":"fcu","word":"去"},{"code":"fcu","word":"云"}])");
}

} // namespace
} // namespace mirvek::test
