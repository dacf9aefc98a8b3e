// The shared front-end core on its own: reading the engine's answers.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/answers.h"

namespace {

using mirvek::frontend::readCandidates;
using mirvek::frontend::readCodedWords;

TEST(ReadCandidates, WordsAndLengthsOfQueryAndComposeAnswers) {
    const struct {
        const char *json;
        std::vector<std::string> words;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {"", {}, {}},
        {"[]", {}, {}},
        {"not json", {}, {}},
        {R"({"word":"x"})", {}, {}},
        {R"([{"word":"cut off)", {}, {}},
        // A query answer: every word stands for the whole input.
        {R"([{"weight":9,"word":"你好"},{"weight":3,"word":"拟好"}])", {"你好", "拟好"}, {6, 6}},
        // A compose answer: lengths as given, never beyond the input.
        {R"([{"kind":"sentence","len":6,"word":"我想"},{"kind":"prefix","len":2,"word":"我"}])", {"我想", "我"}, {6, 2}},
        {R"([{"len":60,"word":"长"},{"len":0,"word":"零"},{"len":-1,"word":"负"},{"len":"2","word":"串"}])",
         {"长", "零", "负", "串"}, {6, 6, 6, 6}},
        // Escapes are decoded, not copied letter by letter.
        {R"([{"word":"a\tb"},{"word":"say \"hi\""},{"word":"a\\b"},{"word":"\u4f60"}])",
         {"a\tb", "say \"hi\"", "a\\b", "你"}, {6, 6, 6, 6}},
        // Empty words and entries that are not words are skipped; duplicates stay.
        {R"([{"word":""},{"value":"x"},7,{"word":1},{"word":"乙"},{"word":"乙"}])", {"乙", "乙"}, {6, 6}},
        {R"([{"word": "spaced"}])", {"spaced"}, {6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> words;
        std::vector<std::size_t> lengths;
        for (const auto &candidate : readCandidates(c.json, 6)) {
            words.push_back(candidate.word);
            lengths.push_back(candidate.length);
        }
        EXPECT_EQ(words, c.words);
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST(ReadCodedWords, WordsWithTheirCodes) {
    const struct {
        const char *json;
        std::vector<std::string> shown; // word:code
    } cases[] = {
        {"", {}},
        {"not json", {}},
        {R"([{"code":"rqyy","word":"的"},{"code":"","word":"匀"}])", {"的:rqyy", "匀:"}},
        // A code missing or not a string reads as none; entries without a word are skipped.
        {R"([{"word":"甲"},{"code":7,"word":"乙"},{"code":"fcu"},{"code":"fcu","word":""}])", {"甲:", "乙:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> shown;
        for (const auto &word : readCodedWords(c.json)) {
            shown.push_back(word.word + ":" + word.code);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

} // namespace
