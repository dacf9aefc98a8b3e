// The engine's exports as one table of typed pointers, and the calls the
// front ends make through it, each with a neutral answer when the export is
// missing, so an older or broken library only degrades typing.
#ifndef MIRVEK_FRONTEND_ENGINE_H
#define MIRVEK_FRONTEND_ENGINE_H

#include <mirvek_ime.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirvek::frontend {

struct EngineApi {
    decltype(&mirvek_ime_load) load = nullptr;
    decltype(&mirvek_ime_free) free = nullptr;
    decltype(&mirvek_ime_free_string) freeString = nullptr;
    decltype(&mirvek_ime_query) query = nullptr;
    decltype(&mirvek_ime_learn) learn = nullptr;
    decltype(&mirvek_ime_classify) classify = nullptr;
    decltype(&mirvek_ime_classify_with) classifyWith = nullptr;
    decltype(&mirvek_ime_punct) punct = nullptr;
    decltype(&mirvek_ime_punct_reset) punctReset = nullptr;
    decltype(&mirvek_ime_to_script) toScript = nullptr;
    decltype(&mirvek_ime_script) script = nullptr;
    decltype(&mirvek_ime_cycle_script) cycleScript = nullptr;
    // Whole-input composition: optional, absent from older libraries.
    decltype(&mirvek_ime_compose) compose = nullptr;
    decltype(&mirvek_ime_set_script) setScript = nullptr;
    decltype(&mirvek_ime_fuzzy) fuzzy = nullptr;
    decltype(&mirvek_ime_set_fuzzy) setFuzzy = nullptr;
    decltype(&mirvek_ime_set_sentences) setSentences = nullptr;
    decltype(&mirvek_ime_user_remove) userRemove = nullptr;
    decltype(&mirvek_ime_add_blacklist) addBlacklist = nullptr;
    // Compositions per input field: optional, absent from older libraries.
    decltype(&mirvek_ime_composition_new) compositionNew = nullptr;
    decltype(&mirvek_ime_composition_free) compositionFree = nullptr;
    decltype(&mirvek_ime_composition_compose) compositionCompose = nullptr;
    decltype(&mirvek_ime_composition_pick) compositionPick = nullptr;
    decltype(&mirvek_ime_composition_unpick) compositionUnpick = nullptr;
    decltype(&mirvek_ime_composition_commit) compositionCommit = nullptr;
    decltype(&mirvek_ime_composition_reset) compositionReset = nullptr;
    decltype(&mirvek_ime_split_syllables) splitSyllables = nullptr;
    // Shuangpin: optional, absent from older libraries.
    decltype(&mirvek_ime_set_shuangpin) setShuangpin = nullptr;
    decltype(&mirvek_ime_shuangpin) shuangpin = nullptr;
    decltype(&mirvek_ime_shuangpin_to_pinyin) shuangpinToPinyin = nullptr;
    decltype(&mirvek_ime_last_error) lastError = nullptr;
    // Wubi 86 typing: optional, absent from older libraries.
    decltype(&mirvek_ime_wubi_candidates) wubiCandidates = nullptr;
    decltype(&mirvek_ime_wubi_pinyin) wubiPinyin = nullptr;
    decltype(&mirvek_ime_wubi_learn) wubiLearn = nullptr;
    // Emoji, custom phrases and shown pinyin: optional, absent from older libraries.
    decltype(&mirvek_ime_emoji) emoji = nullptr;
    decltype(&mirvek_ime_custom_phrase_path) customPhrasePath = nullptr;
    decltype(&mirvek_ime_set_custom_phrases) setCustomPhrases = nullptr;
    decltype(&mirvek_ime_custom_phrases) customPhrases = nullptr;
    decltype(&mirvek_ime_pinyin_for) pinyinFor = nullptr;
    // Prediction after a commit: optional, absent from older libraries.
    decltype(&mirvek_ime_composition_predict) compositionPredict = nullptr;
    decltype(&mirvek_ime_composition_follow) compositionFollow = nullptr;

    // Without these five nothing can be typed.
    bool hasRequired() const {
        return load && free && freeString && query && learn;
    }
    bool hasCompositions() const {
        return compositionNew && compositionFree && compositionCompose && compositionPick && compositionUnpick &&
               compositionCommit && compositionReset;
    }
};

// Fills the table from `symbol(name)`, which answers null for a name the
// library does not export.
EngineApi bindByName(const std::function<void *(const char *)> &symbol);

// One engine handle seen through the table; it owns neither.
class Engine {
public:
    Engine() = default;
    Engine(const EngineApi &api, mirvek_ime *handle);

    bool ok() const { return handle_ != nullptr; }
    bool canCompose() const { return handle_ && api_.compose; }

    // JSON answers; "" when there is no answer.
    std::string query(const std::string &input) const;
    std::string compose(const std::string &input) const;
    void learn(const std::string &key, const std::string &word) const;
    // A negative mode lets the engine consult its dictionary.
    int classify(const std::string &text, int mode) const;
    std::string punct(uint32_t codePoint, bool reset) const;
    void punctReset() const;
    // The text in the current script; the text itself when there is no answer.
    std::string toScript(const std::string &text) const;
    int scriptMode() const;
    int cycleScript() const;
    void setScript(int mode) const;
    // The fuzzy rules in effect; nullopt when the engine cannot say.
    std::optional<std::vector<std::string>> fuzzyRules() const;
    // Rule names separated by blanks.
    void setFuzzyRules(const std::string &rules) const;
    // How many readings of the whole input compose offers as sentences.
    void setSentences(std::size_t count) const;
    // Takes a word out of the candidates for good: forgotten when it was
    // taught under `key`, otherwise blacklisted. False when neither worked.
    bool removeWord(const std::string &key, const std::string &word) const;
    // The letters with an apostrophe between syllables ("hui'jia"); nullopt
    // when they read as no pinyin or the engine cannot say.
    struct Spelling {
        std::string text;
        bool complete = true; // no syllable is left incomplete
    };
    std::optional<Spelling> spellSyllables(const std::string &letters) const;
    // Shuangpin (frontend/shuangpin_input.cpp). Reads keys in `scheme` (a
    // built-in id or a file path; "" for full pinyin); the reason when the
    // engine refused it, the scheme in effect then unchanged.
    std::optional<std::string> setShuangpin(const std::string &scheme) const;
    // The JSON answers of mirvek_ime_shuangpin and _shuangpin_to_pinyin; ""
    // when there is no answer.
    std::string shuangpin() const;
    std::string shuangpinToPinyin(const std::string &keys) const;

    // Wubi 86 answers (frontend/wubi_input.cpp): JSON, "" when there is none.
    std::string wubiCandidates(const std::string &code) const;
    std::string wubiPinyin(const std::string &pinyin) const;
    void wubiLearn(const std::string &code, const std::string &word) const;
    // The emoji and symbols named by exactly `word`; none without an answer.
    std::vector<std::string> emoji(const std::string &word) const;
    // Offers the phrases of the user's custom phrase file, or none.
    void useCustomPhrases(bool on) const;
    struct CustomPhrase {
        std::size_t order; // the place on the list, from 1
        std::string text;
    };
    // The custom phrases of exactly `key`, by place.
    std::vector<CustomPhrase> customPhrases(const std::string &key) const;
    // The dictionary's reading of a word, syllables apart ("xiao lian"); ""
    // when it has none.
    std::string pinyinOf(const std::string &word) const;

private:
    friend class FieldComposition;
    // Copies a result string and releases it; null reads as empty.
    std::string take(char *result) const;

    EngineApi api_;
    mirvek_ime *handle_ = nullptr;
    // Tells handles apart even when a new one takes a freed one's address.
    std::uint64_t serial_ = 0;
};

// The engine's composition for one input field, made when first needed and
// again once the engine behind the view was replaced (its compositions went
// with the old handle). Without the exports, the handle's own composition
// stands in and commits teach only the last word.
class FieldComposition {
public:
    explicit FieldComposition(const Engine &engine) : engine_(engine) {}
    ~FieldComposition();
    FieldComposition(const FieldComposition &) = delete;
    FieldComposition &operator=(const FieldComposition &) = delete;

    // The candidates' JSON; "" when there is no answer.
    std::string compose(const std::string &letters);
    void pick(const std::string &key, const std::string &word);
    void unpick();
    // No word: the letters were committed as typed.
    void commit(const std::string &key, const std::optional<std::string> &word, bool learn);
    void reset();
    // The words likely to follow the committed ones, best first; none when
    // the engine cannot predict.
    std::vector<std::string> predict(std::size_t count);
    // A predicted word was committed; with `learn`, the engine learns it
    // after the word before it.
    void follow(const std::string &word, bool learn);

private:
    // Null when the engine has no compositions.
    mirvek_ime_composition *get();

    const Engine &engine_;
    mirvek_ime_composition *composition_ = nullptr;
    std::uint64_t serial_ = 0; // of the engine the composition belongs to
};

} // namespace mirvek::frontend

#endif
