/*
 * Checks the syllable inventory and the queries built on it: whole and mixed segmentation,
 * leading-part and longer-syllable checks, abbreviation, piece counts and the exported display
 * split. Several tests compare a query with a brute-force scan of inventory(), so any change to
 * either must keep them in step for every input. Each test builds its own const Syllables and
 * calls only its const queries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "fixture.h"
#include "mirvek_ime.h"
#include "syllable/syllables.h"

namespace mirvek {
namespace {

using List = std::vector<std::string>;

TEST(Syllables, InventoryHas409DistinctSyllablesLongestFirst) {
    const Syllables s;
    std::set<std::string_view> distinct(s.inventory().begin(), s.inventory().end());
    EXPECT_EQ(distinct.size(), 409u);
    // Indexed by syllable length; the seven slots cover lengths 0 to 6.
    std::array<int, 7> by_length{};
    for (std::size_t i = 0; i < s.inventory().size(); ++i) {
        ++by_length[s.inventory()[i].size()];
        if (i > 0) {
            EXPECT_GE(s.inventory()[i - 1].size(), s.inventory()[i].size());
        }
    }
    // The counts sum to 0+3+79+176+123+25+3 = 409, the distinct total above, so the inventory
    // holds no duplicates.
    EXPECT_EQ(by_length, (std::array<int, 7>{0, 3, 79, 176, 123, 25, 3}));
    // These spellings must stay out; without "lue", that text splits as lu e in the table below,
    // while "lve" is whole.
    for (const char *absent : {"lue", "nue", "ng", "m", "n", "hm", "lo", "rua"}) {
        EXPECT_EQ(distinct.count(absent), 0u) << absent;
    }
    // Longest first puts a six-letter syllable at the front, and chuang leads the three of that
    // length.
    EXPECT_EQ(s.inventory().front(), "chuang");
}

// full is segment_full's answer, nullopt when the text has no split into whole syllables; segment
// is the leading whole syllables found; viable is mixed_viable's answer.
struct SegmentCase {
    const char *text;
    std::optional<List> full;
    List segment;
    bool full_pinyin;
    bool viable;
};

// An empty text splits into nothing yet is not full pinyin; "zg" yields no syllables but is
// viable, so mixed_viable accepts trailing initials, while "v" and "i" are neither.
TEST(Syllables, SegmentationTable) {
    const Syllables s;
    const std::vector<SegmentCase> cases = {
        {"xian", List{"xian"}, {"xian"}, true, true},
        {"xiana", List{"xian", "a"}, {"xian", "a"}, true, true},
        {"fangan", List{"fang", "an"}, {"fang", "an"}, true, true},
        {"jianada", List{"jian", "a", "da"}, {"jian", "a", "da"}, true, true},
        {"xianggang", List{"xiang", "gang"}, {"xiang", "gang"}, true, true},
        {"zhongguo", List{"zhong", "guo"}, {"zhong", "guo"}, true, true},
        {"changan", List{"chang", "an"}, {"chang", "an"}, true, true},
        {"lue", List{"lu", "e"}, {"lu", "e"}, true, true},
        {"lve", List{"lve"}, {"lve"}, true, true},
        {"", List{}, {}, false, false},
        {"ni'hao", std::nullopt, {"ni", "hao"}, false, false},
        {"Nihao", std::nullopt, {"hao"}, false, false},
        {"zhongg", std::nullopt, {"zhong"}, false, true},
        {"shangh", std::nullopt, {"shang"}, false, true},
        {"xiangux", std::nullopt, {"xiang"}, false, true},
        {"zg", std::nullopt, {}, false, true},
        {"ng", std::nullopt, {}, false, true},
        {"ZG", std::nullopt, {}, false, true},
        {"nihaozg", std::nullopt, {"ni", "hao"}, false, true},
        {"v", std::nullopt, {}, false, false},
        {"a", List{"a"}, {"a"}, true, true},
        {"i", std::nullopt, {}, false, false},
    };
    // SCOPED_TRACE tags every failure below with the case's text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s.segment_full(c.text), c.full);
        EXPECT_EQ(s.segment(c.text), c.segment);
        EXPECT_EQ(s.is_full_pinyin(c.text), c.full_pinyin);
        EXPECT_EQ(s.mixed_viable(c.text), c.viable);
    }
}

TEST(Syllables, ViableStartsAgreeWithMixedViableOnEverySuffix) {
    const Syllables s;
    for (const std::string text : {"zhonggrenmzg", "nihaozg", "vvzg", "xiangux", "aeiou"}) {
        // One flag per byte, nonzero where the rest of the text from there is viable; each flag
        // must match a separate mixed_viable call on that suffix.
        const auto starts = s.mixed_viable_starts(text);
        ASSERT_EQ(starts.size(), text.size());
        for (std::size_t b = 0; b < text.size(); ++b) {
            EXPECT_EQ(starts[b] != 0, s.mixed_viable(text.substr(b))) << text << " from " << b;
        }
    }
}

// The leading-part check against a scan of the inventory, over every string
// of up to three letters and a few longer ones: a fault in how letters are
// numbered shows up as a disagreement.
TEST(Syllables, BeginsSyllableAgreesWithTheInventory) {
    const Syllables s;
    const auto scan = [&](std::string_view text) {
        return std::any_of(s.inventory().begin(), s.inventory().end(),
                           [&](std::string_view syllable) { return syllable.starts_with(text); });
    };
    // The empty text begins every syllable; uppercase, an apostrophe or an embedded NUL (three
    // bytes) must begin none.
    std::vector<std::string> texts{"", "zhuang", "zhuangg", "chuan", "lve", "Zh", "zh'", std::string("zh\0", 3),
                                   "shuangshuang"};
    // 26 + 676 + 17576 = 18278 generated texts, every string of one to three lowercase letters.
    for (char a = 'a'; a <= 'z'; ++a) {
        texts.emplace_back(1, a);
        for (char b = 'a'; b <= 'z'; ++b) {
            texts.push_back({a, b});
            for (char c = 'a'; c <= 'z'; ++c) {
                texts.push_back({a, b, c});
            }
        }
    }
    for (const std::string &text : texts) {
        EXPECT_EQ(s.begins_syllable(text), scan(text)) << text;
    }
}

// Whether a longer syllable begins with the text decides which spans may
// read as a longer last syllable; checked against the inventory itself.
TEST(Syllables, HasLongerAgreesWithTheInventory) {
    const Syllables s;
    for (const std::string_view syllable : s.inventory()) {
        const bool longer = std::any_of(s.inventory().begin(), s.inventory().end(), [&](std::string_view other) {
            return other.size() > syllable.size() && other.starts_with(syllable);
        });
        EXPECT_EQ(s.has_longer(syllable), longer) << syllable;
    }
    // "zh" is no syllable itself, so has_longer takes any leading part, not only whole syllables.
    EXPECT_TRUE(s.has_longer("zh"));
    EXPECT_FALSE(s.has_longer("q'"));
}

// The dictionary abbreviates a word by the first letter of each syllable, an
// incomplete last syllable included.
TEST(Syllables, AbbreviationOfTheSpelling) {
    // "xian" is one syllable and gives "x"; "iii" has no reading and gives nullopt; the empty text
    // gives an empty abbreviation.
    const Syllables s;
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"zhongg", "zg"}, {"nihaozh", "nhz"}, {"xi'an", "xa"}, {"xian", "x"}, {"shix", "sx"}, {"q", "q"},
        {"iii", std::nullopt}, {"", ""}};
    for (const auto &[letters, jp] : cases) {
        EXPECT_EQ(s.abbreviation(letters), jp) << letters;
    }
}

// a, e and o are syllables of their own, so wox may be wo x or w o x.
TEST(Syllables, MostPiecesCountsSyllablesAndInitials) {
    const Syllables s;
    // "nih" is ni plus the initial h, two pieces; uppercase or unreadable text gives 0.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"nih", 2}, {"wox", 3}, {"xian", 3}, {"zgwm", 4}, {"a", 1}, {"zhuang", 5}, {"ii", 0}, {"", 0}, {"nI", 0}};
    for (const auto &[text, pieces] : cases) {
        EXPECT_EQ(s.most_pieces(text), pieces) << text;
        EXPECT_EQ(s.is_syllable(text), text == "a" || text == "xian" || text == "zhuang") << text;
    }
}

TEST(Syllables, LongInputIsHandledLinearly) {
    const Syllables s;
    // Every "a" is a syllable of its own, so the full split has 10000 entries; a lone q is none,
    // so neither query finds anything.
    const std::string text(10000, 'a');
    EXPECT_EQ(s.segment_full(text)->size(), 10000u);
    EXPECT_FALSE(s.segment_full(std::string(10000, 'q')));
    EXPECT_TRUE(s.segment(std::string(10000, 'q')).empty());
}

// How the front ends show typed letters: the fewest syllables, complete ones
// first, the apostrophes typed kept.
TEST(Syllables, SplitForDisplay) {
    // complete is 1 only when every part is a whole syllable; an empty spelling is "no pinyin
    // reading", nullopt means no answer at all.
    const struct {
        const char *letters;
        std::optional<std::string> spelt; // nullopt: no answer
        int complete;
    } cases[] = {
        {"", "", 1},
        {"a", "a", 1},
        {"nihao", "ni'hao", 1},
        {"woxianghuijia", "wo'xiang'hui'jia", 1},
        {"xian", "xian", 1},
        {"xi'an", "xi'an", 1},
        {"tiananmen", "tian'an'men", 1},
        {"zhuangzhuang", "zhuang'zhuang", 1},
        {"lve", "lve", 1},
        {"hen'", "hen'", 1},
        {"beij", "bei'j", 0},
        {"zhongg", "zhong'g", 0},
        {"wxhj", "w'x'h'j", 0},
        {"ok", "o'k", 0},
        {"'a''b", "'a''b", 0},
        // No pinyin reading.
        {"windows", "", 0},
        {"iphone", "", 0},
        {"nihaoi", "", 0},
        {"ni1", "", 0},
        {"Nihao", "", 0},
        {"\xff", std::nullopt, 0},
        {nullptr, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.letters ? c.letters : "(null)");
        // Starting at -1 shows that the call wrote complete in every case.
        int32_t complete = -1;
        EXPECT_EQ(test::take(mirvek_ime_split_syllables(c.letters, &complete)), c.spelt);
        EXPECT_EQ(complete, c.complete);
        // With no out-pointer the same string must come back.
        EXPECT_EQ(test::take(mirvek_ime_split_syllables(c.letters, nullptr)), c.spelt);
    }
}

} // namespace
} // namespace mirvek
