// Keypad digit codes: always a JSON array, "[]" for text that is not UTF-8.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = Input(data, size).rest();
    check_json_array(mirvek_ime_query_t9(handle(), text.c_str()), false, "query_t9");
    return 0;
}
