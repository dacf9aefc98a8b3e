// Shuangpin: keys typed two to a syllable, read as the full pinyin the
// compositions read, so that everything full pinyin has (sentences, picks,
// learning, fuzzy rules) works the same for them.
#include <set>

#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// Every key the scheme reads: letters, and ';' in the schemes that use it.
std::string scheme_keys(const ShuangpinScheme &scheme) {
    std::set<char> keys(scheme.zero_keys.begin(), scheme.zero_keys.end());
    for (const auto *table : {&scheme.initial_keys, &scheme.final_keys}) {
        for (const auto &[spelling, on] : *table) {
            keys.insert(on.begin(), on.end());
        }
    }
    for (const auto &[pair, syllables] : scheme.syllable_pairs) {
        keys.insert(pair.begin(), pair.end());
    }
    return {keys.begin(), keys.end()};
}

// The letters an odd last key stands for: the initial it starts, or the key
// itself when it starts a syllable without one (a half-typed "an" is "a").
std::string incomplete_pinyin(const ShuangpinPiece &piece) {
    const std::string &initial = piece.initials.front();
    if (!initial.empty()) {
        return initial;
    }
    return piece.keys[0] >= 'a' && piece.keys[0] <= 'z' ? piece.keys : std::string();
}

nlohmann::json pieces_json(const ShuangpinDecoder &decoder, std::string_view keys) {
    const ShuangpinDecoded decoded = decoder.decode(keys);
    nlohmann::json pieces = nlohmann::json::array();
    for (const ShuangpinPiece &piece : decoded.pieces) {
        // A pair read as several syllables gives its best one: no built-in
        // scheme has such a pair, and a user's scheme prefers the first.
        const bool complete = piece.complete();
        pieces.push_back({{"keys", piece.keys},
                          {"kind", complete ? "syllable" : "initial"},
                          {"pinyin", complete ? piece.syllables.front() : incomplete_pinyin(piece)}});
    }
    if (decoded.unread_from) {
        const std::string rest(keys.substr(*decoded.unread_from));
        pieces.push_back({{"keys", rest}, {"kind", "letters"}, {"pinyin", rest}});
    }
    return pieces;
}

} // namespace

extern "C" {

MIRVEK_IME_API char *mirvek_ime_shuangpin_schemes(void) {
    return guarded<char *>(nullptr, [&]() -> char * {
        nlohmann::json schemes = nlohmann::json::array();
        for (const std::string_view id : builtin_scheme_ids()) {
            schemes.push_back({{"id", id}, {"name", builtin_scheme(id).value().name}});
        }
        return json_result(schemes);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_set_shuangpin(mirvek_ime *handle, const char *scheme) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        if (handle == nullptr) {
            return 0;
        }
        const auto source = arg(scheme);
        if (scheme != nullptr && !source) {
            return missing<int32_t>(handle, "scheme", 0);
        }
        if (!source || source->empty()) {
            handle->shuangpin.reset();
            handle->shuangpin_source.clear();
            return 1;
        }
        std::optional<ShuangpinScheme> chosen = builtin_scheme(*source);
        if (!chosen && source->find('/') == std::string_view::npos) {
            return failed<int32_t>(handle, "unknown shuangpin scheme \"" + std::string(*source) + "\"", 0);
        }
        if (!chosen) {
            Result<ShuangpinScheme> loaded = load_scheme_file(std::string(*source));
            if (!loaded) {
                return failed<int32_t>(handle, loaded.error(), 0);
            }
            chosen = std::move(loaded).value();
        }
        handle->shuangpin.emplace(std::move(*chosen));
        handle->shuangpin_source = *source;
        return 1;
    });
}

MIRVEK_IME_API char *mirvek_ime_shuangpin(mirvek_ime *handle) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        if (handle == nullptr) {
            return nullptr;
        }
        if (!handle->shuangpin) {
            return empty_array();
        }
        const ShuangpinScheme &scheme = handle->shuangpin->scheme();
        return json_result(nlohmann::json::array(
            {{{"id", handle->shuangpin_source}, {"keys", scheme_keys(scheme)}, {"name", scheme.name}}}));
    });
}

MIRVEK_IME_API char *mirvek_ime_shuangpin_to_pinyin(mirvek_ime *handle, const char *keys) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto typed = arg(keys);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!typed) {
            return missing<char *>(handle, "keys", nullptr);
        }
        if (!handle->shuangpin) {
            return failed<char *>(handle, "no shuangpin scheme is set", nullptr);
        }
        return json_result(pieces_json(*handle->shuangpin, *typed));
    });
}

} // extern "C"
