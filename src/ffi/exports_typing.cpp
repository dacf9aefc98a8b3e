// The exports the input method calls while the user types.
#include "ffi/boundary.h"
#include "lang/lang.h"

using namespace mirvek;
using namespace mirvek::ffi;

// The engine's classification is passed on as a number: it must be the header's.
static_assert(int{lang::Empty} == MIRVEK_IME_INPUT_EMPTY && int{lang::Pinyin} == MIRVEK_IME_INPUT_PINYIN &&
              int{lang::English} == MIRVEK_IME_INPUT_ENGLISH && int{lang::SingleLetter} == MIRVEK_IME_INPUT_LETTER);

extern "C" {

// Typing exports that hand the text to the handle's lexicon, or to a shared Syllables object for
// syllable splitting, and return a caller-owned string or a number. Each wraps its body in
// guarded, converts C strings with arg or arg_pair, and answers its empty result for a null handle
// before the lexicon is reached. A missing argument is recorded on the handle through missing or
// record_failure. The static_assert above lets the lexicon's classification be returned as a plain
// integer.
MIRVEK_IME_API char *mirvek_ime_query(mirvek_ime *handle, const char *input) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "input", nullptr);
        }
        return json_result(candidates_json(lexicon(handle).query(*text)));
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
        // Empty strings pass arg_pair, so they are turned away here and recorded as a failure
        // instead of being taught.
        if (pair->first.empty() || pair->second.empty()) {
            return record_failure(handle, "an empty key or word is not learned");
        }
        lexicon(handle).learn(pair->first, pair->second);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_classify(mirvek_ime *handle, const char *input) {
    // The guard's fallback 0 is the same value as MIRVEK_IME_INPUT_EMPTY.
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto text = arg(input);
        if (handle == nullptr) {
            return MIRVEK_IME_INPUT_EMPTY;
        }
        if (!text) {
            return missing<int32_t>(handle, "input", MIRVEK_IME_INPUT_EMPTY);
        }
        return lexicon(handle).classify_input(*text);
    });
}

MIRVEK_IME_API char *mirvek_ime_split_syllables(const char *letters, int32_t *complete) {
    return guarded<char *>(nullptr, [&]() -> char * {
        // Zeroed first so that every early exit, null letters or no spelling, leaves complete at
        // 0.
        if (complete != nullptr) {
            *complete = 0;
        }
        const auto text = arg(letters);
        if (!text) {
            return nullptr;
        }
        // Built on the first call and shared by every later call, so no handle is needed.
        static const Syllables syllables;
        const auto spelling = syllables.spell(*text);
        // No spelling gives "" rather than null, keeping "nothing found" apart from a missing
        // argument.
        if (!spelling) {
            return text_result("");
        }
        if (complete != nullptr) {
            *complete = spelling->complete ? 1 : 0;
        }
        return text_result(spelling->text);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_classify_with(mirvek_ime *handle, const char *input, int mode) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto text = arg(input);
        if (handle == nullptr) {
            return MIRVEK_IME_INPUT_EMPTY;
        }
        if (!text) {
            return missing<int32_t>(handle, "input", MIRVEK_IME_INPUT_EMPTY);
        }
        // A negative mode lets the lexicon look the text up; any other mode skips the lookup, and
        // 2 counts as known just as 1 does.
        if (mode < 0) {
            return lexicon(handle).classify_input(*text);
        }
        return lexicon(handle).classify_input_as(*text, mode != 0);
    });
}

} // extern "C"
