// Input classification with and without the dictionary flag.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = Input(data, size).rest();
    mirvek_ime *h = handle();
    const int code = mirvek_ime_classify(h, text.c_str());
    // Classification codes must lie in 0 to 3.
    if (code < 0 || code > 3) {
        fail("classify", std::to_string(code));
    }
    // Passing -1 as the mode must give the same answer as the plain call.
    if (mirvek_ime_classify_with(h, text.c_str(), -1) != code) {
        fail("classify_with -1 differs from classify", text);
    }
    // Other modes, including 7, are only checked to stay in range.
    for (const int mode : {0, 1, 7}) {
        const int with = mirvek_ime_classify_with(h, text.c_str(), mode);
        if (with < 0 || with > 3) {
            fail("classify_with", std::to_string(with));
        }
    }
    return 0;
}
