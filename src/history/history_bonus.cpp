#include "history/history_bonus.h"

#include <algorithm>
#include <cmath>

namespace mirvek {

double mix_history(double model_log10, double history, double weight) {
    const double mixed = (1 - weight) * std::pow(10.0, model_log10) + weight * history;
    return mixed > 0 ? std::max(model_log10, std::log10(mixed)) : model_log10;
}

double HistoryBonus::bonus(std::string_view before, const Candidate &word, const History &context) const {
    if (before.empty()) {
        before = context_;
    }
    if (!history_.knows(word.text)) {
        return 0.0;
    }
    // How often the user says the word counts where the model expects it:
    // scaled by how much likelier the model finds it here than anywhere, so
    // a frequent word is lifted most where it fits and the context still
    // chooses between two words the user says (把 or 吧 before 当前).
    const ModelReading model = model_(context, word);
    const double history =
        std::min(1.0, history_.pair_part(before, word.text) +
                          history_.word_part(word.text) * std::pow(10.0, model.in_context - model.alone));
    return (mix_history(model.in_context, history) - model.in_context) * scale_;
}

} // namespace mirvek
