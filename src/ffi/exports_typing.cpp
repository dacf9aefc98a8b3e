// The exports the input method calls while the user types.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

extern "C" {

MIRVEK_IME_API char *mirvek_ime_query(mirvek_ime *handle, const char *input) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "input", nullptr);
        }
        return json_result(candidates_json(engine(handle)->query(*text)));
    });
}

MIRVEK_IME_API void mirvek_ime_learn(mirvek_ime *handle, const char *key, const char *word) {
    guarded_void(handle, [&] {
        const auto pair = arg_pair(key, word);
        if (handle == nullptr) {
            return;
        }
        if (!pair) {
            return record_failure(handle, "key or word is null or not valid UTF-8");
        }
        if (pair->first.empty() || pair->second.empty()) {
            return record_failure(handle, "an empty key or word is not learned");
        }
        engine(handle)->learn(pair->first, pair->second);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_classify(mirvek_ime *handle, const char *input) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto text = arg(input);
        if (handle == nullptr) {
            return 0;
        }
        if (!text) {
            return missing<int32_t>(handle, "input", 0);
        }
        return engine(handle)->classify_input(*text);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_classify_with(mirvek_ime *handle, const char *input, int mode) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto text = arg(input);
        if (handle == nullptr) {
            return 0;
        }
        if (!text) {
            return missing<int32_t>(handle, "input", 0);
        }
        if (mode < 0) {
            return engine(handle)->classify_input(*text);
        }
        return engine(handle)->classify_input_as(*text, mode != 0);
    });
}

} // extern "C"
