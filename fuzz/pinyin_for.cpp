// The reading of any text: null or the syllables of the dictionary's pinyin
// table run together.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = Input(data, size).rest();
    std::string reading;
    if (check_text(mirvek_ime_pinyin_for(handle(), text.c_str()), true, "pinyin_for", &reading) && text.empty()) {
        fail("pinyin_for of the empty text", reading);
    }
    return 0;
}
