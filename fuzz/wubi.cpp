// Wubi codes, key by key and by pinyin, and picks: null only for text that is
// not UTF-8.
#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text = Input(data, size).rest();
    const bool invalid = !valid_utf8(text.c_str());
    check_json_array(mirvek_ime_query_wubi(handle(), text.c_str()), invalid, "query_wubi");
    check_json_array(mirvek_ime_wubi_candidates(handle(), text.c_str()), invalid, "wubi_candidates");
    check_json_array(mirvek_ime_wubi_pinyin(handle(), text.c_str()), invalid, "wubi_pinyin");
    check_text(mirvek_ime_wubi_code(handle(), text.c_str()), invalid, "wubi_code");
    mirvek_ime_wubi_learn(handle(), text.c_str(), "的");
    return 0;
}
