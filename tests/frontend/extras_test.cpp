// The composer's extras over a scripted engine: emoji after their words,
// custom phrases at their places, one character of a word, shown pinyin.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/composer.h"

namespace {

using namespace mirvek::frontend;

// What the scripted engine answers, and what it was asked to learn.
struct Script {
    // Answers for compose, keyed by the exact letters passed in; letters not in the map get an
    // empty JSON array.
    std::map<std::string, std::string> compose;
    // The emoji and pinyin maps are keyed by word, while custom is keyed by the typed letters.
    std::map<std::string, std::string> emoji;
    std::map<std::string, std::string> custom;
    std::map<std::string, std::string> pinyin;
    // Each (key, word) pair the composer asked the engine to learn, in call order; tests that
    // compare it clear it first.
    std::vector<std::pair<std::string, std::string>> learned;
    // Each word pinyinFor was called with, recorded even when the script has no pinyin for it.
    std::vector<std::string> pinyinAsked;
};
// A global because every api member is a captureless lambda; SetUp points it at the fixture's
// script and TearDown resets it to null.
Script *script = nullptr;

// Returns a strdup copy, so the composer must release it through freeString, which calls
// std::free; a missing key yields the default "[]".
char *answer(const std::map<std::string, std::string> &answers, const char *key, const char *none = "[]") {
    const auto found = answers.find(key);
    return strdup(found == answers.end() ? none : found->second.c_str());
}

// Every member reads the global script; load and free do nothing, and no member looks at the
// handle it is given.
EngineApi scriptedApi() {
    EngineApi api;
    api.load = [](const char *, int) -> mirvek_ime * { return nullptr; };
    api.free = [](mirvek_ime *) {};
    api.freeString = [](char *s) { std::free(s); };
    api.query = [](mirvek_ime *, const char *) { return strdup("[]"); };
    api.learn = [](mirvek_ime *, const char *key, const char *word) { script->learned.emplace_back(key, word); };
    api.compose = [](mirvek_ime *, const char *letters) { return answer(script->compose, letters); };
    // Every input is classified as pinyin, whatever its letters.
    api.classifyWith = [](mirvek_ime *, const char *, int) -> int32_t { return MIRVEK_IME_INPUT_PINYIN; };
    // Reports every input as complete and splits only "xiaolian", into "xiao'lian"; any other
    // letters come back unchanged.
    api.splitSyllables = [](const char *letters, int32_t *complete) {
        if (complete != nullptr) {
            *complete = 1;
        }
        return strdup(std::strcmp(letters, "xiaolian") == 0 ? "xiao'lian" : letters);
    };
    api.emoji = [](mirvek_ime *, const char *word) { return answer(script->emoji, word); };
    api.customPhrases = [](mirvek_ime *, const char *key) { return answer(script->custom, key); };
    // Unlike the other lookups this returns nullptr, not "[]", for a word the script does not
    // know.
    api.pinyinFor = [](mirvek_ime *, const char *word) -> char * {
        script->pinyinAsked.emplace_back(word);
        return script->pinyin.count(word) ? strdup(script->pinyin.at(word).c_str()) : nullptr;
    };
    return api;
}

class Extras : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any test body runs, since every engine call goes through the global.
        script = &script_;
        // For "xiaolian" the sentence and word cover all 8 letters, and the two prefixes cover
        // only the first 4.
        script_.compose = {
            {"xiaolian", R"([{"kind":"sentence","len":8,"word":"笑脸"},{"kind":"word","len":8,"word":"小脸"},)"
                         R"({"kind":"prefix","len":4,"word":"笑"},{"kind":"prefix","len":4,"word":"小"}])"},
            {"women", R"([{"kind":"sentence","len":5,"word":"我们"},{"kind":"prefix","len":2,"word":"我"}])"},
            {"womenhao", R"([{"kind":"sentence","len":8,"word":"我们好"},{"kind":"prefix","len":5,"word":"我们"},)"
                         R"({"kind":"prefix","len":2,"word":"我"}])"},
            {"hao", R"([{"kind":"sentence","len":3,"word":"好"}])"},
            {"mao", R"([{"kind":"sentence","len":3,"word":"猫"},{"kind":"word","len":3,"word":"毛"},)"
                    R"({"kind":"word","len":3,"word":"帽"}])"},
        };
        // 😀 is named by both 笑脸 and 小脸, which is what the first test relies on to show it only
        // once.
        script_.emoji = {{"笑脸", R"(["😀","😃"])"}, {"小脸", R"(["😀","🙂"])"}, {"笑", R"(["😂"])"},
                         {"猫", R"(["🐱"])"}, {"帽", R"(["🎩"])"}};
    }
    void TearDown() override { script = nullptr; }

    // Feeds each letter as a Character key and concatenates whatever each press committed.
    std::string type(Composer &composer, const std::string &letters) {
        std::string committed;
        for (const char c : letters) {
            committed += composer.press({Key::Kind::Character, static_cast<char32_t>(c)}).commit;
        }
        return committed;
    }
    static std::vector<std::string> words(const Composer &composer) {
        std::vector<std::string> out;
        for (const auto &choice : composer.candidates()) {
            out.push_back(choice.word);
        }
        return out;
    }

    Script script_;
    // An opaque non-null pointer only; script_ is declared first, so its address exists when this
    // member is initialized.
    mirvek_ime *const handle_ = reinterpret_cast<mirvek_ime *>(&script_);
    // Initialized after script_ and handle_ because members are constructed in declaration order.
    Engine engine_{scriptedApi(), handle_};
};

TEST_F(Extras, EmojiFollowTheWordsThatNameThemOnceEach) {
    Composer composer(engine_);
    // Trace: 笑脸 brings 😀 and 😃; 小脸 adds only 🙂, since 😀 is already listed; 笑 covers 4 of the 8
    // letters, so its 😂 is left out; 小 has no emoji.
    type(composer, "xiaolian");
    // 笑 stands for part of the letters only: its symbols would read the rest as nothing.
    EXPECT_EQ(words(composer), (std::vector<std::string>{"笑脸", "😀", "😃", "小脸", "🙂", "笑", "小"}));

    // With emoji off, only the engine's own four words remain, in the engine's order.
    Options off;
    off.emoji = false;
    Composer plain(engine_, off);
    type(plain, "xiaolian");
    EXPECT_EQ(words(plain), (std::vector<std::string>{"笑脸", "小脸", "笑", "小"}));
}

// With a page of 5, all three words are on page one, so both 🐱 and 🎩 appear; with a page of 1,
// only 猫 and 毛 fill the first two pages, so 帽 is never asked and 🎩 is missing.
TEST_F(Extras, OnlyTheWordsOfTheFirstTwoPagesAreAskedForEmoji) {
    const struct {
        std::size_t pageSize;
        std::vector<std::string> words;
    } cases[] = {
        {5, {"猫", "🐱", "毛", "帽", "🎩"}},
        {1, {"猫", "🐱", "毛", "帽"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pageSize);
        Options options;
        options.pageSize = c.pageSize;
        Composer composer(engine_, options);
        type(composer, "mao");
        EXPECT_EQ(words(composer), c.words);
    }
}

// Order is a 1-based place in the final list: order 2 puts XL second, before 笑脸's emoji; order 60
// lands at the end; order 0, no order and non-objects are dropped.
TEST_F(Extras, CustomPhrasesTakeTheirPlacesForTheirExactKey) {
    const struct {
        const char *phrases;
        std::vector<std::string> words;
    } cases[] = {
        {R"([{"order":2,"word":"XL"}])", {"笑脸", "XL", "😀", "😃", "小脸", "🙂", "笑", "小"}},
        {R"([{"order":1,"word":"first"},{"order":3,"word":"third"}])",
         {"first", "笑脸", "third", "😀", "😃", "小脸", "🙂", "笑", "小"}},
        {R"([{"order":60,"word":"past the end"}])", {"笑脸", "😀", "😃", "小脸", "🙂", "笑", "小", "past the end"}},
        {R"([{"order":0,"word":"no place"},{"word":"no order"},"not an object"])",
         {"笑脸", "😀", "😃", "小脸", "🙂", "笑", "小"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.phrases);
        script_.custom = {{"xiaolian", c.phrases}};
        Composer composer(engine_);
        type(composer, "xiaolian");
        EXPECT_EQ(words(composer), c.words);
    }
    // "xiaolia" is only a prefix of the typed letters, so its phrase is not offered.
    script_.custom = {{"xiaolia", R"([{"order":1,"word":"other key"}])"}};
    Composer composer(engine_);
    type(composer, "xiaolian");
    EXPECT_EQ(words(composer).front(), "笑脸");

    // With customPhrases off, the script's phrase for the exact key is ignored.
    Options off;
    off.customPhrases = false;
    script_.custom = {{"xiaolian", R"([{"order":1,"word":"XL"}])"}};
    Composer plain(engine_, off);
    type(plain, "xiaolian");
    EXPECT_EQ(words(plain).front(), "笑脸");
}

// The list reads 笑脸, 😀, 😃, XL, …, so digits 1, 2 and 4 pick the engine word, an emoji and the
// phrase; only the engine word is learned, under the unsplit letters.
TEST_F(Extras, AnEmojiOrPhraseIsCommittedAsItIsAndNeverLearned) {
    script_.custom = {{"xiaolian", R"([{"order":4,"word":"XL"}])"}};
    const struct {
        char digit;
        const char *committed;
        std::vector<std::pair<std::string, std::string>> learned;
    } cases[] = {
        {'1', "笑脸", {{"xiaolian", "笑脸"}}},
        {'2', "😀", {}},
        {'4', "XL", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.committed);
        script_.learned.clear();
        Composer composer(engine_);
        type(composer, "xiaolian");
        EXPECT_EQ(composer.press({Key::Kind::Character, static_cast<char32_t>(c.digit)}).commit, c.committed);
        EXPECT_FALSE(composer.composing());
        EXPECT_EQ(script_.learned, c.learned);
    }
}

// Trace: with sentenceFirst on, 我们 is highlighted, and '[' (set as the first-character key) gives
// 我 while ']' gives 们. With it off for "womenhao", the prefix 我们 covers "women", so "hao" stays
// composing with 好 first.
TEST_F(Extras, BracketsCommitOneCharacterOfTheHighlightedWord) {
    const struct {
        const char *letters;
        char32_t key;
        std::u32string firstKeys;
        bool sentenceFirst; // off, the word for the leading letters is highlighted
        const char *committed;
        bool composing;     // letters the word did not stand for remain
    } cases[] = {
        {"women", '[', U"[", true, "我", false},
        {"women", ']', U"[", true, "们", false},
        {"womenhao", ']', U"[", false, "们", true},
        {"womenhao", ',', U",", false, "我", true},
    };
    for (const auto &c : cases) {
        // The key is narrowed to char for the trace label, which holds for these ASCII keys.
        SCOPED_TRACE(c.letters + std::string(" ") + static_cast<char>(c.key));
        script_.learned.clear();
        Options options;
        options.firstCharacterKeys = c.firstKeys;
        options.sentenceFirst = c.sentenceFirst;
        Composer composer(engine_, options);
        type(composer, c.letters);
        const auto outcome = composer.press({Key::Kind::Character, c.key});
        EXPECT_TRUE(outcome.consumed);
        EXPECT_EQ(outcome.commit, c.committed);
        EXPECT_EQ(composer.composing(), c.composing);
        if (c.composing) {
            EXPECT_EQ(words(composer).front(), "好");
        }
        // The word was not wanted and the letters were its: nothing is taught.
        EXPECT_TRUE(script_.learned.empty());
    }
}

// With only ',' as a first-character key, '[' is not consumed and commits the highlighted 我们,
// ending the composition.
TEST_F(Extras, ABracketThatIsNoCharacterKeyEndsTheCompositionAndWithNothingComposedTypesItself) {
    Options options;
    options.firstCharacterKeys = U",";
    Composer composer(engine_, options);
    type(composer, "women");
    const auto outcome = composer.press({Key::Kind::Character, '['});
    EXPECT_FALSE(outcome.consumed);
    EXPECT_EQ(outcome.commit, "我们");
    // No Chinese punctuation from this engine: the key reaches the application.
    EXPECT_FALSE(composer.press({Key::Kind::Character, '['}).consumed);
}

// A page of 3 holds 笑脸, 😀, 😃, so only 笑脸 is looked up; its stored "xiaolian" is shown as "xiao
// lian", and the emoji keeps an empty comment.
TEST_F(Extras, ShownPinyinIsLookedUpForTheShownPageOnly) {
    script_.pinyin = {{"笑脸", "xiaolian"}, {"小", "xiao"}};
    Options options;
    options.showPinyin = true;
    options.pageSize = 3;
    Composer composer(engine_, options);
    type(composer, "xiaolian");
    const auto &candidates = composer.candidates();
    ASSERT_GE(candidates.size(), 7u);
    EXPECT_EQ(candidates[0].comment, "xiao lian");
    EXPECT_EQ(candidates[1].comment, "");
    // Per keystroke at most a page of lookups, and none for symbols.
    EXPECT_EQ(script_.pinyinAsked.back(), "笑脸");
    script_.pinyinAsked.clear();
    // The pages are [笑脸 😀 😃], [小脸 🙂 笑], [小]; two PageDowns look up the words of pages two and
    // three, and 小 at index 6 shows "xiao".
    composer.press({Key::Kind::PageDown, 0});
    composer.press({Key::Kind::PageDown, 0});
    EXPECT_EQ(script_.pinyinAsked, (std::vector<std::string>{"小脸", "笑", "小"}));
    EXPECT_EQ(composer.candidates()[6].comment, "xiao");

    // Default options leave showPinyin off, so typing makes no pinyin lookups at all.
    Options off;
    Composer plain(engine_, off);
    script_.pinyinAsked.clear();
    type(plain, "xiaolian");
    EXPECT_TRUE(script_.pinyinAsked.empty());
}

} // namespace
