// Stand-in engine libraries for the addon's tests. One source, several
// shapes, chosen by STUB_SHAPE:
//   1 full     every export the addon binds, answering like the fixture
//              dictionary of the addon tests (nihao, shi, toufa, hello)
//   2 minimal  only the five required exports
//   3 legacy   required plus the older optional names: mirvek_ime_classify,
//              mirvek_ime_to_trad, mirvek_ime_punct and mirvek_ime_script
//   4 broken   mirvek_ime_learn missing
//   5 compose  the full shape and mirvek_ime_compose, with canned answers
//              for the inputs of the composing tests
// Besides the engine exports, stub_log() tells what the addon called and
// stub_outstanding() how many result strings were not released yet; the
// tests reach them by opening the same library.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Handle {
    // The legacy shape starts in mode 2 so that a cycle falling back to the
    // current mode is told apart from a neutral 0.
    int script = STUB_SHAPE == 3 ? 2 : 0;
    bool doubleOpen = false;
    bool singleOpen = false;
};

// What the tests observe; shared by every handle, like the user database.
std::string callLog;
long outstanding = 0;
std::vector<std::pair<std::string, std::string>> learned;

char *result(const std::string &text) {
    ++outstanding;
    return strdup(text.c_str());
}

std::string jsonEscape(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::vector<std::string> dictionary(const std::string &input) {
    if (input == "nihao") {
        return {"你好", "拟好"};
    }
    if (input == "shi") {
        return {"是", "时", "事", "十", "使", "世",
                "市", "式", "师", "诗", "石", "室"};
    }
    if (input == "toufa") {
        return {"头发"};
    }
    if (input == "many") {
        std::vector<std::string> words;
        for (int i = 0; i < 60; ++i) {
            words.push_back("词" + std::to_string(i));
        }
        return words;
    }
    if (input == "dup") {
        return {"甲", "乙", "甲", "丙", "乙"};
    }
    if (input == "quote") {
        return {"a\"b\\c", "" /* an empty word is not shown */, "丁"};
    }
    if (input == "beij") {
        return {"北京", "背景", "北极"};
    }
    return {};
}

} // namespace

STUB_EXPORT const char *stub_log() { return callLog.c_str(); }
STUB_EXPORT long stub_outstanding() { return outstanding; }

STUB_EXPORT void *mirvek_ime_load(const char *path, int sqlite_only) {
    callLog += "load(" + std::string(path) + "," + std::to_string(sqlite_only) + ");";
    const size_t n = std::strlen(path);
    if (n >= 8 && std::strcmp(path + n - 8, "/fail.db") == 0) {
        return nullptr;
    }
    return new Handle;
}

STUB_EXPORT void mirvek_ime_free(void *handle) {
    callLog += "free;";
    delete static_cast<Handle *>(handle);
}

STUB_EXPORT void mirvek_ime_free_string(char *s) {
    if (s) {
        --outstanding;
        free(s);
    }
}

// Taught words first, oldest first, as the real engine ranks them.
STUB_EXPORT char *mirvek_ime_query(void *, const char *input) {
    const std::string key = input;
    if (key == "null") {
        return nullptr;
    }
    std::vector<std::string> words;
    for (const auto &[k, w] : learned) {
        if (k == key) {
            words.push_back(w);
        }
    }
    for (const auto &w : dictionary(key)) {
        words.push_back(w);
    }
    std::string json = "[";
    for (size_t i = 0; i < words.size(); ++i) {
        json += (i ? "," : "");
        json += R"({"weight":1,"word":")" + jsonEscape(words[i]) + "\"}";
    }
    return result(json + "]");
}

// The spellings the composing tests look at; any other letters as one
// complete syllable.
STUB_EXPORT char *mirvek_ime_split_syllables(const char *letters, int32_t *complete) {
    static const struct {
        const char *letters;
        const char *spelt; // "": no pinyin
        bool complete;
    } canned[] = {
        {"woxianghuijia", "wo'xiang'hui'jia", true},
        {"xianghuijia", "xiang'hui'jia", true},
        {"huijia", "hui'jia", true},
        {"beij", "bei'j", false},
        {"windows", "", false},
    };
    for (const auto &c : canned) {
        if (std::strcmp(letters, c.letters) == 0) {
            *complete = c.complete;
            return result(c.spelt);
        }
    }
    *complete = 1;
    return result(letters);
}

#if STUB_SHAPE != 4
STUB_EXPORT void mirvek_ime_learn(void *, const char *key, const char *word) {
    callLog += "learn(" + std::string(key) + "," + word + ");";
    for (const auto &entry : learned) {
        if (entry.first == key && entry.second == word) {
            return;
        }
    }
    learned.emplace_back(key, word);
}
#endif

#if STUB_SHAPE == 1 || STUB_SHAPE == 5
// The two calls the addon tests use to look at the shared learned words.
STUB_EXPORT int32_t mirvek_ime_user_clear(void *) {
    learned.clear();
    return 1;
}

STUB_EXPORT char *mirvek_ime_user_list(void *) {
    std::string json = "[";
    for (size_t i = 0; i < learned.size(); ++i) {
        json += (i ? "," : "");
        json += R"({"key":")" + jsonEscape(learned[i].first) +
                R"(","seq":)" + std::to_string(i + 1) + R"(,"value":")" +
                jsonEscape(learned[i].second) + R"(","weight":1})";
    }
    return result(json + "]");
}

STUB_EXPORT int32_t mirvek_ime_classify_with(void *, const char *text, int mode) {
    callLog += "classify_with(" + std::string(text) + "," + std::to_string(mode) + ");";
    const size_t n = std::strlen(text);
    if (n == 0) {
        return 0;
    }
    if (n == 1) {
        return 3;
    }
    const std::string input = text;
    return input == "hello" || input == "beij" || input == "windows" ? 2 : 1;
}

STUB_EXPORT void mirvek_ime_punct_reset(void *handle) {
    auto *h = static_cast<Handle *>(handle);
    h->doubleOpen = h->singleOpen = false;
}

STUB_EXPORT int32_t mirvek_ime_cycle_script(void *handle) {
    auto *h = static_cast<Handle *>(handle);
    h->script = (h->script + 1) % 3;
    return h->script;
}
#endif

#if STUB_SHAPE != 2 && STUB_SHAPE != 4
STUB_EXPORT int32_t mirvek_ime_classify(void *, const char *text) {
    callLog += "classify(" + std::string(text) + ");";
    return 2;
}

// Enough of the real punctuation table for the tests.
STUB_EXPORT char *mirvek_ime_punct(void *handle, uint32_t code, int reset) {
    auto *h = static_cast<Handle *>(handle);
    callLog += "punct(" + std::to_string(code) + "," + std::to_string(reset) + ");";
    if (reset) {
        h->doubleOpen = h->singleOpen = false;
    }
    switch (code) {
    case ',':
        return result("，");
    case '.':
        return result("。");
    case '!':
        return result("！");
    case ';':
        return result("；");
    case '"':
        h->doubleOpen = !h->doubleOpen;
        return result(h->doubleOpen ? "“" : "”");
    case '\'':
        h->singleOpen = !h->singleOpen;
        return result(h->singleOpen ? "‘" : "’");
    default:
        return nullptr;
    }
}

STUB_EXPORT int32_t mirvek_ime_script(void *handle) {
    return static_cast<Handle *>(handle)->script;
}

// Mode 1 turns 头发 into 頭髮 and mode 2 back; "null" and "empty" probe the
// addon's handling of a missing or empty answer.
STUB_EXPORT char *
#if STUB_SHAPE != 3
mirvek_ime_to_script
#else
mirvek_ime_to_trad
#endif
    (void *handle, const char *text) {
    const int mode = static_cast<Handle *>(handle)->script;
    std::string out = text;
    callLog += "to_script(" + out + ");";
    if (out == "null") {
        return nullptr;
    }
    if (out == "empty") {
        return result("");
    }
    const std::string simplified = "头发", traditional = "頭髮";
    if (mode == 1 && out == simplified) {
        out = traditional;
    } else if (mode == 2 && out == traditional) {
        out = simplified;
    } else if (out == "plain") {
        out = "converted";
    }
    return result(out);
}
#endif

#if STUB_SHAPE == 5
// Taught words first, then the canned candidates of the input, each with the
// bytes of the input it stands for; any other input answers as the query
// does, every word standing for all of it.
STUB_EXPORT char *mirvek_ime_compose(void *, const char *input) {
    const std::string key = input;
    callLog += "compose(" + key + ");";
    struct Entry {
        const char *input;
        std::vector<std::pair<std::string, size_t>> candidates;
    };
    static const Entry canned[] = {
        {"woxianghuijia", {{"我想回家", 13}, {"我想", 7}, {"我", 2}, {"窝", 2}}},
        {"xianghuijia", {{"想回家", 11}, {"想", 5}, {"向", 5}}},
        {"huijia", {{"回家", 6}, {"回", 3}}},
        {"xi'an", {{"西安", 5}, {"西", 2}}},
        {"an", {{"安", 2}}},
        {"xian", {{"先", 4}, {"西安", 4}}},
        // The engine places an English word's letters itself.
        {"hello", {{"合理了哦", 5}, {"hello", 5}, {"合理", 3}}},
        // One word for two leading parts of different lengths.
        {"anzhuang", {{"安装", 8}, {"按", 2}, {"按", 1}}},
    };
    std::vector<std::pair<std::string, size_t>> candidates;
    for (const auto &[k, w] : learned) {
        if (k == key) {
            candidates.emplace_back(w, key.size());
        }
    }
    bool found = false;
    for (const auto &entry : canned) {
        if (key == entry.input) {
            candidates.insert(candidates.end(), entry.candidates.begin(), entry.candidates.end());
            found = true;
        }
    }
    if (!found) {
        for (const auto &w : dictionary(key)) {
            candidates.emplace_back(w, key.size());
        }
    }
    std::string json = "[";
    for (size_t i = 0; i < candidates.size(); ++i) {
        json += (i ? "," : "");
        const bool whole = candidates[i].second == key.size();
        json += R"({"kind":")" + std::string(whole ? "word" : "prefix") + R"(","len":)" +
                std::to_string(candidates[i].second) + R"(,"word":")" + jsonEscape(candidates[i].first) + "\"}";
    }
    return result(json + "]");
}
#endif

#if STUB_SHAPE == 5
// Compositions as the engine keeps them: the picks in order, and a commit
// teaching each pick, the last word and the whole text as the engine does,
// so the tests see what the addon told the composition.
namespace {
struct Composition {
    void *handle;
    std::vector<std::pair<std::string, std::string>> picks;
};

std::string trimApostrophes(const std::string &letters) {
    const auto first = letters.find_first_not_of('\'');
    return first == std::string::npos ? std::string()
                                      : letters.substr(first, letters.find_last_not_of('\'') - first + 1);
}

void teach(const std::string &key, const std::string &word) {
    if (!trimApostrophes(key).empty()) {
        mirvek_ime_learn(nullptr, trimApostrophes(key).c_str(), word.c_str());
    }
}

// A picked part is taught only when it is more than one character.
void teachPart(const std::string &key, const std::string &word) {
    const auto chars = std::count_if(word.begin(), word.end(), [](char c) { return (c & 0xC0) != 0x80; });
    if (chars > 1) {
        teach(key, word);
    }
}
} // namespace

STUB_EXPORT void *mirvek_ime_composition_new(void *handle) { return new Composition{handle, {}}; }
STUB_EXPORT void mirvek_ime_composition_free(void *, void *composition) {
    delete static_cast<Composition *>(composition);
}
STUB_EXPORT char *mirvek_ime_composition_compose(void *composition, const char *input) {
    return mirvek_ime_compose(static_cast<Composition *>(composition)->handle, input);
}
STUB_EXPORT void mirvek_ime_composition_pick(void *composition, const char *key, const char *word) {
    static_cast<Composition *>(composition)->picks.emplace_back(key, word);
}
STUB_EXPORT void mirvek_ime_composition_unpick(void *composition) {
    auto &picks = static_cast<Composition *>(composition)->picks;
    if (!picks.empty()) {
        picks.pop_back();
    }
}
STUB_EXPORT void mirvek_ime_composition_commit(void *composition, const char *key, const char *word, int learn) {
    auto &picks = static_cast<Composition *>(composition)->picks;
    callLog += "commit(" + std::string(key) + "," + (word ? word : "-") + "," + std::to_string(learn) + ");";
    if (learn) {
        std::string keys, text;
        for (const auto &[k, w] : picks) {
            teachPart(k, w);
            keys += k;
            text += w;
        }
        if (word) {
            if (!picks.empty()) {
                teachPart(key, word);
            }
            teach(keys + key, text + word);
        }
    }
    picks.clear();
}
STUB_EXPORT void mirvek_ime_composition_reset(void *composition) {
    static_cast<Composition *>(composition)->picks.clear();
}
#endif
