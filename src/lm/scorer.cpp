#include "lm/scorer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace mirvek::lm {
namespace {

// The dictionary's weights are p(word) * e^18.
constexpr double kWeightScale = 18.0;

double dictionary_log(std::int64_t weight) {
    return std::log(static_cast<double>(std::max<std::int64_t>(weight, 1))) - kWeightScale;
}

} // namespace

double Scorer::in_context(const State &state, std::optional<WordId> word, std::int64_t weight, State &next) const {
    if (word) {
        return model_.score(state, *word, next) * std::numbers::ln10;
    }
    // p(unknown | context) = back-off(context) * p(<unk>): keep the back-off
    // part and let the dictionary stand for p(word).
    const double unknown = model_.score(State{}, model_.unknown());
    const double in_context =
        (model_.score(state, model_.unknown(), next) - unknown) * std::numbers::ln10 + dictionary_log(weight) -
        weights_.unknown;
    next = State{};
    return in_context;
}

double Scorer::score(const State &state, std::optional<WordId> word, std::int64_t weight, State &next) const {
    return weights_.model * in_context(state, word, weight, next) + weights_.dictionary * dictionary_log(weight);
}

} // namespace mirvek::lm
