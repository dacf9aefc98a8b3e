// The compose answer is written by hand for speed; it must be the very text
// the JSON library writes for the same candidates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ffi/boundary.h"

namespace mirvek::ffi {
namespace {

std::string take(char *text) {
    std::string out = text ? text : "(null)";
    std::free(text);
    return out;
}

std::string by_library(const std::vector<ComposeCandidate> &candidates) {
    nlohmann::json out = nlohmann::json::array();
    for (const ComposeCandidate &c : candidates) {
        out.push_back({{"kind", kind_name(c.kind)}, {"len", c.len}, {"word", c.word}});
    }
    return take(json_result(out));
}

TEST(ComposeAnswer, SameTextAsTheJsonLibrary) {
    using Kind = ComposeCandidate::Kind;
    std::string every_ascii_byte;
    for (int c = 1; c < 0x80; ++c) {
        every_ascii_byte += static_cast<char>(c);
    }
    const std::vector<std::vector<ComposeCandidate>> cases = {
        {},
        {{Kind::Sentence, 13, "我想回家"}, {Kind::Word, 13, "我想"}, {Kind::Prefix, 2, "我"}},
        {{Kind::Word, 1, every_ascii_byte}},
        {{Kind::Word, 4, "a\"b\\c/d"}, {Kind::Prefix, 0, ""}, {Kind::Word, 8, "😀𠀀é"}},
        // Not UTF-8: the whole answer is the empty list, as the strict dump gives.
        {{Kind::Word, 2, "我"}, {Kind::Word, 2, "\xE4\xB8"}},
    };
    for (const auto &candidates : cases) {
        const std::string want = by_library(candidates);
        EXPECT_EQ(take(compose_result(candidates)), want);
    }
}

} // namespace
} // namespace mirvek::ffi
