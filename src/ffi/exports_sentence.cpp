// Keypad, Wubi, sentence and reading exports.
#include <algorithm>
#include <climits>

#include "ffi/boundary.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// The sentence exports ask for a few more results than they return.
constexpr int kSmartMinResults = 8;

// Raises counts below 1 to 1. For example, 0 or -4 give 1, and 5 stays 5.
int at_least_one(int n) { return std::max(n, 1); }

} // namespace

extern "C" {

MIRVEK_IME_API char *mirvek_ime_query_t9(mirvek_ime *handle, const char *digits) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(digits);
        if (handle == nullptr) {
            // A null handle answers an empty array here, while mirvek_ime_query_wubi answers null.
            return empty_array();
        }
        if (!text) {
            return missing(handle, "digits", empty_array());
        }
        return json_result(candidates_json(lexicon(handle).query_t9(*text)));
    });
}

MIRVEK_IME_API char *mirvek_ime_query_wubi(mirvek_ime *handle, const char *code) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(code);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "code", nullptr);
        }
        return json_result(candidates_json(lexicon(handle).query_wubi(*text)));
    });
}

MIRVEK_IME_API char *mirvek_ime_decode(mirvek_ime *handle, const char *input, int n) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return empty_array();
        }
        if (!text) {
            return missing(handle, "input", empty_array());
        }
        nlohmann::json out = nlohmann::json::array();
        // n is raised to at least 1. Each reading reports its word count and score along with the
        // sentence.
        for (const Decoded &d : lexicon(handle).decode(*text, at_least_one(n))) {
            out.push_back({{"nwords", d.nwords}, {"score", d.score}, {"sentence", d.sentence}});
        }
        return json_result(out);
    });
}

MIRVEK_IME_API char *mirvek_ime_sentences(mirvek_ime *handle, const char *input, int n, int min_words) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return empty_array();
        }
        if (!text) {
            return missing(handle, "input", empty_array());
        }
        const int k = at_least_one(n);
        const auto m = static_cast<std::uint32_t>(at_least_one(min_words));
        // Asks decode for three times the wanted count, so the min_words filter still has enough
        // readings left. Above INT_MAX / 3 the request caps at INT_MAX instead of overflowing; for
        // example, n = 5 asks for 15.
        const int asked = k > INT_MAX / 3 ? INT_MAX : 3 * k;
        nlohmann::json out = nlohmann::json::array();
        for (const Decoded &d : lexicon(handle).decode(*text, asked)) {
            // Stops once k sentences are kept. Readings with fewer than m words are skipped, so
            // fewer than k can come back when decode's readings run out.
            if (out.size() == static_cast<std::size_t>(k)) {
                break;
            }
            if (d.nwords >= m) {
                out.push_back(d.sentence);
            }
        }
        return json_result(out);
    });
}

MIRVEK_IME_API char *mirvek_ime_smart_sentence(mirvek_ime *handle, const char *input) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "input", nullptr);
        }
        // Only the top reading is asked for. No reading gives an empty string rather than null.
        const auto decoded = lexicon(handle).decode(*text, 1);
        return text_result(decoded.empty() ? std::string_view() : std::string_view(decoded.front().sentence));
    });
}

MIRVEK_IME_API char *mirvek_ime_smart_sentence_min(mirvek_ime *handle, const char *input, int min_words) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(input);
        if (handle == nullptr) {
            return text_result("");
        }
        if (!text) {
            return missing(handle, "input", text_result(""));
        }
        // Asks for kSmartMinResults readings, so both the one-word check and the min_words search
        // see more than the top result.
        const auto decoded = lexicon(handle).decode(*text, kSmartMinResults);
        // Asking for several words refuses input that also reads as one word.
        const bool one_word_reading =
            std::any_of(decoded.begin(), decoded.end(), [](const Decoded &d) { return d.nwords == 1; });
        // For example, min_words 2 returns an empty string whenever any of the readings has one
        // word, even if a two-word reading also exists.
        if (min_words > 1 && one_word_reading) {
            return text_result("");
        }
        const auto m = static_cast<std::uint32_t>(at_least_one(min_words));
        // The first reading that meets the word count wins, in decode's order. A min_words below 1
        // counts as 1, so the top reading is taken.
        const auto best = std::find_if(decoded.begin(), decoded.end(), [&](const Decoded &d) { return d.nwords >= m; });
        return text_result(best == decoded.end() ? std::string_view() : std::string_view(best->sentence));
    });
}

MIRVEK_IME_API char *mirvek_ime_pinyin_for(mirvek_ime *handle, const char *word) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(word);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "word", nullptr);
        }
        const auto reading = lexicon(handle).pinyin_for(*text);
        // Null when pinyin_for finds no reading, and no error is recorded.
        return reading ? text_result(*reading) : nullptr;
    });
}

} // extern "C"
