// The candidates for a whole input, typed one key at a time, in the
// handle's own composition or in one per input field.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// A composition handle is the engine's Composition pointer itself, cast in both directions.
Composition *composition_of(mirvek_ime_composition *composition) {
    return reinterpret_cast<Composition *>(composition);
}

} // namespace

extern "C" {

MIRVEK_IME_API char *mirvek_ime_compose(mirvek_ime *handle, const char *input) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        // With a null handle the call returns null without recording anything, as there is nowhere
        // to record it.
        const auto text = arg(input);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "input", nullptr);
        }
        // compose_result gives "[]" when any word is not valid UTF-8.
        return compose_result(engine(handle)->composition().compose(*text));
    });
}

MIRVEK_IME_API mirvek_ime_composition *mirvek_ime_composition_new(mirvek_ime *handle) {
    return guarded<mirvek_ime_composition *>(handle, nullptr, [&]() -> mirvek_ime_composition * {
        if (handle == nullptr) {
            return nullptr;
        }
        // The composition is kept by this handle's engine, and its address is returned as the
        // handle.
        return reinterpret_cast<mirvek_ime_composition *>(&engine(handle)->add_composition());
    });
}

MIRVEK_IME_API void mirvek_ime_composition_free(mirvek_ime *handle, mirvek_ime_composition *composition) {
    guarded_void(handle, [&] {
        if (handle != nullptr) {
            // A null handle frees nothing.
            engine(handle)->remove_composition(composition_of(composition));
        }
    });
}

MIRVEK_IME_API char *mirvek_ime_composition_compose(mirvek_ime_composition *composition, const char *input) {
    // These calls take no engine handle, so their failures are recorded nowhere; a null
    // composition or invalid input gives null.
    return guarded<char *>(nullptr, [&]() -> char * {
        const auto text = arg(input);
        return composition == nullptr || !text ? nullptr : compose_result(composition_of(composition)->compose(*text));
    });
}

MIRVEK_IME_API void mirvek_ime_composition_pick(mirvek_ime_composition *composition, const char *key,
                                                const char *word) {
    guarded_void(static_cast<mirvek_ime *>(nullptr), [&] {
        // A null word ends the call even when the key is valid; both must be valid UTF-8.
        const auto args = arg_pair(key, word);
        if (composition != nullptr && args) {
            composition_of(composition)->pick(args->first, args->second);
        }
    });
}

MIRVEK_IME_API void mirvek_ime_composition_unpick(mirvek_ime_composition *composition) {
    guarded_void(static_cast<mirvek_ime *>(nullptr), [&] {
        if (composition != nullptr) {
            composition_of(composition)->unpick();
        }
    });
}

MIRVEK_IME_API void mirvek_ime_composition_commit(mirvek_ime_composition *composition, const char *key,
                                                  const char *word, int learn) {
    guarded_void(static_cast<mirvek_ime *>(nullptr), [&] {
        const auto letters = arg(key);
        const auto chosen = arg(word);
        // The word may be null, so the commit has no chosen word, but a non-null word that is not
        // valid UTF-8 stops the call; the key is always required.
        if (composition == nullptr || !letters || (word != nullptr && !chosen)) {
            return;
        }
        // Any nonzero learn asks commit to learn.
        composition_of(composition)->commit(*letters, chosen, learn != 0);
    });
}

MIRVEK_IME_API void mirvek_ime_composition_reset(mirvek_ime_composition *composition) {
    guarded_void(static_cast<mirvek_ime *>(nullptr), [&] {
        // A null composition is ignored, as in the calls above.
        if (composition != nullptr) {
            composition_of(composition)->reset();
        }
    });
}

} // extern "C"
