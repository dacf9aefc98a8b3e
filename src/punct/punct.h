#pragma once
// Chinese punctuation for ASCII keys typed outside a composition. Quotation
// marks alternate between opening and closing, which needs per-handle state.
#include <mutex>
#include <optional>
#include <string>

namespace mirvek {

class PunctState {
public:
    // The punctuation for `code_point`, clearing the quote state first when
    // `reset`; nullopt when the key has none.
    std::optional<std::string> map(char32_t code_point, bool reset);
    void reset();

private:
    std::mutex mutex_;
    bool double_quote_open_ = false;
    bool single_quote_open_ = false;
};

} // namespace mirvek
