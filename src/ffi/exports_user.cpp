// The user's learned words.
#include <algorithm>
#include <climits>

#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

extern "C" {

// Exports over the user's learned words, each a guarded call into the handle's lexicon. Add,
// remove and clear turn the lexicon's value-or-error result into an integer: on an error they pass
// its text to failed, which records it on the handle and answers 0. Listing writes every user word
// as a JSON object.
MIRVEK_IME_API int32_t mirvek_ime_user_add(mirvek_ime *handle, const char *key, const char *word) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto args = arg_pair(key, word);
        if (handle == nullptr) {
            return 0;
        }
        if (!args) {
            return missing<int32_t>(handle, "key or word", 0);
        }
        const auto added = lexicon(handle).user_add(args->first, args->second);
        return added ? 1 : failed<int32_t>(handle, added.error(), 0);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_user_remove(mirvek_ime *handle, const char *key, const char *word) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto args = arg_pair(key, word);
        if (handle == nullptr) {
            return 0;
        }
        if (!args) {
            return missing<int32_t>(handle, "key or word", 0);
        }
        const auto removed = lexicon(handle).user_remove(args->first, args->second);
        if (!removed) {
            return failed<int32_t>(handle, removed.error(), 0);
        }
        // The count is clamped in 64 bits before narrowing: 3,000,000,000 removed becomes
        // 2147483647, and a negative count becomes 0.
        return static_cast<int32_t>(std::clamp<std::int64_t>(removed.value(), 0, INT32_MAX));
    });
}

MIRVEK_IME_API int32_t mirvek_ime_user_clear(mirvek_ime *handle) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        if (handle == nullptr) {
            return 0;
        }
        const auto cleared = lexicon(handle).user_clear();
        return cleared ? 1 : failed<int32_t>(handle, cleared.error(), 0);
    });
}

MIRVEK_IME_API char *mirvek_ime_user_list(mirvek_ime *handle) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        if (handle == nullptr) {
            // Unlike the typing exports, a null handle here answers "[]" rather than null.
            return empty_array();
        }
        nlohmann::json out = nlohmann::json::array();
        for (const UserWord &w : lexicon(handle).user_words()) {
            // nlohmann::json sorts an object's keys by default, so each entry is written as key,
            // seq, value, weight whatever order they are listed in.
            out.push_back({{"key", w.key}, {"seq", w.seq}, {"value", w.value}, {"weight", w.weight}});
        }
        return json_result(out);
    });
}

} // extern "C"
