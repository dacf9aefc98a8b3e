// Wubi codes: null only for text that is not UTF-8.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = Input(data, size).rest();
    check_json_array(mirvek_ime_query_wubi(handle(), text.c_str()), !valid_utf8(text.c_str()), "query_wubi");
    return 0;
}
