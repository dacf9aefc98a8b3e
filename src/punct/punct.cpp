/*
 * Maps ASCII punctuation keys to Chinese punctuation. Most keys use the fixed pairs in kFixed,
 * while the two quote keys alternate between an opening and a closing mark. mutex_ guards the open
 * flags, so calls to map and reset from different threads do not interleave.
 */
#include "punct/punct.h"

#include <array>
#include <utility>

namespace mirvek {
namespace {

constexpr std::array<std::pair<char32_t, const char *>, 19> kFixed{{
    {U'!', "！"}, {U'$', "￥"}, {U'(', "（"}, {U')', "）"}, {U',', "，"}, {U'.', "。"}, {U':', "："},
    {U';', "；"}, {U'<', "《"}, {U'>', "》"}, {U'?', "？"}, {U'[', "【"}, {U'\\', "、"}, {U']', "】"},
    {U'^', "……"}, {U'_', "——"}, {U'{', "『"}, {U'}', "』"}, {U'~', "～"},
}};

} // namespace

std::optional<std::string> PunctState::map(char32_t code_point, bool reset) {
    const std::lock_guard lock(mutex_);
    if (reset) {
        double_quote_open_ = single_quote_open_ = false;
    }
    const auto alternate = [](bool &open, const char *opening, const char *closing) {
        // Flipping before choosing makes the first quote after a reset an opening one: false
        // becomes true and gives the opening mark, and the next quote gives the closing mark.
        open = !open;
        return std::string(open ? opening : closing);
    };
    if (code_point == U'"') {
        return alternate(double_quote_open_, "“", "”");
    }
    if (code_point == U'\'') {
        return alternate(single_quote_open_, "‘", "’");
    }
    for (const auto &[ascii, chinese] : kFixed) {
        if (ascii == code_point) {
            return std::string(chinese);
        }
    }
    return std::nullopt;
}

void PunctState::reset() {
    const std::lock_guard lock(mutex_);
    double_quote_open_ = single_quote_open_ = false;
}

} // namespace mirvek
