// Chinese punctuation exports.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

extern "C" {

MIRVEK_IME_API char *mirvek_ime_punct(mirvek_ime *handle, uint32_t code_point, int reset) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        // Rejects values above 0x10FFFF and those in the surrogate range 0xD800 to 0xDFFF. For
        // example, 0xD83D fails while 0x41 passes.
        const bool scalar_value = code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!scalar_value) {
            return failed<char *>(handle, "code_point is no Unicode scalar value", nullptr);
        }
        const auto punct = engine(handle)->punct_map(static_cast<char32_t>(code_point), reset != 0);
        // A null result means punct_map gave nothing for this code point, and no error is
        // recorded.
        return punct ? text_result(*punct) : nullptr;
    });
}

MIRVEK_IME_API void mirvek_ime_punct_reset(mirvek_ime *handle) {
    guarded_void(handle, [&] {
        if (handle != nullptr) {
            engine(handle)->punct_reset();
        }
    });
}

} // extern "C"
