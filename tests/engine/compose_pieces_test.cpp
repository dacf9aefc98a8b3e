// Any phrase typed as initials or mixed can be built from the candidates
// piece by piece, however rare its words and characters, and what a commit
// teaches comes first without taking anything away.
#include <algorithm>

#include "fixture.h"
#include "shown.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

// Sixty characters under the initial g and sixty words under gt, all heavier
// than 构, 图 and 构图: the rare ones lie past the first fifty the query
// ranks. 在 is read z, but z-a-z also reads as the syllable za.
constexpr const char *kCrowdedInitialsSql = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)
INSERT INTO pinyin SELECT 'gu', char(0x4E00 + i), 10000 + i, 'g' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)
INSERT INTO phrase SELECT 'gt', 'gutu', char(0x4E00 + i) || char(0x4E00 + i), 10000 + i FROM n;
INSERT INTO pinyin VALUES ('gou','构',100,'g'), ('tu','图',100,'t'), ('zai','在',90000,'z'), ('za','咋',10,'z');
INSERT INTO phrase VALUES ('gt','goutu','构图',100);
)sql";

class ComposePieces : public LoadedFixture {
protected:
    void SetUp() override {
        LoadedFixture::SetUp();
        exec_sql(dict_path(), kCrowdedInitialsSql);
        composition_ = mirvek_ime_composition_new(handle_);
        ASSERT_NE(composition_, nullptr);
    }

    std::vector<Shown> compose(const std::string &input) {
        return parse_shown(take(mirvek_ime_composition_compose(composition_, input.c_str())));
    }

    // Builds `phrase`, one letter typed per character, as a user would: the
    // candidate reading the most of its next characters is picked, then the
    // rest is typed again. False when no candidate fits; commits (and
    // teaches, with `learn`) the phrase otherwise.
    bool build(const std::string &letters, const std::vector<std::string> &chars, bool learn = false) {
        mirvek_ime_composition_reset(composition_);
        std::size_t done = 0;
        while (true) {
            const std::string rest = letters.substr(done);
            const auto list = compose(rest);
            std::size_t best = 0;
            for (const Shown &s : list) {
                std::string expected;
                for (std::size_t k = 0; k < s.len && done + k < chars.size(); ++k) {
                    expected += chars[done + k];
                }
                if (s.len > best && done + s.len <= chars.size() && s.word == expected) {
                    best = s.len;
                }
            }
            if (best == 0) {
                return false;
            }
            std::string word;
            for (std::size_t k = 0; k < best; ++k) {
                word += chars[done + k];
            }
            done += best;
            if (done == chars.size()) {
                mirvek_ime_composition_commit(composition_, rest.c_str(), word.c_str(), learn ? 1 : 0);
                return true;
            }
            mirvek_ime_composition_pick(composition_, rest.substr(0, best).c_str(), word.c_str());
        }
    }

    mirvek_ime_composition *composition_ = nullptr;
};

TEST_F(ComposePieces, RareWordsAndCharactersOfInitialsCanBeBuilt) {
    const struct {
        const char *letters;
        std::vector<std::string> chars;
    } cases[] = {
        {"gt", {"构", "图"}},                 // a whole-input word past the first fifty
        {"gtzg", {"构", "图", "中", "国"}},   // the same as a leading part
        {"tg", {"图", "构"}},                 // a rare character after a picked one
        {"zaz", {"在", "安", "中"}},          // z-a read as the syllable za
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(build(c.letters, c.chars)) << c.letters;
    }
}

TEST_F(ComposePieces, WhatTheQueryRanksStaysAheadOfTheDeeperWords) {
    // The deeper words and characters come after every ranked part, so the
    // first page reads as it did: gt's heaviest word, then its leading g.
    const auto list = compose("gt");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), (Shown{"word", 2, std::string("\u4E3B\u4E3B")}));
    const auto rare_word = std::find(list.begin(), list.end(), Shown{"word", 2, "构图"});
    const auto first_prefix = std::find_if(list.begin(), list.end(), [](const Shown &s) { return s.kind == "prefix"; });
    EXPECT_GT(rare_word, first_prefix);
}

TEST_F(ComposePieces, ACommitLeadsWithoutHidingWhatWasOffered) {
    const auto before = compose("gt");
    ASSERT_TRUE(build("gt", {"构", "图"}, true));
    mirvek_ime_composition_reset(composition_);
    const auto after = compose("gt");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), (Shown{"word", 2, "构图"}));
    for (const Shown &s : before) {
        EXPECT_NE(std::find(after.begin(), after.end(), s), after.end()) << s;
    }
}

TEST_F(ComposePieces, PiecesPickedForInitialsAreNoWordsToPair) {
    // Only full pinyin says where the words of a text split; either way the
    // whole text is taught.
    const struct {
        const char *key, *word, *rest;
        long long pairs;
    } cases[] = {{"nihao", "你好", "zhongguo", 1}, {"wm", "我们", "zg", 0}};
    for (const auto &c : cases) {
        mirvek_ime_composition_pick(composition_, c.key, c.word);
        mirvek_ime_composition_commit(composition_, c.rest, "中国", 1);
    }
    reload();
    composition_ = nullptr; // freed with the handle
    for (const auto &c : cases) {
        const std::string word = c.word;
        EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_pair WHERE first='" + word + "'"), c.pairs)
            << c.key;
        EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word WHERE value='" + word + "中国'"), 1) << c.key;
    }
}

TEST_F(ComposePieces, ATaughtTextKeepsTheCharactersOfLettersWithoutWords) {
    // The dictionary has no word for woni: the query offers wo's characters,
    // and still does, after the taught text, once 我你 was committed.
    const auto words_of = [&] {
        std::vector<std::string> words;
        for (const auto &c : nlohmann::json::parse(*take(mirvek_ime_query(handle_, "woni")))) {
            words.push_back(c["word"]);
        }
        return words;
    };
    EXPECT_EQ(words_of(), std::vector<std::string>{"我"});
    mirvek_ime_learn(handle_, "woni", "我你");
    EXPECT_EQ(words_of(), (std::vector<std::string>{"我你", "我"}));
}

} // namespace
} // namespace mirvek::test
