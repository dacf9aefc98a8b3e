/*
 * Gathers the engine library's exports into an EngineApi table by name, then reaches a handle
 * through an Engine whose calls mostly check both the handle and the needed export and otherwise
 * fall back to a neutral answer or an older export. Every string the library returns passes
 * through take, which copies it and releases it, so callers only ever hold std::string.
 * FieldComposition keeps a reference to an Engine and makes its composition lazily through it,
 * remaking it once the Engine's serial changes. When the composition exports are missing, it
 * routes compose and commit to the handle-wide calls instead.
 */
#include "frontend/engine.h"

#include "frontend/answers.h"

namespace mirvek::frontend {

namespace {

// The slot is overwritten even when the lookup answers null, so a missing name leaves it null,
// which is what the Engine methods test before calling.
template <typename Fn>
void bind(const std::function<void *(const char *)> &symbol, const char *name, Fn &slot) {
    slot = reinterpret_cast<Fn>(symbol(name));
}

} // namespace

// Every slot starts null from EngineApi's initializers, and each name is looked up once.
// hasRequired is not checked here, so the caller must check the returned table before loading a
// handle through it.
EngineApi bindByName(const std::function<void *(const char *)> &symbol) {
    EngineApi api;
    bind(symbol, "mirvek_ime_load", api.load);
    bind(symbol, "mirvek_ime_free", api.free);
    bind(symbol, "mirvek_ime_free_string", api.freeString);
    bind(symbol, "mirvek_ime_query", api.query);
    bind(symbol, "mirvek_ime_learn", api.learn);
    bind(symbol, "mirvek_ime_classify", api.classify);
    bind(symbol, "mirvek_ime_classify_with", api.classifyWith);
    bind(symbol, "mirvek_ime_punct", api.punct);
    bind(symbol, "mirvek_ime_punct_reset", api.punctReset);
    // Libraries older than the script modes only offered the one-way name.
    bind(symbol, "mirvek_ime_to_script", api.toScript);
    // The older name is looked up only when the newer one is absent, so a library exporting both
    // binds the newer. Both fill the same slot, so Engine::toScript works with either.
    if (!api.toScript) {
        bind(symbol, "mirvek_ime_to_trad", api.toScript);
    }
    bind(symbol, "mirvek_ime_script", api.script);
    bind(symbol, "mirvek_ime_cycle_script", api.cycleScript);
    bind(symbol, "mirvek_ime_compose", api.compose);
    bind(symbol, "mirvek_ime_set_script", api.setScript);
    bind(symbol, "mirvek_ime_fuzzy", api.fuzzy);
    bind(symbol, "mirvek_ime_set_fuzzy", api.setFuzzy);
    bind(symbol, "mirvek_ime_set_sentences", api.setSentences);
    bind(symbol, "mirvek_ime_user_remove", api.userRemove);
    bind(symbol, "mirvek_ime_add_blacklist", api.addBlacklist);
    bind(symbol, "mirvek_ime_composition_new", api.compositionNew);
    bind(symbol, "mirvek_ime_composition_free", api.compositionFree);
    bind(symbol, "mirvek_ime_composition_compose", api.compositionCompose);
    bind(symbol, "mirvek_ime_composition_pick", api.compositionPick);
    bind(symbol, "mirvek_ime_composition_unpick", api.compositionUnpick);
    bind(symbol, "mirvek_ime_composition_commit", api.compositionCommit);
    bind(symbol, "mirvek_ime_composition_reset", api.compositionReset);
    bind(symbol, "mirvek_ime_split_syllables", api.splitSyllables);
    bind(symbol, "mirvek_ime_set_shuangpin", api.setShuangpin);
    bind(symbol, "mirvek_ime_shuangpin", api.shuangpin);
    bind(symbol, "mirvek_ime_shuangpin_to_pinyin", api.shuangpinToPinyin);
    bind(symbol, "mirvek_ime_last_error", api.lastError);
    bind(symbol, "mirvek_ime_wubi_candidates", api.wubiCandidates);
    bind(symbol, "mirvek_ime_wubi_pinyin", api.wubiPinyin);
    bind(symbol, "mirvek_ime_wubi_learn", api.wubiLearn);
    bind(symbol, "mirvek_ime_emoji", api.emoji);
    bind(symbol, "mirvek_ime_custom_phrase_path", api.customPhrasePath);
    bind(symbol, "mirvek_ime_set_custom_phrases", api.setCustomPhrases);
    bind(symbol, "mirvek_ime_custom_phrases", api.customPhrases);
    bind(symbol, "mirvek_ime_pinyin_for", api.pinyinFor);
    bind(symbol, "mirvek_ime_composition_predict", api.compositionPredict);
    bind(symbol, "mirvek_ime_composition_follow", api.compositionFollow);
    return api;
}

// The counter is shared by every Engine and advances only for a non-null handle. Engines built
// with handles A, null and B get serials 1, 0 and 2, so a FieldComposition can tell B from A even
// at the same address.
Engine::Engine(const EngineApi &api, mirvek_ime *handle) : api_(api), handle_(handle) {
    static std::uint64_t lastSerial = 0;
    serial_ = handle ? ++lastSerial : 0;
}

// The copy is made before the release because the buffer belongs to the library. Each library
// result must reach this exactly once. A null result returns "" without calling freeString.
std::string Engine::take(char *result) const {
    if (!result) {
        return {};
    }
    std::string copy(result);
    api_.freeString(result);
    return copy;
}

std::string Engine::query(const std::string &input) const {
    // api_.query is called without its own null check, so it relies on the table passing
    // hasRequired whenever a handle is set.
    return handle_ ? take(api_.query(handle_, input.c_str())) : std::string();
}

std::string Engine::compose(const std::string &input) const {
    return canCompose() ? take(api_.compose(handle_, input.c_str())) : std::string();
}

void Engine::learn(const std::string &key, const std::string &word) const {
    if (handle_) {
        api_.learn(handle_, key.c_str(), word.c_str());
    }
}

// classifyWith is preferred because only it passes `mode`. The older classify drops the mode, so a
// negative mode has no effect there. With neither export, or no handle, the text is taken as
// pinyin.
int Engine::classify(const std::string &text, int mode) const {
    if (handle_ && api_.classifyWith) {
        return api_.classifyWith(handle_, text.c_str(), mode);
    }
    if (handle_ && api_.classify) {
        return api_.classify(handle_, text.c_str());
    }
    return MIRVEK_IME_INPUT_PINYIN;
}

std::string Engine::punct(uint32_t codePoint, bool reset) const {
    if (!handle_ || !api_.punct) {
        return {};
    }
    return take(api_.punct(handle_, codePoint, reset ? 1 : 0));
}

// In the fallback, the string that punct answers is unused but still goes through take so that it
// is released.
void Engine::punctReset() const {
    if (!handle_) {
        return;
    }
    if (api_.punctReset) {
        api_.punctReset(handle_);
    } else if (api_.punct) {
        // Code point 0 with reset maps nothing and clears the quote pairing.
        take(api_.punct(handle_, 0, 1));
    }
}

// Both an empty input and an empty answer (a null or failed conversion) give back the original
// text, so a failed conversion shows the text unconverted rather than erasing it.
std::string Engine::toScript(const std::string &text) const {
    if (!handle_ || !api_.toScript || text.empty()) {
        return text;
    }
    const std::string converted = take(api_.toScript(handle_, text.c_str()));
    return converted.empty() ? text : converted;
}

int Engine::scriptMode() const {
    return handle_ && api_.script ? api_.script(handle_) : 0;
}

// Without the export the mode cannot change, so the current mode is reported as the result.
int Engine::cycleScript() const {
    if (handle_ && api_.cycleScript) {
        return api_.cycleScript(handle_);
    }
    return scriptMode();
}

void Engine::setScript(int mode) const {
    if (handle_ && api_.setScript) {
        api_.setScript(handle_, mode);
    }
}

// The answer is handed to readNames, and its optional result is passed on as it stands.
std::optional<std::vector<std::string>> Engine::fuzzyRules() const {
    if (!handle_ || !api_.fuzzy) {
        return std::nullopt;
    }
    return readNames(take(api_.fuzzy(handle_)));
}

void Engine::setSentences(std::size_t count) const {
    if (handle_ && api_.setSentences) {
        api_.setSentences(handle_, static_cast<int32_t>(count));
    }
}

void Engine::setFuzzyRules(const std::string &rules) const {
    if (handle_ && api_.setFuzzy) {
        api_.setFuzzy(handle_, rules.c_str());
    }
}

// A positive answer from userRemove means the word was forgotten under `key`. Zero or a negative
// answer falls through to the blacklist, which takes only the word and a fixed reason, and also
// counts only with a positive answer.
bool Engine::removeWord(const std::string &key, const std::string &word) const {
    if (!handle_) {
        return false;
    }
    if (api_.userRemove && api_.userRemove(handle_, key.c_str(), word.c_str()) > 0) {
        return true;
    }
    return api_.addBlacklist && api_.addBlacklist(handle_, word.c_str(), "removed while typing") > 0;
}

// Only a composition made under the current handle is freed. One left from a replaced engine is
// not passed to the new handle. The Engine must outlive this object, since only a reference to it
// is held.
FieldComposition::~FieldComposition() {
    if (composition_ && serial_ == engine_.serial_) {
        engine_.api_.compositionFree(engine_.handle_, composition_);
    }
}

// A composition is made on first use, and again when the serial moved (say from 1 to 2 after the
// engine was replaced). If compositionNew answers null, composition_ stays null and the next call
// tries again.
mirvek_ime_composition *FieldComposition::get() {
    if (!engine_.handle_ || !engine_.api_.hasCompositions()) {
        return nullptr;
    }
    if (!composition_ || serial_ != engine_.serial_) {
        composition_ = engine_.api_.compositionNew(engine_.handle_);
        serial_ = engine_.serial_;
    }
    return composition_;
}

// The fallback, Engine::compose, itself answers "" when the handle or the compose export is
// missing.
std::string FieldComposition::compose(const std::string &letters) {
    if (mirvek_ime_composition *composition = get()) {
        return engine_.take(engine_.api_.compositionCompose(composition, letters.c_str()));
    }
    return engine_.compose(letters);
}

void FieldComposition::pick(const std::string &key, const std::string &word) {
    if (mirvek_ime_composition *composition = get()) {
        engine_.api_.compositionPick(composition, key.c_str(), word.c_str());
    }
}

void FieldComposition::unpick() {
    if (mirvek_ime_composition *composition = get()) {
        engine_.api_.compositionUnpick(composition);
    }
}

// A missing word goes to the library as null. In the fallback only a chosen word with `learn` is
// taught, and letters committed as typed teach nothing.
void FieldComposition::commit(const std::string &key, const std::optional<std::string> &word, bool learn) {
    if (mirvek_ime_composition *composition = get()) {
        engine_.api_.compositionCommit(composition, key.c_str(), word ? word->c_str() : nullptr, learn ? 1 : 0);
    } else if (word && learn) {
        engine_.learn(key, *word);
    }
}

void FieldComposition::reset() {
    if (mirvek_ime_composition *composition = get()) {
        engine_.api_.compositionReset(composition);
    }
}

// The predict export is tested before get, so a field is not given a composition just to learn
// that prediction is unavailable. Only the word of each parsed candidate is kept, in the parsed
// order.
std::vector<std::string> FieldComposition::predict(std::size_t count) {
    mirvek_ime_composition *composition = engine_.api_.compositionPredict ? get() : nullptr;
    if (!composition) {
        return {};
    }
    std::vector<std::string> words;
    const auto json = engine_.take(engine_.api_.compositionPredict(composition, static_cast<int32_t>(count)));
    for (auto &candidate : readCandidates(json, 0)) {
        words.push_back(std::move(candidate.word));
    }
    return words;
}

void FieldComposition::follow(const std::string &word, bool learn) {
    // As in predict, the export is checked first so that no composition is made for a call that
    // cannot happen.
    if (mirvek_ime_composition *composition = engine_.api_.compositionFollow ? get() : nullptr) {
        engine_.api_.compositionFollow(composition, word.c_str(), learn ? 1 : 0);
    }
}

// No handle is needed, because the split takes only the letters. A nonzero `complete` flag from
// the library becomes true. Empty letters give an empty spelling rather than nullopt.
std::optional<Engine::Spelling> Engine::spellSyllables(const std::string &letters) const {
    if (!api_.splitSyllables) {
        return std::nullopt;
    }
    int32_t complete = 0;
    Spelling spelling{take(api_.splitSyllables(letters.c_str(), &complete)), complete != 0};
    // Only empty letters spell as nothing; other letters then read as no pinyin.
    if (spelling.text.empty() && !letters.empty()) {
        return std::nullopt;
    }
    return spelling;
}

} // namespace mirvek::frontend
