/*
 * Wraps the run-time loaded engine library. `open` binds each export by name into its
 * function-pointer slot and loads one handle from the database file; `close` frees the handle,
 * unloads the library and clears every slot. Each query method checks the handle and its own
 * optional slot first, and falls back to a neutral answer when either is missing. Strings the
 * library returns pass through `take`, which copies them and then frees them with the library's
 * own function. `extractWords` reads word values out of query JSON without a parser.
 */
#include "mirvekengine.h"

#include <dlfcn.h>

#include <string_view>

#include <nlohmann/json.hpp>

namespace mirvek {

namespace {

// `dlsym` gives null for an export the library lacks, so the slot is left null and the methods
// that use it fall back.
template <typename Fn>
void bind(void *library, const char *name, Fn &slot) {
    slot = reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

MirvekEngine::~MirvekEngine() { close(); }

bool MirvekEngine::open(const std::string &libraryPath,
                        const std::string &databasePath) {
    // Reopening first frees the previous handle and library, so at most one of each is held.
    close();
    // `RTLD_NOW` resolves all symbols at load time, so a library with broken dependencies fails
    // here rather than at a later call.
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW);
    if (!library_) {
        return false;
    }
    bind(library_, "mirvek_ime_load", load_);
    bind(library_, "mirvek_ime_query", query_);
    bind(library_, "mirvek_ime_learn", learn_);
    bind(library_, "mirvek_ime_free_string", freeString_);
    bind(library_, "mirvek_ime_free", free_);
    bind(library_, "mirvek_ime_classify", classify_);
    bind(library_, "mirvek_ime_classify_with", classifyWith_);
    bind(library_, "mirvek_ime_punct", punct_);
    bind(library_, "mirvek_ime_punct_reset", punctReset_);
    // Libraries older than the script modes only offered the one-way name.
    bind(library_, "mirvek_ime_to_script", toScript_);
    if (!toScript_) {
        bind(library_, "mirvek_ime_to_trad", toScript_);
    }
    bind(library_, "mirvek_ime_script", script_);
    bind(library_, "mirvek_ime_cycle_script", cycleScript_);
    bind(library_, "mirvek_ime_set_script", setScript_);
    bind(library_, "mirvek_ime_fuzzy", fuzzy_);
    bind(library_, "mirvek_ime_set_fuzzy", setFuzzy_);
    bind(library_, "mirvek_ime_user_remove", userRemove_);
    bind(library_, "mirvek_ime_add_blacklist", addBlacklist_);
    // Only these five exports are required. The rest may stay null, and each method checks its
    // slot before calling it.
    if (!load_ || !query_ || !learn_ || !freeString_ || !free_) {
        close();
        return false;
    }
    // If loading fails, `close` runs, so `ok()` reports false and every method gives its neutral
    // answer.
    handle_ = load_(databasePath.c_str(), 0);
    if (!handle_) {
        close();
        return false;
    }
    return true;
}

void MirvekEngine::close() {
    // The handle is released only through the library's own free function. `free_` can be null
    // here when `close` runs from a failed `open`.
    if (handle_ && free_) {
        free_(handle_);
    }
    handle_ = nullptr;
    if (library_) {
        dlclose(library_);
        library_ = nullptr;
    }
    load_ = nullptr;
    query_ = nullptr;
    learn_ = nullptr;
    freeString_ = nullptr;
    free_ = nullptr;
    classify_ = nullptr;
    classifyWith_ = nullptr;
    punct_ = nullptr;
    punctReset_ = nullptr;
    toScript_ = nullptr;
    script_ = nullptr;
    cycleScript_ = nullptr;
    setScript_ = nullptr;
    fuzzy_ = nullptr;
    setFuzzy_ = nullptr;
    userRemove_ = nullptr;
    addBlacklist_ = nullptr;
}

// Only reached with a live handle, and `open` refuses a library without `freeString_`, so the
// release call always has a target.
std::string MirvekEngine::take(char *result) const {
    if (!result) {
        return {};
    }
    std::string copy(result);
    freeString_(result);
    return copy;
}

std::string MirvekEngine::queryJson(const std::string &input) const {
    if (!handle_) {
        return {};
    }
    return take(query_(handle_, input.c_str()));
}

void MirvekEngine::learn(const std::string &key,
                         const std::string &word) const {
    if (handle_) {
        learn_(handle_, key.c_str(), word.c_str());
    }
}

// Unloaded, this answers 1 (pinyin). Without `classifyWith_`, `mode` is dropped and the older
// single-argument export decides.
int MirvekEngine::classify(const std::string &text, int mode) const {
    if (!handle_) {
        return 1;
    }
    if (classifyWith_) {
        return classifyWith_(handle_, text.c_str(), mode);
    }
    if (classify_) {
        return classify_(handle_, text.c_str());
    }
    return 1;
}

std::string MirvekEngine::punct(uint32_t codePoint, bool reset) const {
    if (!handle_ || !punct_) {
        return {};
    }
    return take(punct_(handle_, codePoint, reset ? 1 : 0));
}

// A null or empty result keeps the input, so a failed conversion never blanks the text.
std::string MirvekEngine::toScript(const std::string &text) const {
    if (!handle_ || !toScript_ || text.empty()) {
        return text;
    }
    char *result = toScript_(handle_, text.c_str());
    if (!result) {
        return text;
    }
    std::string converted = take(result);
    return converted.empty() ? text : converted;
}

int MirvekEngine::scriptMode() const {
    if (!handle_ || !script_) {
        return 0;
    }
    return script_(handle_);
}

// Without a cycling export, the mode does not change and the current one is returned.
int MirvekEngine::cycleScript() const {
    if (!handle_) {
        return 0;
    }
    if (cycleScript_) {
        return cycleScript_(handle_);
    }
    return scriptMode();
}

void MirvekEngine::punctReset() const {
    if (!handle_) {
        return;
    }
    if (punctReset_) {
        punctReset_(handle_);
    } else if (punct_) {
        // Code point 0 with reset maps nothing and clears the quote pairing.
        take(punct_(handle_, 0, 1));
    }
}

void MirvekEngine::setScript(int mode) const {
    if (handle_ && setScript_) {
        setScript_(handle_, mode);
    }
}

std::optional<std::vector<std::string>> MirvekEngine::fuzzyRules() const {
    if (!handle_ || !fuzzy_) {
        return std::nullopt;
    }
    // Parsing without exceptions turns invalid or empty JSON into a discarded value, which fails
    // the array check below. For example, `["a",1]` yields just "a".
    const auto rules =
        nlohmann::json::parse(take(fuzzy_(handle_)), nullptr, false);
    if (!rules.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto &rule : rules) {
        if (rule.is_string()) {
            names.push_back(rule.get<std::string>());
        }
    }
    return names;
}

void MirvekEngine::setFuzzyRules(const std::string &rules) const {
    if (handle_ && setFuzzy_) {
        setFuzzy_(handle_, rules.c_str());
    }
}

bool MirvekEngine::removeWord(const std::string &key,
                              const std::string &word) const {
    if (!handle_) {
        return false;
    }
    // Only a positive count counts as success. When the user removal finds nothing, the word is
    // blacklisted instead.
    if (userRemove_ && userRemove_(handle_, key.c_str(), word.c_str()) > 0) {
        return true;
    }
    return addBlacklist_ &&
           addBlacklist_(handle_, word.c_str(), "removed while typing") > 0;
}

// For example, `{"word":"a\"b"}` yields `a"b`. An empty value is skipped. An unclosed value is
// still kept if it is not empty, and the scan then stops.
std::vector<std::string> extractWords(const std::string &json) {
    constexpr std::string_view marker = R"("word":")";
    std::vector<std::string> words;
    size_t pos = 0;
    while ((pos = json.find(marker, pos)) != std::string::npos) {
        std::string word;
        size_t i = pos + marker.size();
        bool closed = false;
        while (i < json.size()) {
            const char c = json[i];
            if (c == '\\' && i + 1 < json.size()) {
                word.push_back(json[i + 1]);
                i += 2;
            } else if (c == '"') {
                closed = true;
                ++i;
                break;
            } else {
                word.push_back(c);
                ++i;
            }
        }
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
        if (!closed) {
            break;
        }
        // The next search starts after the closing quote, so a marker inside a word already read
        // is not matched again.
        pos = i;
    }
    return words;
}

} // namespace mirvek
