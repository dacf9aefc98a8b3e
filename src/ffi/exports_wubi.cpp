// Typing by Wubi 86 codes.
#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// Exports for Wubi 86 typing, each a guarded call into the engine's wubi table. Lookup by code and
// lookup by pinyin both pass their candidate lists through wubi_json. wubi_json keeps the list's
// order and writes each candidate as an object of its code and its text under "word". A
// character's full code comes back as plain text, and learning hands a code and word pair to the
// table.
nlohmann::json wubi_json(const std::vector<WubiCandidate> &candidates) {
    nlohmann::json out = nlohmann::json::array();
    for (const WubiCandidate &c : candidates) {
        out.push_back({{"code", c.code}, {"word", c.text}});
    }
    return out;
}

} // namespace

extern "C" {

MIRVEK_IME_API char *mirvek_ime_wubi_candidates(mirvek_ime *handle, const char *code) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(code);
        if (handle == nullptr) {
            // A null handle answers "[]" here, while a missing code answers null with the failure
            // recorded.
            return empty_array();
        }
        if (!text) {
            return missing<char *>(handle, "code", nullptr);
        }
        // An empty lookup still gives an empty JSON array, since wubi_json always starts from one.
        return json_result(wubi_json(engine(handle)->wubi().lookup(*text)));
    });
}

MIRVEK_IME_API char *mirvek_ime_wubi_pinyin(mirvek_ime *handle, const char *pinyin) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(pinyin);
        if (handle == nullptr) {
            return empty_array();
        }
        if (!text) {
            return missing<char *>(handle, "pinyin", nullptr);
        }
        return json_result(wubi_json(engine(handle)->wubi().by_pinyin(*text)));
    });
}

MIRVEK_IME_API char *mirvek_ime_wubi_code(mirvek_ime *handle, const char *character) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(character);
        if (handle == nullptr) {
            // Unlike the two list lookups, a null handle here answers null, not "[]".
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "character", nullptr);
        }
        return text_result(engine(handle)->wubi().full_code(*text));
    });
}

MIRVEK_IME_API void mirvek_ime_wubi_learn(mirvek_ime *handle, const char *code, const char *word) {
    guarded_void(handle, [&] {
        const auto pair = arg_pair(code, word);
        if (handle == nullptr) {
            return;
        }
        // Empty strings are not checked here: whatever arg_pair accepts is passed on to the
        // table's learn.
        if (!pair) {
            return record_failure(handle, "code or word is null or not valid UTF-8");
        }
        engine(handle)->wubi().learn(pair->first, pair->second);
    });
}

} // extern "C"
