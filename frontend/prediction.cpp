// The composer's prediction after a commit: the list of words likely to
// come next, shown with nothing composed, as Fcitx5's pinyin shows it.
#include "frontend/composer.h"

namespace mirvek::frontend {

// Nothing is offered when the list would be empty, so a list on screen
// always means a digit commits from it.
void Composer::predict() {
    if (!options_.prediction || options_.predictionSize == 0) {
        return;
    }
    for (auto &word : composition_.predict(options_.predictionSize)) {
        candidates_.push_back({std::move(word), 0, false});
    }
    predicting_ = !candidates_.empty();
    page_ = 0;
    outcome_.changed = true;
}

// A digit on the page commits its word, the page keys turn pages, Escape
// and BackSpace hide the list; any other key hides it and then does what it
// does with no list (a letter starts a composition, Space reaches the
// application). Keys that change no text (a modifier, the script and
// punctuation switches) leave it.
Composer::Verdict Composer::predictionKey(const Key &key) {
    switch (key.kind) {
    case Key::Kind::Modifier:
    case Key::Kind::CycleScript:
    case Key::Kind::TogglePunctuation:
        return Verdict::NotMine;
    case Key::Kind::PageDown:
        return nextPage(key);
    case Key::Kind::PageUp:
        return previousPage(key);
    case Key::Kind::Escape:
    case Key::Kind::BackSpace:
        clear();
        return Verdict::Consumed;
    default:
        break;
    }
    if (key.kind == Key::Kind::Character && key.character >= '1' && key.character <= '9') {
        const auto onPage = static_cast<std::size_t>(key.character - '1');
        if (onPage < options_.pageSize && choosePrediction(page_ * options_.pageSize + onPage)) {
            return Verdict::Consumed;
        }
    }
    clear();
    return Verdict::NotMine;
}

// The word is committed, followed and, outside private fields, learned after
// the word before it; what may come after it is offered.
bool Composer::choosePrediction(std::size_t index) {
    if (index >= candidates_.size()) {
        return false;
    }
    const std::string word = candidates_[index].word;
    outcome_.commit += engine_.toScript(word);
    composition_.follow(word, learning_);
    clear();
    predict();
    return true;
}

} // namespace mirvek::frontend
