// The candidates for a whole input, typed one key at a time.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

extern "C" {

MIRVEK_IME_API char *mirvek_ime_compose(mirvek_ime *handle, const char *input) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "input", nullptr);
        }
        return compose_result(engine(handle)->compose(*text));
    });
}

} // extern "C"
