// Sentence decoding and the exports built on it: a count byte, a minimum-words
// byte (both signed), then the text.
#include <algorithm>

#include "common.h"

using namespace mirvek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    // Both bytes are read as signed, so 0xFF gives -1 and the exports also receive negative
    // counts.
    const int n = static_cast<std::int8_t>(in.byte());
    const int min_words = static_cast<std::int8_t>(in.byte());
    const std::string text = in.rest();
    const bool valid = valid_utf8(text.c_str());
    mirvek_ime *h = handle();
    // The ceiling treats any n below 1 as 1: n = -5 allows one result, and n = 3 allows three.
    const std::size_t most = static_cast<std::size_t>(std::max(n, 1));
    if (check_json_array(mirvek_ime_decode(h, text.c_str(), n), false, "decode") > most) {
        fail("decode returned more than asked", text);
    }
    if (check_json_array(mirvek_ime_sentences(h, text.c_str(), n, min_words), false, "sentences") > most) {
        fail("sentences returned more than asked", text);
    }
    // Only smart_sentence may answer null, and only for text that is not UTF-8; smart_sentence_min
    // must always return text.
    check_text(mirvek_ime_smart_sentence(h, text.c_str()), !valid, "smart_sentence");
    check_text(mirvek_ime_smart_sentence_min(h, text.c_str(), min_words), false, "smart_sentence_min");
    return 0;
}
