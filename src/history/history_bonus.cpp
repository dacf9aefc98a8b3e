#include "history/history_bonus.h"

#include <algorithm>
#include <cmath>

namespace mirvek {

double mix_history(double model_log10, double history, double weight) {
    const double mixed = (1 - weight) * std::pow(10.0, model_log10) + weight * history;
    return mixed > 0 ? std::max(model_log10, std::log10(mixed)) : model_log10;
}

ModelProbability bigram_probability(const lm::Model &model) {
    return [&model](std::string_view prev, std::string_view word) -> double {
        lm::State state = model.sentence_begin();
        if (!prev.empty()) {
            const std::optional<lm::WordId> id = model.find(prev);
            state = lm::State{id.value_or(model.unknown()), lm::kNoWord};
        }
        return model.score(state, model.find(word).value_or(model.unknown()));
    };
}

double HistoryBonus::bonus(std::string_view before, std::string_view word) const {
    if (before.empty()) {
        before = context_;
    }
    const double history = history_.probability(before, word);
    if (history <= 0) {
        return 0.0;
    }
    const double model = model_(before, word);
    return (mix_history(model, history) - model) * scale_;
}

} // namespace mirvek
