// Per-handle settings a front end applies on top of the files beside the
// dictionary, so that a user's choices never need the system directory.
#include <algorithm>

#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

extern "C" {

MIRVEK_IME_API int32_t mirvek_ime_set_fuzzy(mirvek_ime *handle, const char *rules) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto names = arg(rules);
        if (handle == nullptr) {
            return 0;
        }
        if (!names) {
            return missing<int32_t>(handle, "rules", 0);
        }
        return static_cast<int32_t>(lexicon(handle).set_fuzzy_rules(*names));
    });
}

MIRVEK_IME_API int32_t mirvek_ime_set_sentences(mirvek_ime *handle, int32_t count) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        if (handle == nullptr) {
            return 0;
        }
        return static_cast<int32_t>(engine(handle)->set_sentence_readings(static_cast<std::size_t>(std::max(count, 1))));
    });
}

MIRVEK_IME_API char *mirvek_ime_fuzzy(mirvek_ime *handle) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        return handle == nullptr ? nullptr : json_result(lexicon(handle).fuzzy_rule_names());
    });
}

} // extern "C"
