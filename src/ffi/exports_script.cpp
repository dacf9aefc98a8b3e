// Script mode and simplified/traditional conversion exports.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// mirvek_ime_to_script and mirvek_ime_to_trad are one export under two names.
char *to_script(mirvek_ime *handle, const char *text) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto input = arg(text);
        // The text is checked before the handle, so a missing text is recorded and answered with
        // an empty string even when the handle is null. With text but no handle, the input comes
        // back unconverted.
        if (!input) {
            return missing(handle, "text", text_result(""));
        }
        if (handle == nullptr) {
            return text_result(*input);
        }
        return text_result(engine(handle)->to_script(*input));
    });
}

} // namespace

extern "C" {

MIRVEK_IME_API int32_t mirvek_ime_script(mirvek_ime *handle) {
    // Returns the mode from current_script as is, or 0 for a null handle.
    return guarded<int32_t>(handle, 0,
                            [&]() -> int32_t { return handle == nullptr ? 0 : engine(handle)->current_script(); });
}

MIRVEK_IME_API void mirvek_ime_set_script(mirvek_ime *handle, int mode) {
    guarded_void(handle, [&] {
        if (handle != nullptr) {
            engine(handle)->set_script(mode);
        }
    });
}

MIRVEK_IME_API int32_t mirvek_ime_cycle_script(mirvek_ime *handle) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        if (handle == nullptr) {
            return 0;
        }
        return engine(handle)->cycle_script();
    });
}

MIRVEK_IME_API void mirvek_ime_set_trad(mirvek_ime *handle, int on) {
    guarded_void(handle, [&] {
        if (handle != nullptr) {
            // A boolean front over set_script. Non-zero selects traditional and zero selects none,
            // so calling it replaces any other script mode.
            engine(handle)->set_script(on != 0 ? MIRVEK_IME_SCRIPT_TRADITIONAL : MIRVEK_IME_SCRIPT_NONE);
        }
    });
}

MIRVEK_IME_API int32_t mirvek_ime_trad_enabled(mirvek_ime *handle) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        // Returns 1 only for the traditional mode; every other mode, and a null handle, reads as
        // 0.
        return handle != nullptr && engine(handle)->current_script() == MIRVEK_IME_SCRIPT_TRADITIONAL;
    });
}

MIRVEK_IME_API char *mirvek_ime_to_script(mirvek_ime *handle, const char *text) { return to_script(handle, text); }

MIRVEK_IME_API char *mirvek_ime_to_trad(mirvek_ime *handle, const char *text) { return to_script(handle, text); }

} // extern "C"
