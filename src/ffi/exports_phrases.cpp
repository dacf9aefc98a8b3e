// Emoji after words and the user's custom phrases.
#include <climits>
#include <ctime>

#include "ffi/boundary.h"
#include "phrases/custom_phrases.h"
#include "util/utf8.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r fills the caller's struct instead of the shared buffer localtime uses, so
    // concurrent calls do not overwrite each other's result.
    localtime_r(&now, &parts);
    return parts;
}

// Asked on every keystroke, mostly for nothing: written by hand, no JSON value built.
char *symbols_result(const std::vector<std::string> &symbols) {
    std::string out = "[";
    for (const auto &symbol : symbols) {
        // A comma goes before every symbol but the first. out is just "[" (size 1) until the first
        // quoted symbol is appended, so two symbols give two quoted items with one comma between
        // them.
        out += out.size() > 1 ? "," : "";
        out += utf8::quoted(symbol);
    }
    // An empty symbol list still yields "[]".
    return text_result(out + ']');
}

// What `encode` makes of the custom phrase file at `path`; null, recorded,
// when it cannot be read.
template <class Encode>
char *listing(mirvek_ime *handle, const char *path, Encode encode) {
    // A null handle returns null with nothing recorded. A missing path or an unreadable file is
    // recorded on the handle and also returns null.
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto file_path = arg(path);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!file_path) {
            return missing<char *>(handle, "path", nullptr);
        }
        const auto file = phrases::read_custom_phrases(std::string(*file_path));
        if (!file) {
            return failed<char *>(handle, file.error(), nullptr);
        }
        return json_result(encode(*file));
    });
}

} // namespace

extern "C" {

MIRVEK_IME_API char *mirvek_ime_emoji(mirvek_ime *handle, const char *word) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(word);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "word", nullptr);
        }
        // The word's emoji, as found by lookup, come back as a JSON array of strings through
        // symbols_result.
        return symbols_result(engine(handle)->emoji().lookup(*text));
    });
}

MIRVEK_IME_API char *mirvek_ime_custom_phrase_path(void) {
    return guarded<char *>(nullptr, []() -> char * {
        const auto path = phrases::default_custom_phrase_path();
        // Null when no default path is available; otherwise the path's text, for the caller to
        // free.
        return path ? text_result(path->string()) : nullptr;
    });
}

MIRVEK_IME_API int32_t mirvek_ime_set_custom_phrases(mirvek_ime *handle, const char *path) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        if (handle == nullptr) {
            return 0;
        }
        // A null path is passed on as the empty path rather than reported as missing. A non-null
        // path that arg rejects is recorded as missing.
        const auto file = path == nullptr ? std::optional<std::string_view>("") : arg(path);
        if (!file) {
            return missing<int32_t>(handle, "path", 0);
        }
        const auto offered = engine(handle)->custom_phrases().follow(std::string(*file));
        // follow returns a size_t, which is saturated at INT32_MAX for the 32-bit result.
        return static_cast<int32_t>(std::min<std::size_t>(offered, INT32_MAX));
    });
}

MIRVEK_IME_API char *mirvek_ime_custom_phrases(mirvek_ime *handle, const char *key) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(key);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "key", nullptr);
        }
        // lookup is given the current local time alongside the key.
        const auto offers = engine(handle)->custom_phrases().lookup(*text, local_now());
        // No offers returns the empty array at once, without building a JSON value.
        if (offers.empty()) {
            return empty_array();
        }
        nlohmann::json out = nlohmann::json::array();
        for (const auto &offer : offers) {
            out.push_back({{"order", offer.order}, {"word", offer.text}});
        }
        return json_result(out);
    });
}

MIRVEK_IME_API char *mirvek_ime_custom_phrase_list(mirvek_ime *handle, const char *path) {
    return listing(handle, path, [](const phrases::CustomPhraseFile &file) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto &phrase : file.phrases) {
            // Each phrase carries the line it first appears on, so a caller can point back into
            // the file.
            out.push_back({{"key", phrase.key}, {"line", phrase.first_line}, {"order", phrase.order},
                           {"phrase", phrase.text}});
        }
        return out;
    });
}

MIRVEK_IME_API char *mirvek_ime_custom_phrase_problems(mirvek_ime *handle, const char *path) {
    // Reads the file the same way as mirvek_ime_custom_phrase_list, but returns the problems, each
    // with its line and why.
    return listing(handle, path, [](const phrases::CustomPhraseFile &file) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto &problem : file.problems) {
            out.push_back({{"line", problem.line}, {"problem", problem.why}});
        }
        return out;
    });
}

MIRVEK_IME_API int32_t mirvek_ime_custom_phrase_add(mirvek_ime *handle, const char *path, const char *key,
                                                    int32_t order, const char *phrase) {
    return guarded<int32_t>(handle, 0, [&]() -> int32_t {
        const auto file_path = arg(path);
        const auto args = arg_pair(key, phrase);
        if (handle == nullptr) {
            return 0;
        }
        if (!file_path || !args) {
            return missing<int32_t>(handle, "path, key or phrase", 0);
        }
        const auto added =
            phrases::add_custom_phrase(std::string(*file_path), args->first, static_cast<int>(order), args->second);
        // The result is 1 on success, or 0 after the error is recorded on the handle.
        return added ? 1 : failed<int32_t>(handle, added.error(), 0);
    });
}

MIRVEK_IME_API int32_t mirvek_ime_custom_phrase_remove(mirvek_ime *handle, const char *path, const char *key,
                                                       const char *phrase) {
    // Every failure returns -1, which keeps 0 free for a successful call that removed nothing.
    return guarded<int32_t>(handle, -1, [&]() -> int32_t {
        const auto file_path = arg(path);
        const auto args = arg_pair(key, phrase);
        if (handle == nullptr) {
            return -1;
        }
        if (!file_path || !args) {
            return missing<int32_t>(handle, "path, key or phrase", -1);
        }
        const auto removed = phrases::remove_custom_phrase(std::string(*file_path), args->first, args->second);
        if (!removed) {
            return failed<int32_t>(handle, removed.error(), -1);
        }
        // The removed count is saturated at INT32_MAX.
        return static_cast<int32_t>(std::min<std::size_t>(*removed, INT32_MAX));
    });
}

} // extern "C"
