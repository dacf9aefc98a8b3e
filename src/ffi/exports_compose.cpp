// The candidates for a whole input, typed one key at a time.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

extern "C" {

MIRVEK_IME_API char *mirvek_ime_compose(mirvek_ime *handle, const char *input) {
    return guarded<char *>(nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (!text || handle == nullptr) {
            return nullptr;
        }
        return compose_result(engine(handle)->composition().compose(*text));
    });
}

} // extern "C"
