// Simplified/traditional conversion: the compiled-in tables, the table
// builder and matcher on small hand tables, and the script exports.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/fixture.h"
#include "mirvek_ime.h"
#include "s2t/s2t.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

using test::DictFixture;
using test::take;

struct Case {
    const char *input;
    const char *expected;
};

TEST(S2t, CompiledTablesConvertTheTellingWords) {
    const Case to_traditional[] = {
        {"发", "發"}, {"头发", "頭髮"}, {"理发", "理髮"}, {"干", "幹"}, {"干净", "乾淨"}, {"干部", "幹部"},
        {"后", "後"}, {"以后", "以後"}, {"台湾", "臺灣"}, {"一了百当", "一了百當"},
        // An identity phrase row shields the word from the single mapping 后 -> 後.
        {"皇后", "皇后"}, {"皇后以后", "皇后以後"},
        {"我的头发很长", "我的頭髮很長"}, {"hello 中国", "hello 中國"}, {"𠮷，ABC。", "𠮷，ABC。"},
    };
    for (const auto &c : to_traditional) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(s2t::convert(s2t::s2t_table(), c.input), c.expected);
    }
    const Case to_simplified[] = {
        {"發", "发"}, {"髮", "发"}, {"乾", "干"}, {"乾淨", "干净"}, {"頭髮", "头发"},
        {"乾化年間", "乾化年间"}, {"一目瞭然", "一目了然"}, {"瞭解", "了解"}, {"ABC", "ABC"},
    };
    for (const auto &c : to_simplified) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(s2t::convert(s2t::t2s_table(), c.input), c.expected);
    }
}

// The generator's promises about the texts it writes: single characters
// first, unique sources, equal lengths, no character mapped to itself.
TEST(S2t, CompiledTextsAreWellFormed) {
    for (const std::string_view text : {s2t::s2t_source_text(), s2t::t2s_source_text()}) {
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.back(), '\n');
        ASSERT_TRUE(utf8::is_valid(text));
        std::set<std::string_view> sources;
        bool in_phrases = false;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string_view line = text.substr(start, end - start);
            start = end + 1;
            const std::size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string_view::npos) << line;
            const std::string_view source = line.substr(0, tab), target = line.substr(tab + 1);
            SCOPED_TRACE(std::string(line));
            EXPECT_EQ(target.find('\t'), std::string_view::npos);
            EXPECT_EQ(utf8::char_count(source), utf8::char_count(target));
            EXPECT_TRUE(sources.insert(source).second) << "repeated source";
            const bool phrase = utf8::char_count(source) > 1;
            EXPECT_TRUE(phrase || !in_phrases) << "single character after the phrases";
            EXPECT_TRUE(phrase || source != target) << "character mapped to itself";
            in_phrases = in_phrases || phrase;
        }
    }
    EXPECT_GT(s2t::s2t_table().phrase_count(), s2t::t2s_table().phrase_count());
}

// A few real ambiguities: 后/後, 发/髮, 干/乾.
constexpr std::string_view kSmallTable =
    "后\t後\n发\t發\n干\t幹\n头\t頭\n太后\t太后\n头发\t頭髮\n干燥\t乾燥\n"
    "发展中国家\t發展中國家\n发展\t發展\n";

TEST(S2t, LongestPhraseWinsAtEachPosition) {
    const s2t::Table table = s2t::build(kSmallTable);
    const Case cases[] = {
        {"头发", "頭髮"},            // the phrase beats 头 + 发
        {"太后头发干燥", "太后頭髮乾燥"},
        {"发展中国家", "發展中國家"},  // longest of 发展 and 发展中国家
        {"发展中国", "發展中国"},      // the 5-character phrase does not fit; 发展 does
        {"发后干", "發後幹"},          // phrase starts with no phrase fall back to single
        {"头头发", "頭頭髮"},          // a failed match at 头 does not skip the phrase at the next 头
        {"", ""},
        {"abc", "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(s2t::convert(table, c.input), c.expected);
    }
    EXPECT_EQ(table.longest_phrase(), 5u);
    EXPECT_EQ(table.single_count(), 4u);
    EXPECT_EQ(table.phrase_count(), 5u);
}

TEST(S2t, BuildSkipsMalformedLinesAndLaterRowsWin) {
    const s2t::Table table = s2t::build(
        "\n"
        "无表格\n"          // no tab
        "\t空\n"            // empty source
        "一\t\n"            // single character with no target
        "二\t貳\textra\n"   // fields after the target are ignored
        "三\t叁\r\n"        // CRLF
        "三\t參\n"          // a later row replaces an earlier one
        "四\t肆伍\n"        // only the first character of a single target counts
        "\xE4\xB8\t坏\n"    // not UTF-8
        "七七\t\n"          // a phrase may map to nothing
        "五\t伍");          // last line without a line feed
    const Case cases[] = {
        {"一二三四五", "一貳參肆伍"}, {"七七七", "七"}, {"无表格", "无表格"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(s2t::convert(table, c.input), c.expected);
    }
    EXPECT_EQ(table.single_count(), 4u);
    EXPECT_EQ(table.phrase_count(), 1u);
    EXPECT_EQ(s2t::build("").longest_phrase(), 1u);
}

TEST(S2t, BytesThatAreNotUtf8PassThrough) {
    const s2t::Table table = s2t::build(kSmallTable);
    const Case cases[] = {
        {"头\xE4\xB8", "頭\xE4\xB8"},          // truncated sequence at the end
        {"头\x80发", "頭\x80發"},              // stray continuation byte
        {"\xFF头发\xC0\xAF", "\xFF頭髮\xC0\xAF"},  // invalid lead, overlong
        {"发\xE5\xB1", "發\xE5\xB1"},          // truncated inside a possible phrase
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s2t::convert(table, c.input), c.expected);
    }
    EXPECT_TRUE(s2t::may_change(table, "\xFF发"));
    EXPECT_FALSE(s2t::may_change(table, "\xE4\xB8"));
}

// Text and tables without ASCII mappings take a faster path over ASCII runs;
// a table that maps ASCII must still be honoured.
TEST(S2t, AsciiMappingsAreHonoured) {
    const s2t::Table table = s2t::build("a\tA\nbc\tBC\n头\t頭\n");
    const Case cases[] = {
        {"abcabd", "ABCAbd"}, {"头a bc头", "頭A BC頭"}, {"xyz 0123456789 xyz", "xyz 0123456789 xyz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(s2t::convert(table, c.input), c.expected);
    }
    EXPECT_TRUE(s2t::may_change(table, "0123456789 a"));
    EXPECT_TRUE(s2t::may_change(table, "0123456789 b"));
    EXPECT_FALSE(s2t::may_change(table, "0123456789 c"));
    // Runs longer than the 32- and 8-byte steps of the skip, ending anywhere.
    for (std::size_t run = 0; run < 80; run += 7) {
        const std::string ascii(run, 'x');
        SCOPED_TRACE(run);
        EXPECT_EQ(s2t::convert(s2t::s2t_table(), ascii + "中国" + ascii), ascii + "中國" + ascii);
        EXPECT_TRUE(s2t::s2t_may_change(ascii + "头"));
        EXPECT_FALSE(s2t::s2t_may_change(ascii + "。" + ascii));
    }
}

TEST(S2t, PreCheckFindsMappedCharactersAndPhraseStarts) {
    const s2t::Table table = s2t::build("后\t後\n皇后\t皇后\n");
    const struct {
        const char *text;
        bool may_change;
    } cases[] = {
        {"", false}, {"ABC 123", false}, {"後來", false}, {"以后", true},
        {"皇帝", true},  // 皇 only starts a phrase
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s2t::may_change(table, c.text), c.may_change);
    }
    EXPECT_FALSE(s2t::s2t_may_change("plain ASCII text, nothing to convert"));
    EXPECT_TRUE(s2t::s2t_may_change("头发"));
    EXPECT_FALSE(s2t::t2s_may_change("头发"));
    EXPECT_TRUE(s2t::t2s_may_change("頭髮"));
}

// Several threads meeting an unbuilt table must all get the same one. The
// threadsafe death-test style runs this in a fresh process, where no other
// test has built the tables yet.
TEST(S2tDeathTest, ConcurrentFirstUseSharesOneTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr int kThreads = 8;
            std::vector<const s2t::Table *> tables(kThreads);
            std::vector<std::string> results(kThreads);
            std::atomic<int> waiting{kThreads};
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([&, i] {
                    --waiting;
                    while (waiting.load() > 0) {
                        std::this_thread::yield();
                    }
                    results[i] = s2t::convert(s2t::s2t_table(), "头发");
                    tables[i] = &s2t::s2t_table();
                });
            }
            for (auto &t : threads) {
                t.join();
            }
            bool same = true;
            for (int i = 0; i < kThreads; ++i) {
                same = same && tables[i] == tables[0] && results[i] == "頭髮";
            }
            std::exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class ScriptExports : public test::LoadedFixture {
protected:
    std::optional<std::string> to_script(const char *text) { return take(mirvek_ime_to_script(handle_, text)); }
};

TEST_F(ScriptExports, ModesAreStoredAsZeroOneOrTwo) {
    EXPECT_EQ(mirvek_ime_script(handle_), 0);
    const struct {
        int set;
        int stored;
    } modes[] = {{1, 1}, {2, 2}, {5, 0}, {-1, 0}, {0, 0}};
    for (const auto &m : modes) {
        mirvek_ime_set_script(handle_, m.set);
        EXPECT_EQ(mirvek_ime_script(handle_), m.stored) << m.set;
    }
    mirvek_ime_set_trad(handle_, 2);
    EXPECT_EQ(mirvek_ime_script(handle_), 1);
    EXPECT_EQ(mirvek_ime_trad_enabled(handle_), 1);
    mirvek_ime_set_trad(handle_, 0);
    EXPECT_EQ(mirvek_ime_script(handle_), 0);
    EXPECT_EQ(mirvek_ime_trad_enabled(handle_), 0);

    EXPECT_EQ(mirvek_ime_cycle_script(handle_), 1);
    EXPECT_EQ(mirvek_ime_cycle_script(handle_), 2);
    EXPECT_EQ(mirvek_ime_trad_enabled(handle_), 0);
    EXPECT_EQ(mirvek_ime_cycle_script(handle_), 0);
}

TEST_F(ScriptExports, ConvertsInTheCurrentMode) {
    const struct {
        int mode;
        const char *input;
        const char *expected;
    } cases[] = {
        {0, "头发 頭髮", "头发 頭髮"}, {1, "我的头发很长", "我的頭髮很長"}, {1, "hello 中国", "hello 中國"},
        {2, "乾淨", "干净"},          {2, "乾化年間", "乾化年间"},      {2, "ABC", "ABC"},
        {0, "", ""},                  {1, "", ""},                      {2, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        mirvek_ime_set_script(handle_, c.mode);
        EXPECT_EQ(to_script(c.input), c.expected);
        EXPECT_EQ(take(mirvek_ime_to_trad(handle_, c.input)), c.expected);
    }
}

TEST_F(ScriptExports, MissingTextAndHandle) {
    mirvek_ime_set_script(handle_, 1);
    EXPECT_EQ(to_script(nullptr), "");
    EXPECT_EQ(to_script("头\xE4\xB8"), "");
    EXPECT_EQ(take(mirvek_ime_to_trad(handle_, "\xFF")), "");
    EXPECT_EQ(take(mirvek_ime_to_script(nullptr, "头发")), "头发");
    EXPECT_EQ(take(mirvek_ime_to_trad(nullptr, nullptr)), "");

    EXPECT_EQ(mirvek_ime_script(nullptr), 0);
    EXPECT_EQ(mirvek_ime_cycle_script(nullptr), 0);
    EXPECT_EQ(mirvek_ime_trad_enabled(nullptr), 0);
    mirvek_ime_set_script(nullptr, 1);
    mirvek_ime_set_trad(nullptr, 1);
}

} // namespace
} // namespace mirvek
