// The composition of one input context, keyed the same way in the Fcitx5
// addon and in the typing session: letters typed since the last commit, the
// candidates for them, paging, commits and learning. A front end turns its
// keys into Key, applies each Outcome and shows what the accessors say.
#ifndef MIRVEK_FRONTEND_COMPOSER_H
#define MIRVEK_FRONTEND_COMPOSER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/answers.h"
#include "frontend/engine.h"
#include "frontend/shuangpin_input.h"

namespace mirvek::frontend {

struct Key {
    enum class Kind {
        Character, // a printable character without a command modifier; Shift
                   // with a letter arrives as the upper-case letter
        Space,
        Return,
        BackSpace,
        Escape,
        PageUp,
        PageDown,
        Up, // the arrow keys: pages in Wubi, other keys in pinyin
        Down,
        CycleScript,
        TogglePunctuation,
        RemoveCandidate, // the highlighted one: the first of the page
        Modifier, // a modifier or lock key on its own (Ctrl, Shift, Caps Lock...)
        Command,  // with Ctrl, Alt or Super
        Other,
    };
    Kind kind = Kind::Other;
    char32_t character = 0;
};

struct Options {
    std::size_t pageSize = 5;
    std::size_t maxCandidates = 50;
    // Punctuation typed with nothing composed becomes Chinese punctuation.
    bool chinesePunctuation = true;
    // The whole input read as a sentence leads the list; off, it waits at the
    // end of the first page, so Space takes the best word at a time.
    bool sentenceFirst = true;
    // Readings of the whole input offered as sentences: the best, then
    // runners-up at the end of the first page.
    std::size_t sentences = 2;
    // Letters are keys of the engine's shuangpin scheme, composed as the
    // pinyin they read as; the preedit shows that pinyin, or the keys.
    bool shuangpin = false;
    bool shuangpinShowsKeys = false;
    // Wubi: a full code with a single candidate commits it at once.
    bool wubiAutoCommit = true;
    // Emoji and symbols right after the word that names them.
    bool emoji = true;
    // The user's custom phrases at their places.
    bool customPhrases = true;
    // Each shown candidate's pinyin as its comment.
    bool showPinyin = false;
    // Keys that commit the first or the last character of the highlighted
    // word (以词定字); the key types itself when nothing is composed.
    std::u32string firstCharacterKeys = U"[";
    std::u32string lastCharacterKeys = U"]";
    // After a commit the words likely to come next are offered, this many.
    bool prediction = false;
    std::size_t predictionSize = 10;
};

// What a key did.
struct Outcome {
    bool consumed = false; // false: the key goes on to the application
    std::string commit;    // text for the application, before the key
    bool changed = false;  // what the accessors show has changed
};

// One candidate as shown.
struct Choice {
    std::string word;
    std::size_t length = 0; // bytes of the remaining letters it stands for
    bool asTyped = false;   // the letters themselves, offered as a word
    // An emoji or a custom phrase: committed as it is, never taught, never
    // part of a reading.
    bool extra = false;
    // Shown after the word: the Wubi keys still to type, or its pinyin (the
    // shown page only).
    std::string comment{};
};

// How letters are read: as pinyin, or as Wubi 86 codes.
enum class Method { Pinyin, Wubi };

// The best reading of the letters as a whole, in the current script: the
// engine's first candidate when it stands for all of them, otherwise the
// letters themselves.
std::string bestReading(const Engine &engine, const std::string &letters);

// The label shown after the script mode changed to `mode`.
const char *scriptLabel(int mode);

class Composer {
public:
    explicit Composer(const Engine &engine, Options options = {});

    Outcome press(const Key &key);
    // Chooses a candidate by its place in the whole list (a mouse click).
    Outcome select(std::size_t index);
    // The next script mode, shown until the next key.
    Outcome cycleScript();
    // Drops the composition and starts the quotation marks over: the input
    // context lost focus, was reset or left this input method.
    Outcome abandon();

    // Whether the engine composes whole inputs: picks, syllables, the inline
    // text and the labelled candidate panel come with it.
    bool composesWholeInput() const { return engine_.canCompose() && method_ != Method::Wubi; }
    bool composing() const { return !letters_.empty() || !picks_.empty(); }
    // Whether the candidates are the words predicted after the last commit:
    // nothing is composed, a digit commits one (frontend/prediction.cpp).
    bool predicting() const { return predicting_; }
    // The picked words followed by the remaining letters, split into
    // syllables when they read as pinyin: "我想hui'jia".
    std::string preedit() const;
    // The text a commit of the best candidates would give, in the current
    // script: what the application shows inline.
    std::string bestText() const;
    // The picked words followed by the remaining letters as typed, in the
    // current script: what Return commits.
    std::string typedText() const;
    const std::vector<Choice> &candidates() const { return candidates_; }
    std::size_t page() const { return page_; }
    std::size_t pageCount() const;
    std::size_t pageSize() const { return options_.pageSize; }
    const std::string &notice() const { return notice_; }
    const Options &options() const { return options_; }
    void setOptions(const Options &options);
    // Whether commits teach the engine: not in password and other private
    // fields.
    void setLearning(bool learning) { learning_ = learning; }
    Method method() const { return method_; }
    // Another method drops the composition.
    void setMethod(Method method);

private:
    enum class Verdict { NotMine, Consumed, Forward };
    struct Rule;
    static const Rule kRules[];

    struct Pick {
        std::string word;
        std::string letters; // as typed, apostrophes included
    };

    Verdict cycleScriptKey(const Key &key);
    Verdict togglePunctuation(const Key &key);
    Verdict removeCandidate(const Key &key);
    Verdict modifier(const Key &key);
    Verdict commandKey(const Key &key);
    Verdict upperCaseLetter(const Key &key);
    Verdict letter(const Key &key);
    Verdict schemeKey(const Key &key);
    Verdict wubiLetter(const Key &key);
    Verdict wubiPunctuation(const Key &key);
    Verdict wubiNextPage(const Key &key);
    Verdict wubiPreviousPage(const Key &key);
    Verdict backSpace(const Key &key);
    Verdict digit(const Key &key);
    Verdict space(const Key &key);
    Verdict returnKey(const Key &key);
    Verdict apostrophe(const Key &key);
    Verdict characterOfWord(const Key &key);
    Verdict punctuation(const Key &key);
    Verdict nextPage(const Key &key);
    Verdict previousPage(const Key &key);
    Verdict escape(const Key &key);
    Verdict otherKey(const Key &key);

    void refresh();
    void listQuery();
    void listComposition();
    void addExtras();
    void annotatePage();
    bool choose(std::size_t index);
    void commitChoice(const Choice &choice);
    void commitTyped();
    void commitBest();
    void clear();
    std::string pickedText() const;
    // What the engine composes for the letters: they themselves, or in
    // shuangpin the pinyin they read as.
    std::string composed() const;
    void predict();
    Verdict predictionKey(const Key &key);
    bool choosePrediction(std::size_t index);

    const Engine &engine_;
    FieldComposition composition_;
    bool learning_ = true;
    Method method_ = Method::Pinyin;
    Options options_;
    std::vector<Pick> picks_;
    std::string letters_; // typed after the last pick
    ShuangpinReading reading_; // of letters_, in shuangpin
    bool justPicked_ = false;
    bool predicting_ = false;
    std::vector<Choice> candidates_;
    std::size_t page_ = 0;
    std::string notice_;
    Outcome outcome_;
};

} // namespace mirvek::frontend

#endif
