// Punctuation for any 32-bit code point, as a stream of (code point, reset)
// records so that the quotation-mark state is exercised across calls.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    mirvek_ime *h = handle();
    mirvek_ime_punct_reset(h);
    for (std::size_t i = 0; i + 5 <= size; i += 5) {
        const auto code_point = static_cast<std::uint32_t>(in.int32());
        const std::uint8_t flags = in.byte();
        std::string out;
        if (check_text(mirvek_ime_punct(h, code_point, flags & 1), true, "punct", &out)) {
            if (out.empty() || code_point == 0 || code_point > 0x7F) {
                fail("punct mapped a code point outside ASCII or to nothing", std::to_string(code_point));
            }
        }
        if (flags & 2) {
            mirvek_ime_punct_reset(h);
        }
    }
    return 0;
}
