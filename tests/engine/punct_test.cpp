// Chinese punctuation through the exports: the mapping, quotation-mark
// alternation and its reset, and the per-handle state.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/fixture.h"
#include "mirvek_ime.h"

namespace mirvek {
namespace {

// Each helper turns the C string from mirvek_ime_punct into an optional, so a null return compares
// as std::nullopt.
class PunctExports : public test::LoadedFixture {
protected:
    std::optional<std::string> punct(std::uint32_t code_point, int reset = 0) { return punct_of(handle_, code_point, reset); }
    static std::optional<std::string> punct_of(mirvek_ime *handle, std::uint32_t code_point, int reset = 0) {
        char *result = mirvek_ime_punct(handle, code_point, reset);
        if (result == nullptr) {
            return std::nullopt;
        }
        // The text is copied into a std::string before mirvek_ime_free_string releases the buffer,
        // so the returned value outlives it.
        std::string text(result);
        mirvek_ime_free_string(result);
        return text;
    }
};

TEST_F(PunctExports, MapsTheFixedPunctuation) {
    const struct {
        char32_t key;
        const char *punct;
    } mapped[] = {
        {U'!', "！"}, {U'$', "￥"}, {U'(', "（"}, {U')', "）"}, {U',', "，"}, {U'.', "。"}, {U':', "："},
        {U';', "；"}, {U'<', "《"}, {U'>', "》"}, {U'?', "？"}, {U'[', "【"}, {U'\\', "、"}, {U']', "】"},
        {U'^', "……"}, {U'_', "——"}, {U'{', "『"}, {U'}', "』"}, {U'~', "～"},
    };
    for (const auto &m : mapped) {
        EXPECT_EQ(punct(m.key), m.punct) << static_cast<char>(m.key);
    }
    // ASCII keys outside the table, including digits, space and letters, map to nothing.
    for (const char key : std::string("#%&*+-/=@`|0 aZ")) {
        EXPECT_EQ(punct(static_cast<unsigned char>(key)), std::nullopt) << key;
    }
    // Zero, full-width marks that are already Chinese, surrogates and values past 0x10FFFF all map
    // to nothing.
    for (const std::uint32_t code_point : {0u, 0x3002u, 0xFF0Cu, 0xD800u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(punct(code_point), std::nullopt) << std::hex << code_point;
    }
}

// The double and single quote each keep their own toggle, and an unrelated mark such as '.' leaves
// both alone. Traced: " opens, ' opens, " closes, . , " opens again, ' closes, ' opens.
TEST_F(PunctExports, QuotationMarksAlternateEachOnItsOwn) {
    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct('\''), "‘");
    EXPECT_EQ(punct('"'), "”");
    EXPECT_EQ(punct('.'), "。");
    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct('\''), "’");
    EXPECT_EQ(punct('\''), "‘");
}

// With reset set to 1 the toggles are cleared before mapping, so repeated resets keep giving the
// opening mark, and the next plain call closes it.
TEST_F(PunctExports, ResetStartsBothQuotesAfresh) {
    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct('"', 1), "“");  // reset, then open again
    EXPECT_EQ(punct('"', 1), "“");
    EXPECT_EQ(punct('"'), "”");

    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct('\''), "‘");
    // One reset call clears both quote toggles together.
    mirvek_ime_punct_reset(handle_);
    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct('\''), "‘");

    EXPECT_EQ(punct(0, 1), std::nullopt);  // a reset by code point 0
    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct(0xD800, 1), std::nullopt);  // not a scalar value: nothing happens
    // The surrogate call left the state untouched, so this quote closes the one opened just
    // before.
    EXPECT_EQ(punct('"'), "”");
}

TEST_F(PunctExports, StateBelongsToTheHandle) {
    // A second handle on the same dictionary keeps its own toggle, so opening a quote there does
    // not affect this handle's next quote.
    mirvek_ime *other = mirvek_ime_load(dict_path().c_str(), 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(punct('"'), "“");
    EXPECT_EQ(punct_of(other, '"'), "“");
    EXPECT_EQ(punct('"'), "”");
    mirvek_ime_free(other);

    // A null handle yields nothing for any key, and resetting it must simply return.
    EXPECT_EQ(punct_of(nullptr, '"'), std::nullopt);
    EXPECT_EQ(punct_of(nullptr, '.'), std::nullopt);
    mirvek_ime_punct_reset(nullptr);
}

// The lock keeps the alternation strict when threads share a handle: an even
// number of quotation marks gives as many opening as closing marks.
TEST_F(PunctExports, AlternationHoldsAcrossThreads) {
    constexpr int kThreads = 4, kCalls = 1000;
    std::vector<int> opening(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < kCalls; ++n) {
                // Each thread writes only its own counter, adding 1 for each opening mark it gets.
                opening[i] += punct('"') == "“";
            }
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    int total = 0;
    for (const int n : opening) {
        total += n;
    }
    // The 4000 calls alternate strictly, so exactly 2000 of them open.
    EXPECT_EQ(total, kThreads * kCalls / 2);
}

} // namespace
} // namespace mirvek
