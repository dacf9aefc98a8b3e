// The candidate query on any typed text: null only for text that is not
// UTF-8, otherwise a canonical JSON array.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = Input(data, size).rest();
    const bool valid = valid_utf8(text.c_str());
    check_json_array(mirvek_ime_query(handle(), text.c_str()), !valid, "query");
    return 0;
}
