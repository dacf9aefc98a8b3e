/*
 * Checks lang::decide against a table of text and hit flag pairs, each expecting one code. The
 * same text can give a different code depending on the flag.
 */
#include <gtest/gtest.h>

#include "lang/lang.h"

namespace mirvek {
namespace {

TEST(LangDecide, Table) {
    const Syllables s;
    struct Case {
        const char *text;
        bool hit;
        std::int32_t code;
    };
    // Empty text with hit gives 0, and single letters give 3. Hit turns 2 into 1 for hello, zg and
    // ZG, but not for vv or iu.
    const Case cases[] = {
        {"", true, 0},           {"a", false, 3},       {"Z", false, 3},      {"ni'hao", false, 1},
        {"nihao1", false, 1},    {"你", false, 1},      {"nihao", false, 1},  {"zhongguo", false, 1},
        {"ai", false, 1},        {"Xian", false, 1},    {"hello", false, 2},  {"hello", true, 1},
        {"zg", false, 2},        {"zg", true, 1},       {"vv", true, 2},      {"iu", true, 2},
        {"ZG", false, 2},        {"ZG", true, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lang::decide(s, c.text, c.hit), c.code) << c.text << " hit=" << c.hit;
    }
}

} // namespace
} // namespace mirvek
