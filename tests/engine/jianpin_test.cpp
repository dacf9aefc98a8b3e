#include <gtest/gtest.h>

#include "db/ciku_db.h"
#include "db/jianpin.h"

namespace mirvek {
namespace {

TEST(Jianpin, AbbreviationKeyOfAReading) {
    const struct {
        const char *key;
        const char *jp;
    } cases[] = {
        {"zhongguo", "zg"},
        {"nihaoma", "nhm"},
        {"shanghai", "sh"},
        {"changan", "ca"},   // chang + an, the complete split
        {"xian", "x"},       // one syllable, longest first
        {"xi'an", "xa"},     // the apostrophe forces the greedy split
        {"zhong guo", "zg"}, // blanks are skipped
        {"beijing", "bj"},
        {"Beijing", "ej"}, // upper case is skipped, the rest splits as ei + jing
        {"zg", "z"},       // no syllable at all: the first character
        {"ng", "n"},
        {"123", "1"},
        {"v", "v"},
        {"", ""},
        {"中国", "中"}, // a whole character, not its first byte
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CikuDb::to_jianpin(c.key), c.jp);
    }
}

TEST(Jianpin, InitialsOfASyllableList) {
    using List = std::vector<std::string>;
    EXPECT_EQ(to_jianpin(List{"zhong", "guo"}), "zg");
    EXPECT_EQ(to_jianpin(List{"chuang", "shi", "a"}), "csa");
    EXPECT_EQ(to_jianpin(List{"", "an", ""}), "a");
    EXPECT_EQ(to_jianpin(List{}), "");
}

} // namespace
} // namespace mirvek
