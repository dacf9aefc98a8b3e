#include "lm/scorer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace mirvek::lm {
namespace {

// The dictionary's weights are p(word) * e^18.
constexpr double kWeightScale = 18.0;

} // namespace

double Scorer::score(const State &state, std::optional<WordId> word, std::int64_t weight, State &next) const {
    const double dictionary = std::log(static_cast<double>(std::max<std::int64_t>(weight, 1))) - kWeightScale;
    double in_context;
    if (word) {
        in_context = model_.score(state, *word, next) * std::numbers::ln10;
    } else {
        // p(unknown | context) = back-off(context) * p(<unk>): keep the back-off
        // part and let the dictionary stand for p(word).
        const double unknown = model_.score(State{}, model_.unknown());
        in_context = (model_.score(state, model_.unknown(), next) - unknown) * std::numbers::ln10 + dictionary -
                     weights_.unknown;
        next = State{};
    }
    return weights_.model * in_context + weights_.dictionary * dictionary;
}

} // namespace mirvek::lm
