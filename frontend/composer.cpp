#include "frontend/composer.h"

#include <algorithm>
#include <unordered_set>

#include "frontend/extras.h"
#include "frontend/wubi_input.h"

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

bool isApostrophe(const Key &key) { return isCharacter(key) && key.character == '\''; }

bool isNextPage(const Key &key) {
    return key.kind == Kind::PageDown || (isCharacter(key) && (key.character == '=' || key.character == '.'));
}

bool isPreviousPage(const Key &key) {
    return key.kind == Kind::PageUp || (isCharacter(key) && (key.character == '-' || key.character == ','));
}

bool any(const Key &) { return true; }

} // namespace

std::string bestReading(const Engine &engine, const std::string &letters) {
    const auto json = engine.canCompose() ? engine.compose(letters) : engine.query(letters);
    const auto candidates = readCandidates(json, letters.size());
    return engine.toScript(!candidates.empty() && candidates[0].length == letters.size() ? candidates[0].word
                                                                                         : letters);
}

const char *scriptLabel(int mode) {
    switch (mode) {
    case MIRVEK_IME_SCRIPT_TRADITIONAL:
        return "简→繁";
    case MIRVEK_IME_SCRIPT_SIMPLIFIED:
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
    {is<Kind::Modifier>, When::Always, &Composer::modifier},
    {is<Kind::CycleScript>, When::Always, &Composer::cycleScriptKey},
    {is<Kind::TogglePunctuation>, When::Always, &Composer::togglePunctuation},
    {is<Kind::RemoveCandidate>, When::Composing, &Composer::removeCandidate},
    {is<Kind::Command>, When::Always, &Composer::commandKey},
    {inRange<'A', 'Z'>, When::Idle, &Composer::upperCaseLetter},
    {inRange<'a', 'z'>, When::Always, &Composer::letter},
    {isCharacter, When::Composing, &Composer::schemeKey},
    {is<Kind::BackSpace>, When::Composing, &Composer::backSpace},
    {inRange<'1', '9'>, When::Composing, &Composer::digit},
    {is<Kind::Space>, When::Composing, &Composer::space},
    {is<Kind::Return>, When::Composing, &Composer::returnKey},
    {isApostrophe, When::Composing, &Composer::apostrophe},
    {isCharacter, When::Composing, &Composer::wubiPunctuation},
    {isCharacter, When::Composing, &Composer::characterOfWord},
    {isCharacter, When::Idle, &Composer::punctuation},
    {isNextPage, When::Composing, &Composer::nextPage},
    {isPreviousPage, When::Composing, &Composer::previousPage},
    {is<Kind::Down>, When::Composing, &Composer::wubiNextPage},
    {is<Kind::Up>, When::Composing, &Composer::wubiPreviousPage},
    {is<Kind::Escape>, When::Composing, &Composer::escape},
    {any, When::Composing, &Composer::otherKey},
};

Composer::Composer(const Engine &engine, Options options) : engine_(engine), composition_(engine) {
    setOptions(options);
}

void Composer::setOptions(const Options &options) {
    options_ = options;
    options_.pageSize = std::max<std::size_t>(options_.pageSize, 1);
    engine_.setSentences(options_.sentences);
    if (composing()) {
        refresh();
    }
}

void Composer::setMethod(Method method) {
    if (method != method_) {
        abandon();
        method_ = method;
    }
}

Outcome Composer::press(const Key &key) {
    outcome_ = {};
    if (!notice_.empty()) {
        notice_.clear();
        outcome_.changed = true;
    }
    if (predicting_) {
        if (const Verdict verdict = predictionKey(key); verdict != Verdict::NotMine) {
            outcome_.consumed = verdict == Verdict::Consumed;
            return outcome_;
        }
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
    composition_.reset();
    if (composesWholeInput()) {
        engine_.punctReset();
    }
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
    if (index < candidates_.size() && !candidates_[index].asTyped && !candidates_[index].extra) {
        engine_.removeWord(composed(), candidates_[index].word);
        const std::size_t page = page_;
        refresh();
        page_ = std::min(page, std::max<std::size_t>(pageCount(), 1) - 1);
    }
    return Verdict::Consumed;
}

// A keyboard sends a modifier's own press before every combination with it
// (Ctrl before Ctrl+Delete), so it must change nothing; the application
// still sees it, to know what is held.
Composer::Verdict Composer::modifier(const Key &) { return Verdict::Forward; }

// The shortcut still reaches the application, after the composition.
Composer::Verdict Composer::commandKey(const Key &) {
    if (composing()) {
        commitBest();
    }
    return Verdict::Forward;
}

Composer::Verdict Composer::upperCaseLetter(const Key &key) {
    outcome_.commit += static_cast<char>(key.character);
    return Verdict::Consumed;
}

Composer::Verdict Composer::letter(const Key &key) {
    if (method_ == Method::Wubi) {
        return wubiLetter(key);
    }
    letters_ += static_cast<char>(key.character);
    justPicked_ = false;
    refresh();
    return Verdict::Consumed;
}

// A scheme that puts a final on ';' types it as a letter; no scheme starts a
// syllable with it, so with nothing composed it stays punctuation.
Composer::Verdict Composer::schemeKey(const Key &key) {
    if (!options_.shuangpin || key.character > 0x7f) {
        return Verdict::NotMine;
    }
    const auto scheme = shuangpinInEffect(engine_);
    if (!scheme || scheme->keys.find(static_cast<char>(key.character)) == std::string::npos) {
        return Verdict::NotMine;
    }
    return letter(key);
}

// A key that cannot extend the code commits the first candidate and begins
// the next code; a full code with a single candidate needs no choosing.
Composer::Verdict Composer::wubiLetter(const Key &key) {
    const auto letter = static_cast<char>(key.character);
    if (wubi::beginsNextCode(letters_)) {
        commitBest();
    }
    letters_ += letter;
    refresh();
    if (options_.wubiAutoCommit && wubi::isFullCode(letters_) && candidates_.size() == 1) {
        commitChoice(candidates_.front());
    }
    return Verdict::Consumed;
}

// Punctuation ends a Wubi code with its first candidate, as Fcitx5's table
// input methods do (的， is typed "r,"); - and = are left to turn the page.
Composer::Verdict Composer::wubiPunctuation(const Key &key) {
    if (method_ != Method::Wubi || key.character == '-' || key.character == '=') {
        return Verdict::NotMine;
    }
    commitBest();
    const Verdict typed = punctuation(key);
    return typed == Verdict::NotMine ? Verdict::Forward : typed;
}

// Up and Down page through a Wubi list; in pinyin they end the composition.
Composer::Verdict Composer::wubiNextPage(const Key &key) {
    return method_ == Method::Wubi ? nextPage(key) : Verdict::NotMine;
}

Composer::Verdict Composer::wubiPreviousPage(const Key &key) {
    return method_ == Method::Wubi ? previousPage(key) : Verdict::NotMine;
}

// Right after a pick (or with no letters left) the pick is taken back, its
// letters returning; otherwise the last letter goes.
Composer::Verdict Composer::backSpace(const Key &) {
    if (!picks_.empty() && (justPicked_ || letters_.empty())) {
        letters_.insert(0, picks_.back().letters);
        picks_.pop_back();
        composition_.unpick();
    } else if (!letters_.empty()) {
        letters_.pop_back();
    }
    justPicked_ = false;
    refresh();
    return Verdict::Consumed;
}

// A digit past the list picks nothing, and typed into the application it
// would end the composition unasked.
// A digit picks on the page shown; one past it picks nothing, as one past
// the last candidate does, rather than a candidate the user cannot see.
Composer::Verdict Composer::digit(const Key &key) {
    const auto onPage = static_cast<std::size_t>(key.character - '1');
    if (onPage < options_.pageSize) {
        choose(page_ * options_.pageSize + onPage);
    }
    return Verdict::Consumed;
}

Composer::Verdict Composer::space(const Key &) {
    return choose(page_ * options_.pageSize) ? Verdict::Consumed : Verdict::Forward;
}

Composer::Verdict Composer::returnKey(const Key &) {
    commitTyped();
    return Verdict::Consumed;
}

// While composing, an apostrophe separates syllables (xi'an); a second one
// in a row, or one with no letters before it, separates nothing.
Composer::Verdict Composer::apostrophe(const Key &) {
    // Shuangpin keys come in pairs and need no separator.
    if (!composesWholeInput() || options_.shuangpin) {
        return Verdict::NotMine;
    }
    if (!letters_.empty() && letters_.back() != '\'') {
        letters_ += '\'';
        justPicked_ = false;
        refresh();
    }
    return Verdict::Consumed;
}

// The highlighted word's first or last character is committed for the
// letters the word stands for; the rest stay. The word is not taught: the
// character was wanted, not the word, and the letters are the word's.
Composer::Verdict Composer::characterOfWord(const Key &key) {
    const bool first = options_.firstCharacterKeys.find(key.character) != std::u32string::npos;
    if (!first && options_.lastCharacterKeys.find(key.character) == std::u32string::npos) {
        return Verdict::NotMine;
    }
    const std::size_t index = page_ * options_.pageSize;
    if (index >= candidates_.size() || candidates_[index].asTyped || candidates_[index].extra) {
        return Verdict::Consumed;
    }
    const Choice &choice = candidates_[index];
    const auto taken = std::min(letters_.find_first_not_of('\'', choice.length), letters_.size());
    outcome_.commit += engine_.toScript(pickedText() + (first ? firstCharacter(choice.word) : lastCharacter(choice.word)));
    composition_.commit(letters_.substr(0, taken), std::nullopt, learning_);
    picks_.clear();
    letters_.erase(0, taken);
    justPicked_ = false;
    refresh();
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
    // A reading after punctuation starts a sentence of its own.
    composition_.reset();
    return Verdict::Consumed;
}

Composer::Verdict Composer::nextPage(const Key &) {
    if (page_ + 1 < pageCount()) {
        ++page_;
        annotatePage();
        outcome_.changed = true;
    }
    return Verdict::Consumed;
}

Composer::Verdict Composer::previousPage(const Key &) {
    if (page_ > 0) {
        --page_;
        annotatePage();
        outcome_.changed = true;
    }
    return Verdict::Consumed;
}

Composer::Verdict Composer::escape(const Key &) {
    for (std::size_t i = 0; i < picks_.size(); ++i) {
        composition_.unpick();
    }
    clear();
    return Verdict::Consumed;
}

// Any other key ends the composition and then reaches the application as
// typed.
Composer::Verdict Composer::otherKey(const Key &) {
    commitBest();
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
    if (options_.shuangpin) {
        reading_ = ShuangpinReading::read(engine_, letters_);
    }
    if (method_ == Method::Wubi) {
        candidates_ = wubi::candidates(engine_, letters_, options_.maxCandidates);
    } else if (composesWholeInput()) {
        listComposition();
    } else {
        listQuery();
    }
    addExtras();
    annotatePage();
}

// The custom phrases ask for places on the list as the user sees it, so
// they come last; they answer the letters typed from the start only.
void Composer::addExtras() {
    if (options_.emoji) {
        addEmoji(engine_, candidates_, letters_.size(), 2 * options_.pageSize);
        candidates_.resize(std::min(candidates_.size(), options_.maxCandidates));
    }
    if (options_.customPhrases && picks_.empty()) {
        addCustomPhrases(engine_, candidates_, letters_);
    }
}

// Only the page shown: a reading costs a dictionary lookup.
void Composer::annotatePage() {
    if (!options_.showPinyin) {
        return;
    }
    const std::size_t end = std::min(candidates_.size(), (page_ + 1) * options_.pageSize);
    for (std::size_t i = page_ * options_.pageSize; i < end; ++i) {
        Choice &choice = candidates_[i];
        if (!choice.asTyped && !choice.extra && choice.comment.empty()) {
            choice.comment = engine_.pinyinOf(choice.word);
        }
    }
}

// Each word once, in the engine's order, at most maxCandidates.
void Composer::listQuery() {
    std::unordered_set<std::string> seen;
    for (auto &candidate : readCandidates(engine_.query(letters_), letters_.size())) {
        if (candidates_.size() == options_.maxCandidates) {
            break;
        }
        if (seen.insert(candidate.word).second) {
            candidates_.push_back({std::move(candidate.word), candidate.length, false});
        }
    }
    if (engine_.classify(letters_, -1) == MIRVEK_IME_INPUT_ENGLISH) {
        candidates_ = {{letters_, letters_.size(), true}};
    }
}

// The engine's candidates for the remaining letters, and the letters
// themselves as a word: first when no candidate reads them all; at the end
// of the first page, after its Chinese words, when they may be English (the
// engine says so, or a syllable is left incomplete, as in "ok" or "beij").
void Composer::listComposition() {
    if (letters_.empty()) {
        return;
    }
    // A text is listed once per length it stands for: 按 for "an" does not
    // hide 按 for "a", which leaves the n to type on.
    std::unordered_set<std::string> seen;
    bool sentenceLeads = false;
    // The engine may place the letters themselves (an English word); they
    // then stay where it put them.
    bool typedListed = false;
    // Other readings of the whole input: a digit away, without taking the
    // places of the words a user picks one at a time.
    std::vector<Choice> runnersUp;
    const std::string input = composed();
    for (auto &candidate : readCandidates(composition_.compose(input), input.size())) {
        if (candidates_.size() + runnersUp.size() + 1 == options_.maxCandidates) {
            break;
        }
        if (options_.shuangpin) {
            candidate.length = reading_.keysFor(candidate.length);
        }
        if (!seen.insert(candidate.word + '\0' + std::to_string(candidate.length)).second) {
            continue;
        }
        const bool asTyped = candidate.length == letters_.size() && candidate.word == letters_;
        typedListed = typedListed || asTyped;
        if (candidate.sentence && !candidates_.empty()) {
            runnersUp.push_back({std::move(candidate.word), candidate.length, false});
            continue;
        }
        sentenceLeads = sentenceLeads || (candidates_.empty() && candidate.sentence);
        candidates_.push_back({std::move(candidate.word), candidate.length, asTyped});
    }
    // At the end of the first page, or, when the best reading waits there,
    // right after it.
    std::size_t runnersUpAt = std::min(options_.pageSize, candidates_.size() + runnersUp.size()) - runnersUp.size();
    if (sentenceLeads && !options_.sentenceFirst) {
        const auto at = std::min(options_.pageSize, candidates_.size()) - 1;
        std::rotate(candidates_.begin(), candidates_.begin() + 1, candidates_.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        runnersUpAt = at + 1;
    }
    candidates_.insert(candidates_.begin() + static_cast<std::ptrdiff_t>(runnersUpAt), runnersUp.begin(),
                       runnersUp.end());
    if (typedListed) {
        return;
    }
    const auto spelling = engine_.spellSyllables(input);
    const bool readsAll = std::any_of(candidates_.begin(), candidates_.end(),
                                      [&](const Choice &c) { return c.length == letters_.size(); });
    const Choice typed{letters_, letters_.size(), true};
    if (!readsAll || !spelling) {
        candidates_.insert(candidates_.begin(), typed);
    } else if (!options_.shuangpin && letters_.size() > 1 && letters_.find('\'') == std::string::npos &&
               (!spelling->complete || engine_.classify(letters_, -1) == MIRVEK_IME_INPUT_ENGLISH)) {
        const auto at = std::min(options_.pageSize - 1, candidates_.size());
        candidates_.insert(candidates_.begin() + static_cast<std::ptrdiff_t>(at), typed);
    }
}

bool Composer::choose(std::size_t index) {
    if (predicting_) {
        return choosePrediction(index);
    }
    if (candidates_.empty()) {
        if (composing()) {
            commitTyped();
        }
        return true;
    }
    if (index >= candidates_.size()) {
        return false;
    }
    const Choice choice = candidates_[index];
    // A word for a leading part of the letters is picked, and composing goes
    // on with the rest; the separators after it go with it.
    const auto taken = std::min(letters_.find_first_not_of('\'', choice.length), letters_.size());
    if (!composesWholeInput() || choice.asTyped || choice.extra || taken == letters_.size()) {
        commitChoice(choice);
        return true;
    }
    picks_.push_back({choice.word, letters_.substr(0, taken)});
    composition_.pick(composed().substr(0, options_.shuangpin ? reading_.pinyinFor(taken) : taken), choice.word);
    letters_.erase(0, taken);
    refresh();
    justPicked_ = true;
    return true;
}

// Commits everything picked so far and `choice`; the engine learns the parts
// and the whole unless the field is private. An emoji or a custom phrase is
// committed as it is and not learned.
void Composer::commitChoice(const Choice &choice) {
    outcome_.commit +=
        choice.extra ? engine_.toScript(pickedText()) + choice.word : engine_.toScript(pickedText() + choice.word);
    if (method_ == Method::Wubi) {
        if (learning_ && !choice.extra) {
            wubi::learn(engine_, letters_, choice.word);
        }
    } else {
        const bool taught = !choice.asTyped && !choice.extra;
        composition_.commit(composed(), taught ? std::optional(choice.word) : std::nullopt, learning_);
    }
    clear();
    // Predictions follow the pinyin composition's committed words.
    if (!choice.asTyped && method_ == Method::Pinyin) {
        predict();
    }
}

// The picked words and the letters as typed.
void Composer::commitTyped() {
    outcome_.commit += typedText();
    composition_.commit(letters_, std::nullopt, learning_);
    clear();
}

// The shown page's first candidate; with picks, only when it reads all the
// remaining letters, otherwise the letters as typed.
void Composer::commitBest() {
    const std::size_t first = page_ * options_.pageSize;
    if (composesWholeInput() && first < candidates_.size() && candidates_[first].length < letters_.size()) {
        commitTyped();
    } else {
        choose(first);
    }
    // The key that ended the composition goes on to the application: no
    // prediction stays over it.
    if (predicting_) {
        clear();
    }
}

// Without whole-input composing the quotation marks start over with every
// composition.
void Composer::clear() {
    picks_.clear();
    letters_.clear();
    reading_ = {};
    justPicked_ = false;
    predicting_ = false;
    candidates_.clear();
    page_ = 0;
    outcome_.changed = true;
    if (!composesWholeInput()) {
        engine_.punctReset();
    }
}

std::string Composer::pickedText() const {
    std::string text;
    for (const auto &pick : picks_) {
        text += pick.word;
    }
    return text;
}

std::string Composer::composed() const { return options_.shuangpin ? reading_.pinyin() : letters_; }

std::string Composer::preedit() const {
    if (!composesWholeInput()) {
        return letters_;
    }
    if (options_.shuangpin) {
        return pickedText() + (options_.shuangpinShowsKeys ? letters_ : reading_.pinyin());
    }
    const bool pinyin = !candidates_.empty() && !candidates_.front().asTyped;
    const auto spelling = pinyin ? engine_.spellSyllables(letters_) : std::nullopt;
    return pickedText() + (spelling ? spelling->text : letters_);
}

std::string Composer::bestText() const {
    const bool covered = !candidates_.empty() && (candidates_[0].asTyped || candidates_[0].length >= letters_.size());
    return engine_.toScript(pickedText() + (covered ? candidates_[0].word : letters_));
}

std::string Composer::typedText() const { return engine_.toScript(pickedText() + letters_); }

} // namespace mirvek::frontend
