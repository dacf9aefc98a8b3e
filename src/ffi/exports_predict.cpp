// Prediction after a commit: the words likely to be typed next, for a
// composition's committed words or for a text.
#include <algorithm>

#include "ffi/boundary.h"
#include "predict/predict.h"

using namespace mirvek;
using namespace mirvek::ffi;

namespace {

// More than a candidate panel shows, fewer than a caller could misuse.
constexpr std::int32_t kMaxPredictions = 64;

// Clamping happens in int32 before the cast, so no negative value reaches size_t. For example, -3
// gives 0, 10 gives 10 and 1000 gives 64.
std::size_t prediction_count(std::int32_t count) { return static_cast<std::size_t>(std::clamp(count, 0, kMaxPredictions)); }

char *predictions_result(const std::vector<std::string> &words) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string &word : words) {
        list.push_back({{"word", word}});
    }
    return json_result(list);
}

} // namespace

extern "C" {

MIRVEK_IME_API char *mirvek_ime_composition_predict(mirvek_ime_composition *composition, int32_t count) {
    // A composition pointer has no error slot, so a null composition returns null with nothing
    // recorded.
    return guarded<char *>(nullptr, [&]() -> char * {
        if (composition == nullptr) {
            return nullptr;
        }
        // The opaque pointer is cast back to the Composition it stands for, without any check.
        return predictions_result(reinterpret_cast<Composition *>(composition)->predict(prediction_count(count)));
    });
}

MIRVEK_IME_API void mirvek_ime_composition_follow(mirvek_ime_composition *composition, const char *word,
                                                  int32_t learn) {
    guarded_void(static_cast<mirvek_ime *>(nullptr), [&] {
        const auto text = arg(word);
        // A null composition, a missing word and an empty word are all ignored silently. Any
        // non-zero learn counts as true.
        if (composition != nullptr && text && !text->empty()) {
            reinterpret_cast<Composition *>(composition)->follow(*text, learn != 0);
        }
    });
}

MIRVEK_IME_API char *mirvek_ime_predict(mirvek_ime *handle, const char *context, int32_t count) {
    return guarded<char *>(handle, nullptr, [&]() -> char * {
        const auto text = arg(context);
        if (handle == nullptr) {
            return nullptr;
        }
        if (!text) {
            return missing<char *>(handle, "context", nullptr);
        }
        // Predictions here come from a plain context text through the lexicon, independent of any
        // composition.
        return predictions_result(predict::after_text(lexicon(handle), *text, prediction_count(count)));
    });
}

} // extern "C"
