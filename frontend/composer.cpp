#include "frontend/composer.h"

#include <algorithm>
#include <unordered_set>

#include "frontend/answers.h"

namespace mirvek::frontend {

namespace {

using Kind = Key::Kind;

template <Kind kind>
bool is(const Key &key) {
    return key.kind == kind;
}

bool isCharacter(const Key &key) { return key.kind == Kind::Character; }

template <char32_t first, char32_t last>
bool inRange(const Key &key) {
    return isCharacter(key) && key.character >= first && key.character <= last;
}

bool isNextPage(const Key &key) {
    return key.kind == Kind::PageDown || (isCharacter(key) && (key.character == '=' || key.character == '.'));
}

bool isPreviousPage(const Key &key) {
    return key.kind == Kind::PageUp || (isCharacter(key) && (key.character == '-' || key.character == ','));
}

bool any(const Key &) { return true; }

} // namespace

std::string bestReading(const Engine &engine, const std::string &letters) {
    const auto candidates = readCandidates(engine.query(letters), letters.size());
    return candidates.empty() ? letters : candidates[0].word;
}

const char *scriptLabel(int mode) {
    switch (mode) {
    case 1:
        return "简→繁";
    case 2:
        return "繁→简";
    default:
        return "不转换";
    }
}

enum class When { Always, Composing, Idle };

struct Composer::Rule {
    bool (*matches)(const Key &);
    When when;
    Verdict (Composer::*apply)(const Key &);
};

// The key map, tried in order; the first rule that takes the key decides.
const Composer::Rule Composer::kRules[] = {
    {is<Kind::CycleScript>, When::Always, &Composer::cycleScriptKey},
    {is<Kind::TogglePunctuation>, When::Always, &Composer::togglePunctuation},
    {is<Kind::RemoveCandidate>, When::Composing, &Composer::removeCandidate},
    {is<Kind::Command>, When::Always, &Composer::commandKey},
    {inRange<'A', 'Z'>, When::Idle, &Composer::upperCaseLetter},
    {inRange<'a', 'z'>, When::Always, &Composer::letter},
    {is<Kind::BackSpace>, When::Composing, &Composer::backSpace},
    {inRange<'1', '9'>, When::Composing, &Composer::digit},
    {is<Kind::Space>, When::Composing, &Composer::space},
    {is<Kind::Return>, When::Composing, &Composer::returnKey},
    {isCharacter, When::Idle, &Composer::punctuation},
    {isNextPage, When::Composing, &Composer::nextPage},
    {isPreviousPage, When::Composing, &Composer::previousPage},
    {is<Kind::Escape>, When::Composing, &Composer::escape},
    {any, When::Composing, &Composer::otherKey},
};

Composer::Composer(const Engine &engine, Options options) : engine_(engine) { setOptions(options); }

void Composer::setOptions(const Options &options) {
    options_ = options;
    options_.pageSize = std::max<std::size_t>(options_.pageSize, 1);
    if (composing()) {
        refresh();
    }
}

Outcome Composer::press(const Key &key) {
    outcome_ = {};
    if (!notice_.empty()) {
        notice_.clear();
        outcome_.changed = true;
    }
    const When state = composing() ? When::Composing : When::Idle;
    for (const Rule &rule : kRules) {
        if ((rule.when != When::Always && rule.when != state) || !rule.matches(key)) {
            continue;
        }
        const Verdict verdict = (this->*rule.apply)(key);
        if (verdict != Verdict::NotMine) {
            outcome_.consumed = verdict == Verdict::Consumed;
            break;
        }
    }
    return outcome_;
}

Outcome Composer::select(std::size_t index) {
    outcome_ = {};
    outcome_.consumed = choose(index);
    return outcome_;
}

Outcome Composer::cycleScript() {
    outcome_ = {};
    notice_ = scriptLabel(engine_.cycleScript());
    outcome_.changed = true;
    return outcome_;
}

Outcome Composer::abandon() {
    outcome_ = {};
    clear();
    return outcome_;
}

Composer::Verdict Composer::cycleScriptKey(const Key &) {
    cycleScript();
    return Verdict::Consumed;
}

Composer::Verdict Composer::togglePunctuation(const Key &) {
    options_.chinesePunctuation = !options_.chinesePunctuation;
    notice_ = options_.chinesePunctuation ? "中文标点" : "英文标点";
    outcome_.changed = true;
    return Verdict::Consumed;
}

// The letters offered as an English word are no word of the engine's; the
// list shows the removal at once, on the same page as far as it reaches.
Composer::Verdict Composer::removeCandidate(const Key &) {
    const std::size_t index = page_ * options_.pageSize;
    if (index < candidates_.size() && !candidates_[index].asTyped) {
        engine_.removeWord(letters_, candidates_[index].word);
        const std::size_t page = page_;
        refresh();
        page_ = std::min(page, std::max<std::size_t>(pageCount(), 1) - 1);
    }
    return Verdict::Consumed;
}

// The shortcut still reaches the application, after the composition.
Composer::Verdict Composer::commandKey(const Key &) {
    if (composing()) {
        choose(page_ * options_.pageSize);
    }
    return Verdict::Forward;
}

Composer::Verdict Composer::upperCaseLetter(const Key &key) {
    outcome_.commit += static_cast<char>(key.character);
    return Verdict::Consumed;
}

Composer::Verdict Composer::letter(const Key &key) {
    letters_ += static_cast<char>(key.character);
    refresh();
    return Verdict::Consumed;
}

Composer::Verdict Composer::backSpace(const Key &) {
    letters_.pop_back();
    refresh();
    return Verdict::Consumed;
}

Composer::Verdict Composer::digit(const Key &key) {
    const std::size_t index = page_ * options_.pageSize + (key.character - '1');
    return choose(index) ? Verdict::Consumed : Verdict::NotMine;
}

Composer::Verdict Composer::space(const Key &) {
    return choose(page_ * options_.pageSize) ? Verdict::Consumed : Verdict::Forward;
}

Composer::Verdict Composer::returnKey(const Key &) {
    commitTyped();
    return Verdict::Consumed;
}

Composer::Verdict Composer::punctuation(const Key &key) {
    if (!options_.chinesePunctuation) {
        return Verdict::NotMine;
    }
    const std::string mapped = engine_.punct(key.character, false);
    if (mapped.empty()) {
        return Verdict::NotMine;
    }
    outcome_.commit += mapped;
    return Verdict::Consumed;
}

Composer::Verdict Composer::nextPage(const Key &) {
    if (page_ + 1 < pageCount()) {
        ++page_;
        outcome_.changed = true;
    }
    return Verdict::Consumed;
}

Composer::Verdict Composer::previousPage(const Key &) {
    if (page_ > 0) {
        --page_;
        outcome_.changed = true;
    }
    return Verdict::Consumed;
}

Composer::Verdict Composer::escape(const Key &) {
    clear();
    return Verdict::Consumed;
}

// Any other key ends the composition and then reaches the application as
// typed.
Composer::Verdict Composer::otherKey(const Key &) {
    choose(page_ * options_.pageSize);
    return Verdict::Forward;
}

std::size_t Composer::pageCount() const {
    return (candidates_.size() + options_.pageSize - 1) / options_.pageSize;
}

void Composer::refresh() {
    page_ = 0;
    candidates_.clear();
    outcome_.changed = true;
    if (!composing()) {
        clear();
        return;
    }
    // Each word once, in the engine's order, at most maxCandidates.
    std::unordered_set<std::string> seen;
    for (auto &candidate : readCandidates(engine_.query(letters_), letters_.size())) {
        if (candidates_.size() == options_.maxCandidates) {
            break;
        }
        if (seen.insert(candidate.word).second) {
            candidates_.push_back({std::move(candidate.word), false});
        }
    }
    if (engine_.classify(letters_, -1) == kEnglish) {
        candidates_ = {{letters_, true}};
    }
}

bool Composer::choose(std::size_t index) {
    if (candidates_.empty()) {
        if (composing()) {
            commitTyped();
        }
        return true;
    }
    if (index >= candidates_.size()) {
        return false;
    }
    commitChoice(candidates_[index]);
    return true;
}

// Commits the choice in the current script and teaches it under the letters;
// the letters offered as a word are not worth learning.
void Composer::commitChoice(const Choice &choice) {
    outcome_.commit += engine_.toScript(choice.word);
    if (!choice.asTyped) {
        engine_.learn(letters_, choice.word);
    }
    clear();
}

void Composer::commitTyped() {
    outcome_.commit += engine_.toScript(letters_);
    clear();
}

// The quotation marks start over with every composition.
void Composer::clear() {
    letters_.clear();
    candidates_.clear();
    page_ = 0;
    outcome_.changed = true;
    engine_.punctReset();
}

} // namespace mirvek::frontend
