// Composing: a few inputs typed in a row on the one handle (pieces split at
// NUL bytes), so the work kept between keystrokes is exercised too. Every
// answer is a canonical array whose lengths lie within its input.
#include <nlohmann/json.hpp>

#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    mirvek_ime *h = handle();
    for (int step = 0; step < 8; ++step) {
        const std::string text = in.piece();
        char *result = mirvek_ime_compose(h, text.c_str());
        if (result == nullptr) {
            if (valid_utf8(text.c_str())) {
                fail("compose gave null for valid input", text);
            }
            continue;
        }
        const std::string json(result);
        const std::size_t count = check_json_array(result, false, "compose");
        const auto list = nlohmann::json::parse(json);
        for (std::size_t i = 0; i < count; ++i) {
            const auto &c = list[i];
            if (c.size() != 3 || !c["len"].is_number_unsigned() || c["len"].get<std::size_t>() > text.size() ||
                c["len"].get<std::size_t>() == 0 || !c["word"].is_string()) {
                fail("compose candidate", json);
            }
        }
    }
    return 0;
}
