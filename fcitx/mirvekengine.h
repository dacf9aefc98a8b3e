// The engine library as the addon sees it: loaded at run time, never linked.
#ifndef MIRVEK_FCITX_MIRVEKENGINE_H
#define MIRVEK_FCITX_MIRVEKENGINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvek {

// Loads libmirvek_ime.so with dlopen, binds its exports by name and owns one
// engine handle. Every call has a neutral answer while nothing is loaded, so
// a missing or broken library only degrades the input method.
class MirvekEngine {
public:
    MirvekEngine() = default;
    ~MirvekEngine();
    MirvekEngine(const MirvekEngine &) = delete;
    MirvekEngine &operator=(const MirvekEngine &) = delete;

    // Replaces whatever was loaded before. False leaves the wrapper unloaded.
    bool open(const std::string &libraryPath, const std::string &databasePath);
    void close();
    bool ok() const { return handle_ != nullptr; }

    std::string queryJson(const std::string &input) const;
    void learn(const std::string &key, const std::string &word) const;
    // 0 empty, 1 pinyin, 2 English, 3 single letter; a negative mode lets the
    // engine consult its dictionary.
    int classify(const std::string &text, int mode) const;
    std::string punct(uint32_t codePoint, bool reset) const;
    std::string toScript(const std::string &text) const;
    int scriptMode() const;
    int cycleScript() const;
    void punctReset() const;
    void setScript(int mode) const;
    // The fuzzy rules the engine read beside its dictionary or was given;
    // nullopt when it cannot say.
    std::optional<std::vector<std::string>> fuzzyRules() const;
    void setFuzzyRules(const std::string &rules) const;
    // Takes a word out of the candidates for good: forgotten when it was
    // taught under `key`, otherwise blacklisted. False when neither worked.
    bool removeWord(const std::string &key, const std::string &word) const;

private:
    using Handle = void *;
    using LoadFn = Handle (*)(const char *, int);
    using QueryFn = char *(*)(Handle, const char *);
    using LearnFn = void (*)(Handle, const char *, const char *);
    using FreeStringFn = void (*)(char *);
    using FreeFn = void (*)(Handle);
    using ClassifyFn = int32_t (*)(Handle, const char *);
    using ClassifyWithFn = int32_t (*)(Handle, const char *, int);
    using PunctFn = char *(*)(Handle, uint32_t, int);
    using PunctResetFn = void (*)(Handle);
    using ToScriptFn = char *(*)(Handle, const char *);
    using ScriptFn = int32_t (*)(Handle);
    using SetScriptFn = void (*)(Handle, int);
    using FuzzyFn = char *(*)(Handle);
    using SetFuzzyFn = int32_t (*)(Handle, const char *);
    using UserRemoveFn = int32_t (*)(Handle, const char *, const char *);
    using AddBlacklistFn = int32_t (*)(Handle, const char *, const char *);

    // Copies a result string and releases it; null reads as empty.
    std::string take(char *result) const;

    void *library_ = nullptr;
    Handle handle_ = nullptr;
    LoadFn load_ = nullptr;
    QueryFn query_ = nullptr;
    LearnFn learn_ = nullptr;
    FreeStringFn freeString_ = nullptr;
    FreeFn free_ = nullptr;
    ClassifyFn classify_ = nullptr;
    ClassifyWithFn classifyWith_ = nullptr;
    PunctFn punct_ = nullptr;
    PunctResetFn punctReset_ = nullptr;
    ToScriptFn toScript_ = nullptr;
    ScriptFn script_ = nullptr;
    ScriptFn cycleScript_ = nullptr;
    SetScriptFn setScript_ = nullptr;
    FuzzyFn fuzzy_ = nullptr;
    SetFuzzyFn setFuzzy_ = nullptr;
    UserRemoveFn userRemove_ = nullptr;
    AddBlacklistFn addBlacklist_ = nullptr;
};

// The "word" values of a query result, in order, duplicates kept. Reads the
// compact JSON by plain search: a backslash takes the next byte literally.
std::vector<std::string> extractWords(const std::string &json);

} // namespace mirvek

#endif
