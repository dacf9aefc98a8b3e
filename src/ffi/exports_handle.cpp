// Handle lifecycle exports.
#include <cstdlib>

#include "db/dictionary_check.h"
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {
using db::DictionaryCheck;
// The engine's verdicts are passed on as numbers: they must be the header's.
static_assert(static_cast<int>(DictionaryCheck::Usable) == MIRVEK_IME_DICT_USABLE &&
              static_cast<int>(DictionaryCheck::Unreadable) == MIRVEK_IME_DICT_UNREADABLE &&
              static_cast<int>(DictionaryCheck::NotSqlite) == MIRVEK_IME_DICT_NOT_SQLITE &&
              static_cast<int>(DictionaryCheck::Damaged) == MIRVEK_IME_DICT_DAMAGED &&
              static_cast<int>(DictionaryCheck::NoTables) == MIRVEK_IME_DICT_NO_TABLES &&
              static_cast<int>(DictionaryCheck::BadTable) == MIRVEK_IME_DICT_BAD_TABLE);
} // namespace

extern "C" {

// A constant that depends on no handle or state, so it can be called before anything is loaded.
MIRVEK_IME_API int32_t mirvek_ime_abi_version(void) { return 1; }

// The int argument is never read. A missing path or a failed Engine::create returns null with
// nowhere to record why; otherwise the caller owns the handle until mirvek_ime_free.
MIRVEK_IME_API mirvek_ime *mirvek_ime_load(const char *path, int /*ignored*/) {
    return guarded<mirvek_ime *>(nullptr, [&]() -> mirvek_ime * {
        const auto main_path = arg(path);
        if (!main_path) {
            return nullptr;
        }
        auto created = Engine::create(std::string(*main_path));
        if (!created) {
            return nullptr;
        }
        // Held in a unique_ptr so that the handle is freed if the steps before release throw.
        // Ownership passes to the caller only on the return.
        auto handle = std::make_unique<mirvek_ime>();
        handle->engine = std::move(created.value());
        return handle.release();
    });
}

MIRVEK_IME_API int32_t mirvek_ime_check_dict(const char *path) {
    // Both a missing path and the fallback result report Unreadable, so the caller always gets one
    // of the verdict numbers the static_assert ties to the header.
    return guarded<int32_t>(static_cast<int32_t>(db::DictionaryCheck::Unreadable), [&] {
        const auto main_path = arg(path);
        const auto verdict =
            main_path ? db::check_main_dictionary(std::string(*main_path)) : db::DictionaryCheck::Unreadable;
        return static_cast<int32_t>(verdict);
    });
}

// delete on a null pointer does nothing, so passing null is allowed.
MIRVEK_IME_API void mirvek_ime_free(mirvek_ime *handle) { delete handle; }

// Pairs with std::free, which does nothing for a null pointer.
MIRVEK_IME_API void mirvek_ime_free_string(char *s) { std::free(s); }

MIRVEK_IME_API char *mirvek_ime_last_error(mirvek_ime *handle) {
    // Not a call that fails or succeeds itself: asking leaves the error as it is.
    try {
        // The caller frees the returned string with mirvek_ime_free_string. A null handle, or
        // text_result throwing, gives null.
        return handle == nullptr ? nullptr : text_result(handle->last_error);
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
