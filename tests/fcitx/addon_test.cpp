// The addon inside an in-process Fcitx5 instance, driven through testfrontend.
//
//   mirvek_addon_test <mode> <addon dir> [engine library]
//
// The engine library (the real one or a stub) is copied into a temporary
// engine home as libmirvek_ime.so; MIRVEK_IME_HOME points there and
// MIRVEK_IME_DATA at a temporary user data directory. The mode picks the
// suites that fit the engine:
//   real      the real engine over a small fixture dictionary; the
//             composing suite too when it exports mirvek_ime_compose
//   stub      the full stub, which answers like that dictionary
//   compose   the stub that also composes whole inputs
//   none      no library in the engine home
//   minimal   a library with only the five required exports
//   launch    the addon built around a throwaway companion directory
//   installed the addon, engine and dictionary of an install or unpacked
//             package: mirvek_addon_test installed <addon dir> <engine home>
//             <Fcitx data dir>; the engine home is used as it is
#include <dlfcn.h>
#include <libintl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcitx-utils/key.h>
#include <fcitx-utils/log.h>
#include <fcitx-utils/testing.h>
#include <fcitx-config/iniparser.h>
#include <fcitx-config/rawconfig.h>
#include <fcitx/action.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/event.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputmethodgroup.h>
#include <fcitx/inputmethodmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <fcitx/statusarea.h>
#include <fcitx/userinterfacemanager.h>

#include "db/unkeyed_tables_sql.h"
#include "testfrontend_public.h"

namespace fs = std::filesystem;
using fcitx::Key;

namespace {

fcitx::Instance *gInstance = nullptr;
fcitx::AddonInstance *gFrontend = nullptr;
fcitx::AddonInstance *gAddon = nullptr;
// The user's settings file, under a temporary Fcitx5 configuration home.
fs::path gConfigFile;
std::vector<std::string> gCommits;
fs::path gEngineHome;
// Launch mode: where the companion programs report (MIRVEK_TEST_OUT), first
// the two started with the addon, then those the tests start.
fs::path gStartupDir;
fs::path gOutputDir;
// Processes this one forked, and how many of them while the addon loaded.
int gForks = 0;
int gForksAtLoad = 0;

// ---- The engine as the test sees it: the learned words -------------------

// A handle of the test's own on the engine library of the engine home, over
// the same dictionary and user data as the addon's handle.
class EngineProbe {
public:
    EngineProbe() {
        const std::string lib = (gEngineHome / "libmirvek_ime.so").string();
        library_ = dlopen(lib.c_str(), RTLD_NOW);
        if (!library_) {
            return;
        }
        auto load = reinterpret_cast<void *(*)(const char *, int)>(dlsym(library_, "mirvek_ime_load"));
        list_ = reinterpret_cast<char *(*)(void *)>(dlsym(library_, "mirvek_ime_user_list"));
        clear_ = reinterpret_cast<int32_t (*)(void *)>(dlsym(library_, "mirvek_ime_user_clear"));
        blacklist_ = reinterpret_cast<char *(*)(void *)>(dlsym(library_, "mirvek_ime_get_blacklist"));
        unblacklist_ = reinterpret_cast<int32_t (*)(void *, const char *)>(dlsym(library_, "mirvek_ime_remove_blacklist"));
        freeString_ = reinterpret_cast<void (*)(char *)>(dlsym(library_, "mirvek_ime_free_string"));
        free_ = reinterpret_cast<void (*)(void *)>(dlsym(library_, "mirvek_ime_free"));
        if (load) {
            handle_ = load((gEngineHome / "ciku.db").c_str(), 0);
        }
    }
    ~EngineProbe() {
        if (handle_ && free_) {
            free_(handle_);
        }
        if (library_) {
            dlclose(library_);
        }
    }
    EngineProbe(const EngineProbe &) = delete;
    EngineProbe &operator=(const EngineProbe &) = delete;

    void clearLearned() {
        ASSERT_TRUE(handle_ && clear_);
        ASSERT_EQ(clear_(handle_), 1);
    }

    // "key=word" for every learned word, oldest first.
    std::vector<std::string> learned() {
        std::vector<std::string> result;
        if (!handle_ || !list_) {
            ADD_FAILURE() << "engine library cannot list learned words";
            return result;
        }
        char *json = list_(handle_);
        const std::string text = json ? json : "";
        freeString_(json);
        const auto keys = values(text, "key"), words = values(text, "value");
        for (size_t i = 0; i < keys.size() && i < words.size(); ++i) {
            result.push_back(keys[i] + "=" + words[i]);
        }
        return result;
    }

    // Empties the blacklist; returns what was on it.
    std::vector<std::string> takeBlacklist() {
        if (!handle_ || !blacklist_ || !unblacklist_) {
            ADD_FAILURE() << "engine library cannot list blacklisted words";
            return {};
        }
        char *json = blacklist_(handle_);
        const auto words = values(json ? json : "", "value");
        freeString_(json);
        for (const auto &word : words) {
            unblacklist_(handle_, word.c_str());
        }
        return words;
    }

private:
    static std::vector<std::string> values(const std::string &json, const std::string &name) {
        std::vector<std::string> out;
        const std::string marker = "\"" + name + "\":\"";
        for (size_t pos = json.find(marker); pos != std::string::npos; pos = json.find(marker, pos)) {
            std::string value;
            for (pos += marker.size(); pos < json.size() && json[pos] != '"'; ++pos) {
                if (json[pos] == '\\' && pos + 1 < json.size()) {
                    ++pos;
                }
                value += json[pos];
            }
            out.push_back(value);
        }
        return out;
    }

    void *library_ = nullptr;
    void *handle_ = nullptr;
    char *(*list_)(void *) = nullptr;
    int32_t (*clear_)(void *) = nullptr;
    char *(*blacklist_)(void *) = nullptr;
    int32_t (*unblacklist_)(void *, const char *) = nullptr;
    void (*freeString_)(char *) = nullptr;
    void (*free_)(void *) = nullptr;
};

// ---- Driving input contexts ----------------------------------------------

class AddonTest : public ::testing::Test {
protected:
    void SetUp() override { gCommits.clear(); }
    void TearDown() override {
        for (auto *ic : contexts_) {
            gFrontend->call<fcitx::ITestFrontend::destroyInputContext>(ic->uuid());
        }
    }

    fcitx::InputContext *newInputContext(fcitx::CapabilityFlags capabilities = fcitx::CapabilityFlags()) {
        auto uuid = gFrontend->call<fcitx::ITestFrontend::createInputContext>("mirvek-test");
        auto *ic = gInstance->inputContextManager().findByUUID(uuid);
        ic->setCapabilityFlags(capabilities);
        ic->focusIn();
        contexts_.push_back(ic);
        return ic;
    }

    // One key event; true when the input method consumed it.
    static bool send(fcitx::InputContext *ic, const Key &key, bool release) {
        fcitx::KeyEvent event(ic, key, release);
        ic->keyEvent(event);
        return event.accepted();
    }

    // As a keyboard sends it: the press of each modifier held, on its own
    // (Control_L before Control+Delete), the key's press and release, then
    // the modifiers' releases; true when the key's press was consumed.
    static bool press(fcitx::InputContext *ic, const Key &key) {
        static const struct {
            fcitx::KeyState state;
            fcitx::KeySym sym;
        } kModifiers[] = {{fcitx::KeyState::Ctrl, FcitxKey_Control_L}, {fcitx::KeyState::Alt, FcitxKey_Alt_L},
                          {fcitx::KeyState::Super, FcitxKey_Super_L}, {fcitx::KeyState::Shift, FcitxKey_Shift_L}};
        // A key event carries the modifiers held before it.
        std::vector<Key> held;
        fcitx::KeyStates states;
        for (const auto &modifier : kModifiers) {
            if (key.states().test(modifier.state)) {
                held.emplace_back(modifier.sym, states);
                states |= modifier.state;
                send(ic, held.back(), false);
            }
        }
        const bool consumed = send(ic, key, false);
        send(ic, key, true);
        while (!held.empty()) {
            send(ic, Key(held.back().sym(), states), true);
            states = held.back().states();
            held.pop_back();
        }
        return consumed;
    }
    static bool press(fcitx::InputContext *ic, const char *key) { return press(ic, Key(key)); }

    // Types letters; every one must be consumed.
    static void type(fcitx::InputContext *ic, const std::string &letters) {
        for (char c : letters) {
            EXPECT_TRUE(press(ic, Key(std::string(1, c)))) << "letter " << c;
        }
    }

    static std::string preedit(fcitx::InputContext *ic) { return ic->inputPanel().preedit().toString(); }

    static std::vector<std::string> allCandidates(fcitx::InputContext *ic) {
        std::vector<std::string> words;
        auto list = ic->inputPanel().candidateList();
        if (const auto *all = list ? list->toBulk() : nullptr) {
            for (int i = 0; i < all->totalSize(); ++i) {
                words.push_back(all->candidateFromAll(i).text().toString());
            }
        }
        return words;
    }

    static std::vector<std::string> shownPage(fcitx::InputContext *ic) {
        std::vector<std::string> words;
        if (auto list = ic->inputPanel().candidateList()) {
            for (int i = 0; i < list->size(); ++i) {
                words.push_back(list->candidate(i).text().toString());
            }
        }
        return words;
    }

    static std::vector<std::string> takeCommits() { return std::exchange(gCommits, {}); }

    // Empty buffer and cleared quote pairing: a composition ended by Escape.
    static void startIdle(fcitx::InputContext *ic) {
        type(ic, "a");
        EXPECT_TRUE(press(ic, "Escape"));
        takeCommits();
    }

    // Makes the input methods the current group, with mirvek the default.
    static void useInputMethods(const std::vector<std::string> &names) {
        auto &imManager = gInstance->inputMethodManager();
        auto group = imManager.currentGroup();
        group.inputMethodList().clear();
        for (const auto &name : names) {
            group.inputMethodList().emplace_back(name);
        }
        group.setDefaultInputMethod("mirvek");
        imManager.setGroup(group);
    }

    static fcitx::SimpleAction *action(const std::string &name) {
        return dynamic_cast<fcitx::SimpleAction *>(gInstance->userInterfaceManager().lookupAction(name));
    }

private:
    std::vector<fcitx::InputContext *> contexts_;
};

using Strings = std::vector<std::string>;

// ---- With an engine: the real one or the full stub ------------------------

class Typing : public AddonTest {
protected:
    void SetUp() override {
        AddonTest::SetUp();
        probe_ = std::make_unique<EngineProbe>();
        probe_->clearLearned();
    }
    std::unique_ptr<EngineProbe> probe_;
};

// One word per composition, as with an engine that does not compose whole
// inputs: the letters show as typed, quotation marks start over with every
// composition, and leaving drops what was composed.
using OneWord = Typing;

TEST_F(OneWord, SpaceCommitsTheFirstCandidateAndTeachesIt) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    EXPECT_EQ(preedit(ic), "nihao");
    EXPECT_EQ(allCandidates(ic), (Strings{"你好", "拟好"}));
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"你好"});
    EXPECT_EQ(preedit(ic), "");
    EXPECT_EQ(ic->inputPanel().candidateList(), nullptr);
    EXPECT_EQ(probe_->learned(), Strings{"nihao=你好"});

    // The learned word now leads, ahead of the dictionary's better one.
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "2"));
    EXPECT_EQ(takeCommits(), Strings{"拟好"});
    type(ic, "shi");
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_TRUE(press(ic, "5"));
    EXPECT_EQ(takeCommits(), Strings{"诗"});
    type(ic, "shi");
    EXPECT_EQ(shownPage(ic).front(), "诗");
}

TEST_F(Typing, PagesOfFiveAndDigitsAcrossPages) {
    auto *ic = newInputContext();
    type(ic, "shi");
    EXPECT_EQ(allCandidates(ic).size(), 12u);
    EXPECT_EQ(shownPage(ic), (Strings{"是", "时", "事", "十", "使"}));
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_EQ(shownPage(ic), (Strings{"世", "市", "式", "师", "诗"}));
    EXPECT_TRUE(press(ic, "Page_Down"));
    EXPECT_EQ(shownPage(ic), (Strings{"石", "室"}));
    EXPECT_EQ(preedit(ic), "shi");
    EXPECT_TRUE(press(ic, "Escape"));

    const struct {
        const char *name;
        Strings keys;
        const char *commit;
        bool lastConsumed;
    } cases[] = {
        {"digit on the first page", {"3"}, "事", true},
        {"full stop forward, 1 is the sixth", {"period", "1"}, "世", true},
        {"equals forward", {"equal", "5"}, "诗", true},
        {"Page Down twice", {"Page_Down", "Page_Down", "2"}, "室", true},
        {"comma back", {"period", "period", "comma", "1"}, "世", true},
        {"minus back", {"period", "minus", "1"}, "是", true},
        {"Page Up back", {"Page_Down", "Page_Up", "2"}, "时", true},
        {"nothing before the first page", {"Page_Up", "minus", "1"}, "是", true},
        {"nothing past the last page", {"period", "period", "period", "equal", "1"}, "石", true},
        {"space on a later page takes its first", {"period", "space"}, "世", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe_->clearLearned();
        type(ic, "shi");
        bool consumed = false;
        for (const auto &key : c.keys) {
            consumed = press(ic, key.c_str());
        }
        EXPECT_EQ(consumed, c.lastConsumed);
        EXPECT_EQ(takeCommits(), Strings{c.commit});
        EXPECT_EQ(preedit(ic), "");
        EXPECT_EQ(probe_->learned(), Strings{std::string("shi=") + c.commit});
    }

    // A digit past the page, or past the list, picks nothing and never
    // reaches the application.
    type(ic, "shi");
    const auto firstPage = shownPage(ic);
    EXPECT_TRUE(press(ic, "7"));
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_EQ(preedit(ic), "shi");
    EXPECT_EQ(shownPage(ic), firstPage);
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_TRUE(press(ic, "3"));
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_EQ(preedit(ic), "shi");
    EXPECT_EQ(shownPage(ic), (Strings{"石", "室"}));
    EXPECT_TRUE(press(ic, "Escape"));
    // With nothing composed it is the application's.
    EXPECT_FALSE(press(ic, "3"));
    EXPECT_EQ(takeCommits(), Strings{});
}

TEST_F(Typing, EnglishIsOfferedAsTypedAndNotLearned) {
    auto *ic = newInputContext();
    type(ic, "hello");
    EXPECT_EQ(allCandidates(ic), Strings{"hello"});
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"hello"});
    EXPECT_EQ(probe_->learned(), Strings{});
}

TEST_F(OneWord, PunctuationWithNothingComposed) {
    auto *ic = newInputContext();
    startIdle(ic);
    const struct {
        const char *key;
        const char *commit;
    } cases[] = {
        {"comma", "，"}, {"period", "。"}, {"exclam", "！"},
        {"quotedbl", "“"}, {"quotedbl", "”"}, {"apostrophe", "‘"}, {"quotedbl", "“"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(press(ic, c.key));
        EXPECT_EQ(takeCommits(), Strings{c.commit});
    }
    // A composition in between starts the pairing over.
    startIdle(ic);
    EXPECT_TRUE(press(ic, "quotedbl"));
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_TRUE(press(ic, "quotedbl"));
    EXPECT_EQ(takeCommits(), (Strings{"“", "你好", "“"}));

    for (const char *key : {"space", "Return", "BackSpace", "Escape", "Tab", "slash"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(press(ic, key));
    }
    EXPECT_EQ(takeCommits(), Strings{});
}

TEST_F(Typing, ShiftWithALetterCommitsItInUpperCase) {
    auto *ic = newInputContext();
    // Shift+a as a keyboard reports it (A with Shift) and in the bare form.
    EXPECT_TRUE(press(ic, "Shift+A"));
    EXPECT_TRUE(press(ic, "Shift+a"));
    EXPECT_EQ(takeCommits(), (Strings{"A", "A"}));
    EXPECT_EQ(preedit(ic), "");
    // Composing, it ends the composition and reaches the application.
    type(ic, "nihao");
    EXPECT_FALSE(press(ic, "Shift+A"));
    EXPECT_EQ(takeCommits(), Strings{"你好"});
}

TEST_F(OneWord, ReturnEscapeAndBackSpace) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "Return"));
    EXPECT_EQ(takeCommits(), Strings{"nihao"});
    EXPECT_EQ(preedit(ic), "");

    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "Escape"));
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_EQ(preedit(ic), "");
    EXPECT_EQ(ic->inputPanel().candidateList(), nullptr);

    type(ic, "nihaoo");
    EXPECT_TRUE(press(ic, "BackSpace"));
    EXPECT_EQ(preedit(ic), "nihao");
    EXPECT_EQ(allCandidates(ic), (Strings{"你好", "拟好"}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(press(ic, "BackSpace"));
    }
    EXPECT_EQ(preedit(ic), "");
    EXPECT_EQ(ic->inputPanel().candidateList(), nullptr);
    EXPECT_FALSE(press(ic, "BackSpace"));
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_EQ(probe_->learned(), Strings{});
}

TEST_F(Typing, CommandKeysCommitFirstAndPassThrough) {
    auto *ic = newInputContext();
    const struct {
        const char *key;
    } cases[] = {{"Control+c"}, {"Alt+1"}, {"Super+space"}, {"Control+Shift+A"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        type(ic, "nihao");
        EXPECT_FALSE(press(ic, c.key));
        EXPECT_EQ(takeCommits(), Strings{"你好"});
        EXPECT_EQ(preedit(ic), "");
        // With nothing composed the shortcut just passes.
        EXPECT_FALSE(press(ic, c.key));
        EXPECT_EQ(takeCommits(), Strings{});
    }
}

// A keyboard sends a modifier's own press before every combination with it,
// and its release after: alone, neither may end the composition.
TEST_F(Typing, ModifierKeysAloneLeaveTheCompositionAsItIs) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    const std::string shown = preedit(ic);
    const auto candidates = allCandidates(ic);
    ASSERT_FALSE(candidates.empty());
    for (const char *name : {"Control_L", "Control_R", "Alt_L", "Alt_R", "Super_L", "Super_R", "Shift_L", "Shift_R",
                             "Meta_L", "Hyper_L", "ISO_Level3_Shift", "Mode_switch", "Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE(name);
        const Key key(name);
        // Passed on, so that the application knows what is held.
        EXPECT_FALSE(send(ic, key, false));
        EXPECT_FALSE(send(ic, key, true));
        // Pressed while another is held, it carries that one's state.
        EXPECT_FALSE(send(ic, Key(key.sym(), fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt}), false));
        EXPECT_EQ(takeCommits(), Strings{});
        EXPECT_EQ(preedit(ic), shown);
        EXPECT_EQ(allCandidates(ic), candidates);
    }
    // Releasing a combination's key ends nothing either.
    EXPECT_FALSE(send(ic, Key("Control+c"), true));
    EXPECT_EQ(preedit(ic), shown);
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{candidates.front()});

    // With nothing composed they pass untouched.
    for (const char *name : {"Control_L", "Shift_L", "Caps_Lock"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(send(ic, Key(name), false));
        EXPECT_FALSE(send(ic, Key(name), true));
    }
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_EQ(preedit(ic), "");
}

TEST_F(Typing, OtherKeysCommitFirstAndArriveAsTyped) {
    auto *ic = newInputContext();
    for (const char *key : {"semicolon", "slash", "Tab", "0"}) {
        SCOPED_TRACE(key);
        type(ic, "nihao");
        EXPECT_FALSE(press(ic, key));
        EXPECT_EQ(takeCommits(), Strings{"你好"});
    }
}

TEST_F(Typing, EachInputContextComposesOnItsOwn) {
    auto *first = newInputContext();
    auto *second = newInputContext();
    type(first, "ni");
    type(second, "shi");
    EXPECT_EQ(preedit(first), "ni");
    EXPECT_EQ(preedit(second), "shi");
    EXPECT_TRUE(press(second, "Escape"));
    EXPECT_EQ(preedit(first), "ni");
}

TEST_F(OneWord, LeavingTheInputContextDropsTheComposition) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    ic->focusOut();
    ic->focusIn();
    EXPECT_EQ(preedit(ic), "");
    EXPECT_EQ(takeCommits(), Strings{});
    type(ic, "ni");
    ic->reset();
    EXPECT_EQ(preedit(ic), "");
    EXPECT_EQ(takeCommits(), Strings{});
}

// The script mode lives in the addon's engine handle, so every test here
// cycles through all three modes and leaves it at 0.
TEST_F(Typing, ScriptHotkeyCyclesAndConvertsTheNextCommit) {
    auto *ic = newInputContext();
    const struct {
        const char *preedit;
        const char *commit;
    } modes[] = {{"简→繁", "頭髮"}, {"繁→简", "头发"}, {"不转换", "头发"}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.preedit);
        EXPECT_TRUE(press(ic, "Control+Shift+F"));
        EXPECT_EQ(preedit(ic), m.preedit);
        type(ic, "toufa");
        EXPECT_TRUE(press(ic, "space"));
        EXPECT_EQ(takeCommits(), Strings{m.commit});
    }
    // The engine learns the word as the dictionary holds it.
    EXPECT_EQ(probe_->learned(), Strings{"toufa=头发"});
    // Ctrl+F alone is a shortcut of the application.
    EXPECT_FALSE(press(ic, "Control+F"));
}

TEST_F(Typing, ScriptActionShowsTheModeItSwitchedTo) {
    auto *ic = newInputContext();
    auto *script = action("mirvek-script");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->shortText(ic), "简繁输出");
    const struct {
        const char *label;
        const char *preedit;
    } steps[] = {{"简繁：简→繁", "简→繁"}, {"简繁：繁→简", "繁→简"}, {"简繁：不转换", "不转换"}};
    for (const auto &s : steps) {
        script->activate(ic);
        EXPECT_EQ(script->shortText(ic), s.label);
        EXPECT_EQ(preedit(ic), s.preedit);
    }
    // Activated without an input context, it still cycles.
    script->activate(nullptr);
    EXPECT_EQ(script->shortText(ic), "简繁：简→繁");
    for (int i = 0; i < 2; ++i) {
        script->activate(ic);
    }
}

// ---- Settings: set from the configuration tool or the user's file --------

class Settings : public Typing {
protected:
    void TearDown() override {
        // Back to a missing file: the defaults.
        fs::remove_all(gConfigFile.parent_path());
        gAddon->reloadConfig();
        Typing::TearDown();
    }
    // What the configuration tool sends: only the settings it changes here.
    static void setConfig(const std::map<std::string, std::string> &values) {
        fcitx::RawConfig raw;
        for (const auto &[path, value] : values) {
            raw.setValueByPath(path, value);
        }
        gAddon->setConfig(raw);
    }
    static std::string savedFile() {
        std::ifstream in(gConfigFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::string &text) {
        fs::create_directories(gConfigFile.parent_path());
        std::ofstream(gConfigFile, std::ios::binary) << text;
    }
    // The whole configuration as the file would hold it.
    static std::string configText() {
        fcitx::RawConfig raw;
        gAddon->getConfig()->save(raw);
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        fcitx::writeAsIni(raw, out);
        fclose(out);
        std::string result(text, size);
        free(text);
        return result;
    }
    Strings typed(fcitx::InputContext *ic, const std::string &letters) {
        type(ic, letters);
        auto page = shownPage(ic);
        EXPECT_TRUE(press(ic, "Escape"));
        return page;
    }
};

TEST_F(Settings, SetConfigChangesTheNextCandidateListAndIsSaved) {
    auto *ic = newInputContext();
    EXPECT_EQ(typed(ic, "shi").size(), 5u);
    EXPECT_EQ(typed(ic, "nan"), Strings{"nan"}); // nothing Chinese: only the letters as typed;
    setConfig({{"PageSize", "3"}, {"Fuzzy/l_n", "True"}});
    EXPECT_EQ(typed(ic, "shi"), (Strings{"是", "时", "事"}));
    EXPECT_EQ(typed(ic, "nan"), Strings{"蓝"});
    // Digits and paging count pages of three.
    type(ic, "shi");
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_TRUE(press(ic, "2"));
    EXPECT_EQ(takeCommits(), Strings{"使"});

    // The file holds everything, and reading it back changes nothing.
    const std::string saved = savedFile();
    EXPECT_NE(saved.find("PageSize=3\n"), std::string::npos) << saved;
    const size_t fuzzy = saved.find("[Fuzzy]\n"), ruleLN = saved.find("\nl_n=True\n");
    EXPECT_TRUE(fuzzy != std::string::npos && ruleLN != std::string::npos && ruleLN > fuzzy) << saved;
    EXPECT_EQ(saved, configText());
    gAddon->reloadConfig();
    EXPECT_EQ(configText(), saved);
    EXPECT_EQ(typed(ic, "shi").size(), 3u);

    // Out of range from the tool: that setting stays as it was.
    setConfig({{"PageSize", "11"}});
    EXPECT_EQ(typed(ic, "shi").size(), 5u);
}

TEST_F(Settings, Hotkeys) {
    auto *ic = newInputContext();
    startIdle(ic);
    // Chinese punctuation toggles; the pairing of quotes carries on.
    EXPECT_TRUE(press(ic, "comma"));
    EXPECT_TRUE(press(ic, "Control+period"));
    EXPECT_EQ(preedit(ic), "英文标点");
    EXPECT_FALSE(press(ic, "comma"));
    EXPECT_TRUE(press(ic, "Control+period"));
    EXPECT_EQ(preedit(ic), "中文标点");
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_EQ(takeCommits(), (Strings{"，", "。"}));
    setConfig({{"ChinesePunctuation", "False"}});
    EXPECT_FALSE(press(ic, "comma"));
    EXPECT_EQ(takeCommits(), Strings{});

    // Another script hotkey: Ctrl+Shift+F becomes the application's again.
    setConfig({{"ScriptHotkey/0", "Control+Alt+t"}, {"PunctuationHotkey/0", "Control+Alt+comma"}});
    type(ic, "toufa");
    EXPECT_FALSE(press(ic, "Control+Shift+F"));
    EXPECT_EQ(takeCommits(), Strings{"头发"});
    EXPECT_TRUE(press(ic, "Control+Alt+t"));
    EXPECT_EQ(preedit(ic), "简→繁");
    EXPECT_FALSE(press(ic, "Control+period"));
    EXPECT_TRUE(press(ic, "Control+Alt+comma"));
    EXPECT_EQ(preedit(ic), "中文标点");
    type(ic, "toufa");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"頭髮"});
    EXPECT_TRUE(press(ic, "Control+Alt+t"));
    EXPECT_TRUE(press(ic, "Control+Alt+t"));
    // The starting mode applies when it is set, not at every change.
    setConfig({{"ScriptMode", "Simplified"}});
    EXPECT_TRUE(press(ic, "Control+Alt+t"));
    EXPECT_EQ(preedit(ic), "不转换");
    setConfig({{"PageSize", "4"}});
    type(ic, "toufa");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"头发"});
}

TEST_F(Settings, WithoutSentenceFirstSpaceTakesAWordAtATime) {
    auto *ic = newInputContext();
    setConfig({{"SentenceFirst", "False"}});
    type(ic, "woxianghuijia");
    // The sentence is still on the first page, last.
    EXPECT_EQ(shownPage(ic), (Strings{"我想", "我", "窝", "我想回家"}));
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(preedit(ic), "我想hui'jia");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"我想回家"});
}

TEST_F(Settings, RunnerUpSentencesWaitAtTheEndOfTheFirstPage) {
    auto *ic = newInputContext();
    type(ic, "nihaotoufa");
    EXPECT_EQ(shownPage(ic), (Strings{"你好头发", "你好", "拟好", "拟好头发"}));
    // Digits still pick the leading words where they were.
    EXPECT_TRUE(press(ic, "2"));
    EXPECT_EQ(preedit(ic), "你好tou'fa");
    EXPECT_TRUE(press(ic, "Escape"));
    setConfig({{"Sentences", "1"}});
    type(ic, "nihaotoufa");
    EXPECT_EQ(shownPage(ic), (Strings{"你好头发", "你好", "拟好"}));
}

TEST_F(Settings, RemovingTheHighlightedCandidate) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(probe_->learned(), Strings{"nihao=你好"});
    takeCommits();
    // A taught word is forgotten; the dictionary's own word then goes on
    // the blacklist; each shows at once. The hotkey arrives as a keyboard
    // sends it, Control_L first (see press).
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "Control+Delete"));
    EXPECT_EQ(probe_->learned(), Strings{});
    EXPECT_EQ(allCandidates(ic), (Strings{"你好", "拟好"}));
    EXPECT_TRUE(press(ic, "Control+Delete"));
    EXPECT_EQ(allCandidates(ic), Strings{"拟好"});
    EXPECT_EQ(preedit(ic), "ni'hao");
    EXPECT_EQ(probe_->takeBlacklist(), Strings{"你好"});
    EXPECT_TRUE(press(ic, "Escape"));

    // On the second page, the page's first word; the page stays.
    type(ic, "shi");
    EXPECT_TRUE(press(ic, "period"));
    EXPECT_TRUE(press(ic, "Control+Delete"));
    EXPECT_EQ(shownPage(ic), (Strings{"市", "式", "师", "诗", "石"}));
    EXPECT_EQ(probe_->takeBlacklist(), Strings{"世"});
    EXPECT_TRUE(press(ic, "Escape"));
    // English offered as typed is nothing to remove; with nothing composed
    // the key is the application's.
    type(ic, "hello");
    EXPECT_TRUE(press(ic, "Control+Delete"));
    EXPECT_EQ(allCandidates(ic), Strings{"hello"});
    EXPECT_TRUE(press(ic, "Escape"));
    EXPECT_FALSE(press(ic, "Control+Delete"));
    EXPECT_EQ(probe_->takeBlacklist(), Strings{});
    EXPECT_EQ(takeCommits(), Strings{});

    setConfig({{"RemoveCandidateHotkey/0", "Control+7"}});
    type(ic, "shi");
    EXPECT_FALSE(press(ic, "Control+Delete"));
    EXPECT_EQ(takeCommits(), Strings{"是"});
    EXPECT_EQ(probe_->learned(), Strings{"shi=是"});
    type(ic, "shi");
    EXPECT_TRUE(press(ic, "Control+7"));
    EXPECT_EQ(probe_->learned(), Strings{});
    EXPECT_EQ(probe_->takeBlacklist(), Strings{});
}

TEST_F(Settings, ADamagedOrMissingFileGivesDefaultsAndIsLeftAlone) {
    auto *ic = newInputContext();
    const std::string damaged = "\xff\xfe junk without equals\n[\nPageSize=42\nSentenceFirst=maybe\nUnknown=1\n"
                                "[Fuzzy]\nl_n=True\nz_zh=perhaps\n[ScriptHotkey]\n0=Control+Alt+x\n";
    writeFile(damaged);
    gAddon->reloadConfig();
    EXPECT_EQ(typed(ic, "shi").size(), 5u);
    EXPECT_EQ(typed(ic, "nan"), Strings{"蓝"});
    EXPECT_TRUE(press(ic, "Control+Alt+x"));
    EXPECT_EQ(preedit(ic), "简→繁");
    EXPECT_TRUE(press(ic, "Control+Alt+x"));
    EXPECT_TRUE(press(ic, "Control+Alt+x"));
    EXPECT_EQ(savedFile(), damaged);

    fs::remove(gConfigFile);
    gAddon->reloadConfig();
    EXPECT_EQ(typed(ic, "nan"), Strings{"nan"}); // nothing Chinese: only the letters as typed;
    EXPECT_FALSE(press(ic, "Control+Alt+x"));
    EXPECT_FALSE(fs::exists(gConfigFile));
}

TEST_F(Settings, AnUnwritableConfigurationDirectoryStillChangesTheSettings) {
    // A file where the directory should be stops even root from writing.
    fs::create_directories(gConfigFile.parent_path().parent_path());
    std::ofstream(gConfigFile.parent_path()) << "";
    auto *ic = newInputContext();
    setConfig({{"PageSize", "4"}});
    EXPECT_EQ(typed(ic, "shi").size(), 4u);
    EXPECT_TRUE(fs::is_regular_file(gConfigFile.parent_path()));
}

// ---- The full stub only: list handling the fixture cannot show -----------

using StubList = Typing;

TEST_F(StubList, ShowsAtMostFiftyDistinctWords) {
    auto *ic = newInputContext();
    type(ic, "many");
    const auto words = allCandidates(ic);
    ASSERT_EQ(words.size(), 50u);
    EXPECT_EQ(words.front(), "词0");
    EXPECT_EQ(words.back(), "词49");
    EXPECT_TRUE(press(ic, "Escape"));

    type(ic, "dup");
    EXPECT_EQ(allCandidates(ic), (Strings{"甲", "乙", "丙"}));
    EXPECT_TRUE(press(ic, "Escape"));
}

TEST_F(StubList, QuotesAndBackslashesSurviveTheRoundTrip) {
    auto *ic = newInputContext();
    type(ic, "quote");
    EXPECT_EQ(allCandidates(ic), (Strings{"a\"b\\c", "丁"}));
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"a\"b\\c"});
    EXPECT_EQ(probe_->learned(), Strings{"quote=a\"b\\c"});
}

TEST_F(StubList, NoCandidatesCommitsTheLetters) {
    auto *ic = newInputContext();
    for (const char *key : {"space", "1", "semicolon"}) {
        SCOPED_TRACE(key);
        type(ic, "xyz");
        EXPECT_EQ(allCandidates(ic), Strings{});
        press(ic, key);
        EXPECT_EQ(takeCommits(), Strings{"xyz"});
    }
    EXPECT_EQ(probe_->learned(), Strings{});
}

// ---- The shuangpin entry of the same addon: the real engine ----------------

class Shuangpin : public Settings {
protected:
    void SetUp() override {
        Settings::SetUp();
        useEntries({"mirvek-shuangpin", "mirvek"});
    }
    void TearDown() override {
        useEntries({"mirvek"});
        Settings::TearDown();
    }
    // The input method group, the first entry the one new contexts use.
    static void useEntries(const Strings &entries) {
        auto &imManager = gInstance->inputMethodManager();
        auto group = imManager.currentGroup();
        group.inputMethodList().clear();
        for (const auto &entry : entries) {
            group.inputMethodList().emplace_back(entry);
        }
        group.setDefaultInputMethod(entries.front());
        imManager.setGroup(group);
    }
};

// Keys compose as the syllables they stand for, in the scheme of the
// settings, which the status menu names; the preedit shows the pinyin or the keys.
TEST_F(Shuangpin, KeysComposeInTheSchemeOfTheSettings) {
    const struct {
        std::map<std::string, std::string> settings;
        const char *keys;
        const char *preedit;
        const char *label;
    } cases[] = {
        {{}, "woxdhvjw", "wo'xiang'hui'jia", "双拼：自然码"},
        {{{"ShuangpinScheme", "Xiaohe"}, {"ShuangpinShowKeys", "True"}}, "woxlhvjx", "woxlhvjx", "双拼：小鹤"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        setConfig(c.settings);
        auto *ic = newInputContext();
        type(ic, c.keys);
        EXPECT_EQ(preedit(ic), c.preedit);
        ASSERT_FALSE(shownPage(ic).empty());
        EXPECT_EQ(shownPage(ic).front(), "我想回家");
        EXPECT_EQ(action("mirvek-shuangpin")->shortText(ic), c.label);
        EXPECT_TRUE(press(ic, "space"));
        EXPECT_EQ(takeCommits(), Strings{"我想回家"});
    }
    EXPECT_EQ(probe_->learned(), Strings{"woxianghuijia=我想回家"});
}

// Keys composed when the scheme changes are read again in the new one, at
// once; nothing typed is lost.
TEST_F(Shuangpin, ASchemeChangedWhileComposingReadsTheKeysAgain) {
    auto *ic = newInputContext();
    type(ic, "nihk");
    EXPECT_EQ(preedit(ic), "ni'hao");
    setConfig({{"ShuangpinScheme", "Xiaohe"}});
    EXPECT_EQ(preedit(ic), "ni'huai");
    EXPECT_TRUE(press(ic, "Return"));
    EXPECT_EQ(takeCommits(), Strings{"nihk"});
}

// One window switching between the two entries: each reads keys its own way.
TEST_F(Shuangpin, EachEntryReadsTheKeysItsOwnWay) {
    auto *ic = newInputContext();
    type(ic, "xian");
    EXPECT_EQ(preedit(ic), "xi'an");
    EXPECT_EQ(shownPage(ic).front(), "西安");
    EXPECT_TRUE(press(ic, "Escape"));
    gInstance->setCurrentInputMethod(ic, "mirvek", true);
    type(ic, "xian");
    EXPECT_EQ(preedit(ic), "xian");
    EXPECT_TRUE(press(ic, "Escape"));
}

// ---- Whole-input composing: the real engine or the composing stub ---------

class Composing : public Typing {
protected:
    static std::string clientPreedit(fcitx::InputContext *ic) { return ic->inputPanel().clientPreedit().toString(); }

    // Chooses `word` on the shown page with its digit; false when it is not there.
    static bool pick(fcitx::InputContext *ic, const std::string &word) {
        const auto page = shownPage(ic);
        const auto at = std::find(page.begin(), page.end(), word);
        if (at == page.end()) {
            ADD_FAILURE() << word << " is not on the page";
            return false;
        }
        return press(ic, Key(static_cast<fcitx::KeySym>(FcitxKey_1 + (at - page.begin()))));
    }

    Strings learnedSorted() {
        auto words = probe_->learned();
        std::sort(words.begin(), words.end());
        return words;
    }
};

TEST_F(Composing, TheWholeSentenceComesFirstLabelledAndHighlighted) {
    auto *ic = newInputContext();
    type(ic, "woxianghuijia");
    EXPECT_EQ(preedit(ic), "wo'xiang'hui'jia");
    ASSERT_FALSE(shownPage(ic).empty());
    EXPECT_EQ(shownPage(ic).front(), "我想回家");
    auto list = ic->inputPanel().candidateList();
    for (int i = 0; i < list->size(); ++i) {
        EXPECT_EQ(list->label(i).toString(), std::to_string(i + 1) + ". ");
    }
    EXPECT_EQ(list->cursorIndex(), 0);
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"我想回家"});
    EXPECT_EQ(preedit(ic), "");
    EXPECT_EQ(probe_->learned(), Strings{"woxianghuijia=我想回家"});
}

TEST_F(Composing, PicksAndWhatTheKeysDoWithThem) {
    auto *ic = newInputContext();
    const struct {
        const char *name;
        Strings picks;      // words chosen with their digits, in turn
        const char *after;  // the preedit then
        Strings keys;       // pressed next
        Strings commits;
        Strings learned;    // sorted
    } cases[] = {
        {"a second pick covering the rest commits both", {"我", "想"}, "我想hui'jia", {"space"},
         {"我想回家"}, {"huijia=回家", "woxianghuijia=我想回家"}},
        {"BackSpace right after a pick takes it back", {"我"}, "我xiang'hui'jia", {"BackSpace", "space"},
         {"我想回家"}, {"woxianghuijia=我想回家"}},
        {"BackSpace later removes a letter", {"我"}, "我xiang'hui'jia", {"a", "BackSpace", "BackSpace", "Return"},
         {"我xianghuiji"}, {}},
        {"Return commits the picks and the letters as typed", {"我"}, "我xiang'hui'jia", {"Return"},
         {"我xianghuijia"}, {}},
        {"Escape drops everything", {"我", "想"}, "我想hui'jia", {"Escape"}, {}, {}},
        {"another key commits the best whole text and arrives", {"我"}, "我xiang'hui'jia", {"semicolon"},
         {"我想回家"}, {"woxianghuijia=我想回家", "xianghuijia=想回家"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        probe_->clearLearned();
        type(ic, "woxianghuijia");
        for (const auto &word : c.picks) {
            EXPECT_TRUE(pick(ic, word));
        }
        EXPECT_EQ(preedit(ic), c.after);
        EXPECT_EQ(takeCommits(), Strings{});
        for (const auto &key : c.keys) {
            press(ic, key.c_str());
        }
        EXPECT_EQ(takeCommits(), c.commits);
        EXPECT_EQ(preedit(ic), "");
        EXPECT_EQ(learnedSorted(), c.learned);
    }
}

// Fcitx5 keeps the keys of a password field from input methods; a field
// that is only sensitive still composes, and must teach nothing.
TEST_F(Composing, NothingTypedIntoASensitiveFieldIsLearned) {
    auto *ic = newInputContext();
    ic->setCapabilityFlags(fcitx::CapabilityFlag::Sensitive);
    type(ic, "woxianghuijia");
    EXPECT_TRUE(pick(ic, "我"));
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"我想回家"});
    EXPECT_EQ(probe_->learned(), Strings{});
}

TEST_F(Composing, ApostrophesSeparateSyllablesAndArePunctuationOtherwise) {
    auto *ic = newInputContext();
    type(ic, "xi");
    EXPECT_TRUE(press(ic, "apostrophe"));
    EXPECT_TRUE(press(ic, "apostrophe")); // a second one separates nothing
    type(ic, "an");
    EXPECT_EQ(preedit(ic), "xi'an");
    EXPECT_EQ(shownPage(ic).front(), "西安");
    EXPECT_TRUE(pick(ic, "西"));
    EXPECT_EQ(preedit(ic), "西an");
    EXPECT_TRUE(press(ic, "BackSpace"));
    EXPECT_EQ(preedit(ic), "xi'an");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"西安"});
    EXPECT_EQ(probe_->learned(), Strings{"xi'an=西安"});
    EXPECT_TRUE(press(ic, "apostrophe"));
    EXPECT_EQ(takeCommits(), Strings{"‘"});
}

TEST_F(Composing, LettersAsTypedAreOfferedBesideTheChinese) {
    auto *ic = newInputContext();
    const struct {
        const char *letters;
        size_t typedAt; // where the letters stand in the list
        const char *spaceCommits;
        Strings learned;
    } cases[] = {
        {"beij", 3, "北京", {"beij=北京"}},  // taken for English, but pinyin
        {"windows", 0, "windows", {}},        // no pinyin reading at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.letters);
        probe_->clearLearned();
        type(ic, c.letters);
        const auto words = allCandidates(ic);
        ASSERT_GT(words.size(), c.typedAt);
        EXPECT_EQ(words[c.typedAt], c.letters);
        EXPECT_EQ(std::count(words.begin(), words.end(), c.letters), 1);
        EXPECT_TRUE(press(ic, "space"));
        EXPECT_EQ(takeCommits(), Strings{c.spaceCommits});
        EXPECT_EQ(probe_->learned(), c.learned);
    }
}

// ---- The compose stub only: lists the fixture dictionary cannot give --------

class ComposeStubList : public Composing {};

TEST_F(ComposeStubList, LettersStayWhereTheEnginePlacedThem) {
    auto *ic = newInputContext();
    type(ic, "hello");
    const auto words = allCandidates(ic);
    EXPECT_EQ(words, (Strings{"合理了哦", "hello", "合理"}));
    EXPECT_TRUE(press(ic, "2"));
    EXPECT_EQ(takeCommits(), Strings{"hello"});
    EXPECT_EQ(probe_->learned(), Strings{});
}

TEST_F(ComposeStubList, AWordForTwoLeadingPartsIsOfferedForEach) {
    // 按 for "an" and 按 for "a": the second leaves the n to type on.
    auto *ic = newInputContext();
    type(ic, "anzhuang");
    const auto words = allCandidates(ic);
    EXPECT_EQ(std::count(words.begin(), words.end(), "按"), 2);
    EXPECT_TRUE(press(ic, "3"));
    EXPECT_EQ(preedit(ic).rfind("按n", 0), 0u) << preedit(ic);
}

TEST_F(Composing, QuotesPairAcrossACompositionUntilTheContextIsLeft) {
    auto *ic = newInputContext();
    EXPECT_TRUE(press(ic, "quotedbl"));
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_TRUE(press(ic, "quotedbl"));
    EXPECT_EQ(takeCommits(), (Strings{"“", "你好", "”"}));
    for (const char *leave : {"focus", "reset"}) {
        SCOPED_TRACE(leave);
        EXPECT_TRUE(press(ic, "quotedbl"));
        if (std::string(leave) == "focus") {
            ic->focusOut();
            ic->focusIn();
        } else {
            ic->reset();
        }
        EXPECT_TRUE(press(ic, "quotedbl"));
        EXPECT_TRUE(press(ic, "quotedbl"));
        EXPECT_EQ(takeCommits(), (Strings{"“", "“", "”"}));
    }
}

TEST_F(Composing, TheApplicationShowsTheBestWholeTextInline) {
    auto *ic = newInputContext(fcitx::CapabilityFlag::Preedit);
    type(ic, "woxianghuijia");
    EXPECT_EQ(clientPreedit(ic), "我想回家");
    EXPECT_EQ(ic->inputPanel().clientPreedit().cursor(), static_cast<int>(std::string("我想回家").size()));
    EXPECT_TRUE(pick(ic, "我"));
    EXPECT_EQ(clientPreedit(ic), "我想回家");
    EXPECT_EQ(preedit(ic), "我xiang'hui'jia");
    // Losing focus, the framework commits what the application showed.
    ic->focusOut();
    EXPECT_EQ(takeCommits(), Strings{"我想回家"});
    EXPECT_EQ(probe_->learned(), Strings{});
    ic->focusIn();
    EXPECT_EQ(clientPreedit(ic), "");
}

TEST_F(Composing, LeavingKeepsTheLettersAsFcitxPinyinDoes) {
    auto *ic = newInputContext();
    // Without inline text, losing focus commits the best whole text.
    type(ic, "nihao");
    ic->focusOut();
    ic->focusIn();
    EXPECT_EQ(takeCommits(), Strings{"你好"});
    // A reset from the application drops the composition.
    type(ic, "nihao");
    ic->reset();
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_EQ(preedit(ic), "");
    // Another input method gets the picks and the letters as typed.
    useInputMethods({"keyboard-us", "mirvek"});
    auto *other = newInputContext();
    gInstance->setCurrentInputMethod(other, "mirvek", true);
    type(other, "woxianghuijia");
    EXPECT_TRUE(pick(other, "我"));
    gInstance->setCurrentInputMethod(other, "keyboard-us", true);
    EXPECT_EQ(takeCommits(), Strings{"我xianghuijia"});
    EXPECT_EQ(probe_->learned(), Strings{});
    useInputMethods({"mirvek"});
}

// ---- The Wubi 86 entry of the same addon --------------------------------

using WubiEntry = Typing;

TEST_F(WubiEntry, CodesCommitByChoiceOrByThemselvesAndPinyinStaysApart) {
    useInputMethods({"mirvek", "mirvek-wubi"});
    auto *ic = newInputContext();
    gInstance->setCurrentInputMethod(ic, "mirvek-wubi", true);

    type(ic, "fcu");
    EXPECT_EQ(preedit(ic), "fcu");
    EXPECT_EQ(shownPage(ic), (Strings{"去", "支", "云"}));
    // Labelled and the first highlighted, as the pinyin list is.
    auto list = ic->inputPanel().candidateList();
    ASSERT_TRUE(list);
    for (int i = 0; i < list->size(); ++i) {
        EXPECT_EQ(list->label(i).toString(), std::to_string(i + 1) + ". ");
    }
    EXPECT_EQ(list->cursorIndex(), 0);
    EXPECT_TRUE(press(ic, "2"));
    // A full code with one candidate needs no choosing.
    type(ic, "rqyy");
    EXPECT_EQ(takeCommits(), (Strings{"支", "的"}));
    // z and pinyin: the character with its code beside it.
    type(ic, "zwo");
    EXPECT_EQ(shownPage(ic), (Strings{"我 trnt", "窝"}));
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"我"});
    // The pick leads its code from now on.
    type(ic, "fcu");
    EXPECT_EQ(shownPage(ic), (Strings{"支", "去", "云"}));
    // Switching to the pinyin entry drops the code and reads letters as pinyin.
    gInstance->setCurrentInputMethod(ic, "mirvek", true);
    EXPECT_EQ(takeCommits(), Strings{});
    type(ic, "wo");
    EXPECT_EQ(shownPage(ic).at(0), "我");
    useInputMethods({"mirvek"});
}

// A punctuation key ends the code with its first candidate; the arrow keys
// turn the list's pages rather than leave it.
TEST_F(WubiEntry, PunctuationEndsTheCodeAndTheArrowKeysStayInTheList) {
    useInputMethods({"mirvek", "mirvek-wubi"});
    auto *ic = newInputContext();
    gInstance->setCurrentInputMethod(ic, "mirvek-wubi", true);
    type(ic, "fcu");
    EXPECT_TRUE(press(ic, "Down"));
    EXPECT_TRUE(press(ic, "Up"));
    EXPECT_EQ(preedit(ic), "fcu");
    EXPECT_TRUE(press(ic, "period"));
    type(ic, "rq");
    EXPECT_TRUE(press(ic, "comma"));
    EXPECT_EQ(takeCommits(), (Strings{"去。", "的，"}));
    useInputMethods({"mirvek"});
}

// ---- Degraded: no engine, or only the required exports -------------------

class Degraded : public AddonTest {};

TEST_F(Degraded, LettersCommitAsTyped) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    EXPECT_EQ(preedit(ic), "nihao");
    EXPECT_EQ(allCandidates(ic), Strings{});
    EXPECT_TRUE(press(ic, "space"));
    type(ic, "ni");
    EXPECT_TRUE(press(ic, "2"));
    type(ic, "ab");
    EXPECT_FALSE(press(ic, "semicolon"));
    EXPECT_EQ(takeCommits(), (Strings{"nihao", "ni", "ab"}));
}

TEST_F(Degraded, PunctuationPassesAndScriptStaysOff) {
    auto *ic = newInputContext();
    EXPECT_FALSE(press(ic, "comma"));
    EXPECT_FALSE(press(ic, "quotedbl"));
    EXPECT_EQ(takeCommits(), Strings{});
    EXPECT_TRUE(press(ic, "Control+Shift+F"));
    EXPECT_EQ(preedit(ic), "不转换");
    auto *script = action("mirvek-script");
    ASSERT_NE(script, nullptr);
    script->activate(ic);
    EXPECT_EQ(script->shortText(ic), "简繁：不转换");
    EXPECT_EQ(preedit(ic), "不转换");
}

class Minimal : public AddonTest {};

TEST_F(Minimal, RequiredExportsAloneStillType) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    EXPECT_EQ(allCandidates(ic), (Strings{"你好", "拟好"}));
    EXPECT_TRUE(press(ic, "space"));
    // Without classification nothing reads as English.
    type(ic, "hello");
    EXPECT_EQ(allCandidates(ic), Strings{});
    EXPECT_TRUE(press(ic, "space"));
    // Without conversion the text goes out as the dictionary holds it.
    type(ic, "toufa");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), (Strings{"你好", "hello", "头发"}));
    // Without punctuation the key passes; without cycling the mode stays 0.
    EXPECT_FALSE(press(ic, "comma"));
    EXPECT_TRUE(press(ic, "Control+Shift+F"));
    EXPECT_EQ(preedit(ic), "不转换");
}

// ---- Companion programs ---------------------------------------------------

// One report per started program: "<program>.<pid>" holding its arguments,
// whether it leads its own session, and MIRVEK_VOICE_TARGET_WID.
struct Report {
    std::string program;
    Strings lines;
};

std::vector<Report> reports(const fs::path &dir, const std::string &program) {
    std::vector<Report> result;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        if (name.rfind(program + ".", 0) != 0) {
            continue;
        }
        std::ifstream in(entry.path());
        Report report{program, {}};
        for (std::string line; std::getline(in, line);) {
            report.lines.push_back(line);
        }
        if (!report.lines.empty() && report.lines.back() == "end") {
            report.lines.pop_back();
            result.push_back(report);
        }
    }
    return result;
}

// Waits (with a generous deadline, the programs run asynchronously) until
// `count` reports of `program` are complete.
std::vector<Report> awaitReports(const fs::path &dir, const std::string &program, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto found = reports(dir, program);
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        found = reports(dir, program);
    }
    return found;
}

void clearReports() {
    for (const auto &entry : fs::directory_iterator(gOutputDir)) {
        fs::remove(entry.path());
    }
}

// Processes whose parent is this test, with their state letter.
Strings childProcesses() {
    Strings children;
    const std::string self = std::to_string(getpid());
    for (const auto &entry : fs::directory_iterator("/proc")) {
        const auto pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == self) {
            children.push_back(pid + ":" + state);
        }
    }
    return children;
}

class Companions : public AddonTest {
protected:
    void SetUp() override {
        AddonTest::SetUp();
        clearReports();
    }
    static void useXdotool(const char *output) {
        const fs::path bin = gOutputDir.parent_path() / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdotool") << "#!/bin/sh\nprintf '" << output << "'\n";
        fs::permissions(bin / "xdotool", fs::perms::owner_all);
        setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    }
};

TEST_F(Companions, StartedInTheBackgroundWhenTheAddonIsCreated) {
    // Launched when main() loaded the addon, before any test ran.
    const auto found = awaitReports(gStartupDir, "mirvek_voice", 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].lines[0], "path=" MIRVEK_TEST_HELPER_DIR "/mirvek_voice");
    EXPECT_EQ(found[0].lines[1], "args=--start");
    EXPECT_EQ(found[0].lines[2], "session leader");
}

TEST_F(Companions, OneNotInstalledIsNotStarted) {
    // mirvek_openapi is there but not executable: only the voice companion's
    // launch forked.
    EXPECT_EQ(gForksAtLoad, 1);
}

TEST_F(Companions, EachActionStartsItsProgram) {
    const std::map<std::string, std::string> programs = {
        {"mirvek-dict", "mirvek_dict"}, {"mirvek-sym", "mirvek_symbols"},
        {"mirvek-voice", "mirvek_voice"}, {"mirvek-about", "mirvek_about"},
        {"mirvek-openapi", "mirvek_openapi_ui"},
    };
    auto *ic = newInputContext();
    for (const auto &[name, program] : programs) {
        SCOPED_TRACE(name);
        auto *a = action(name);
        ASSERT_NE(a, nullptr);
        a->activate(ic);
        const auto found = awaitReports(gOutputDir, program, 1);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].lines[0], "path=" MIRVEK_TEST_HELPER_DIR "/" + program);
        EXPECT_EQ(found[0].lines[1], "args=");
        EXPECT_EQ(found[0].lines[2], "session leader");
    }
    EXPECT_EQ(childProcesses(), Strings{});
}

TEST_F(Companions, EveryActivationStartsAnotherProcessAndLeavesNoZombie) {
    auto *dict = action("mirvek-dict");
    ASSERT_NE(dict, nullptr);
    dict->activate(nullptr);
    dict->activate(nullptr);
    EXPECT_EQ(awaitReports(gOutputDir, "mirvek_dict", 2).size(), 2u);
    // The programs have exited; nothing of them is left for us to reap.
    EXPECT_EQ(childProcesses(), Strings{});
}

TEST_F(Companions, VoiceDictationLearnsTheFocusedWindow) {
    const struct {
        const char *xdotool; // null: not installed
        const char *wid;
    } cases[] = {
        {"12345\\n", "wid=12345"},
        {"67890\\r\\nextra\\n", "wid=67890"},
        {"", "wid unset"},
        {nullptr, "wid unset"},
    };
    unsetenv("MIRVEK_VOICE_TARGET_WID");
    auto *voice = action("mirvek-voice");
    ASSERT_NE(voice, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdotool ? c.xdotool : "no xdotool");
        clearReports();
        if (c.xdotool) {
            useXdotool(c.xdotool);
        } else {
            fs::remove(gOutputDir.parent_path() / "bin" / "xdotool");
        }
        voice->activate(nullptr);
        const auto found = awaitReports(gOutputDir, "mirvek_voice", 1);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].lines[3], c.wid);
    }
    EXPECT_EQ(childProcesses(), Strings{});
}

// The script switch always shows; a program action only when its program is
// installed, keeping the order and labels of the full menu.
TEST_F(Companions, StatusAreaOffersOnlyInstalledPrograms) {
    const std::map<std::string, std::string> labels = {
        {"mirvek-dict", "词库管理"},     {"mirvek-sym", "符号大全"},      {"mirvek-voice", "语音听写"},
        {"mirvek-script", "简繁输出"}, {"mirvek-openapi", "开放 API"}, {"mirvek-about", "关于 / 反馈"},
    };
    const struct {
        Strings missing;
        Strings shown;
    } cases[] = {
        {{}, {"mirvek-dict", "mirvek-sym", "mirvek-voice", "mirvek-script", "mirvek-openapi", "mirvek-about"}},
        {{"mirvek_voice", "mirvek_openapi_ui"}, {"mirvek-dict", "mirvek-sym", "mirvek-script", "mirvek-about"}},
        {{"mirvek_dict", "mirvek_symbols", "mirvek_voice", "mirvek_about", "mirvek_openapi_ui"}, {"mirvek-script"}},
    };
    const fs::path dir = MIRVEK_TEST_HELPER_DIR, aside = gOutputDir.parent_path() / "aside";
    fs::create_directories(aside);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.size());
        for (const auto &program : c.missing) {
            fs::rename(dir / program, aside / program);
        }
        auto *ic = newInputContext();
        Strings names;
        for (auto *action : ic->statusArea().actions(fcitx::StatusGroup::InputMethod)) {
            names.push_back(action->name());
            EXPECT_EQ(action->shortText(ic), labels.at(action->name()));
        }
        EXPECT_EQ(names, c.shown);
        for (const auto &program : c.missing) {
            fs::rename(aside / program, dir / program);
        }
    }
}

TEST_F(Companions, MissingProgramIsSilent) {
    const fs::path program = fs::path(MIRVEK_TEST_HELPER_DIR) / "mirvek_about";
    const fs::path aside = gOutputDir.parent_path() / "mirvek_about.aside";
    fs::rename(program, aside);
    action("mirvek-about")->activate(nullptr);
    // The program starts asynchronously: keep it away until the checks are
    // done. The grandchild exits with 127; it was never ours to reap.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(reports(gOutputDir, "mirvek_about").size(), 0u);
    EXPECT_EQ(childProcesses(), Strings{});
    fs::rename(aside, program);
}

// ---- An install -----------------------------------------------------------

using Installed = AddonTest;

TEST_F(Installed, TypesWithTheInstalledEngineAndDictionary) {
    auto *ic = newInputContext();
    type(ic, "nihao");
    EXPECT_TRUE(press(ic, "space"));
    EXPECT_EQ(takeCommits(), Strings{"你好"});
}

TEST_F(Installed, LooksForItsTranslationsWhereTheyAreInstalled) {
    const char *dir = bindtextdomain("fcitx5-mirvek", nullptr);
    ASSERT_NE(dir, nullptr);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "zh_CN" / "LC_MESSAGES" / "fcitx5-mirvek.mo")) << dir;
}

// ---- Set-up ---------------------------------------------------------------

// A tiny dictionary in the main dictionary's tables.
void writeFixtureDictionary(const fs::path &path) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = std::string(mirvek::db::kUnkeyedTablesSql) + R"SQL(
        INSERT INTO phrase VALUES ('nh', 'nihao', '你好', 1000), ('nh', 'nihao', '拟好', 500),
                                  ('tf', 'toufa', '头发', 800), ('wx', 'woxiang', '我想', 900),
                                  ('hj', 'huijia', '回家', 900), ('xa', 'xian', '西安', 700),
                                  ('bj', 'beijing', '北京', 3000), ('bj', 'beijing', '背景', 2000),
                                  ('bj', 'beiji', '北极', 1000);
        INSERT INTO pinyin VALUES ('shi', '是', 120, 's'), ('shi', '时', 110, 's'), ('shi', '事', 100, 's'),
                                  ('shi', '十', 90, 's'), ('shi', '使', 80, 's'), ('shi', '世', 70, 's'),
                                  ('shi', '市', 60, 's'), ('shi', '式', 50, 's'), ('shi', '师', 40, 's'),
                                  ('shi', '诗', 30, 's'), ('shi', '石', 20, 's'), ('shi', '室', 10, 's'),
                                  ('wo', '我', 5000, 'w'), ('wo', '窝', 100, 'w'), ('xiang', '想', 3000, 'x'),
                                  ('xiang', '向', 2000, 'x'), ('hui', '回', 2000, 'h'), ('jia', '家', 3000, 'j'),
                                  ('xi', '西', 2000, 'x'), ('an', '安', 2000, 'a'), ('xian', '先', 3000, 'x'),
                                  ('lan', '蓝', 500, 'l');
        INSERT INTO wubi86 VALUES ('fcu', '去', 695), ('fcu', '支', 230), ('fcu', '云', 169),
                                  ('rqyy', '的', 4220), ('trnt', '我', 2310);
    )SQL";
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Each program reports its path, its arguments, whether it leads its own
// session and the focused window it was handed into $MIRVEK_TEST_OUT; shell
// built-ins only, so a PATH without xdotool still runs it.
void writeCompanionPrograms(const fs::path &dir) {
    fs::create_directories(dir);
    for (const char *program : {"mirvek_dict", "mirvek_symbols", "mirvek_voice", "mirvek_about",
                                "mirvek_openapi_ui", "mirvek_openapi"}) {
        const fs::path path = dir / program;
        std::ofstream(path) << "#!/bin/sh\n"
                            << "out=\"$MIRVEK_TEST_OUT/" << program << ".$$\"\n"
                            << "read -r stat < /proc/$$/stat\n"
                            << "args=\"$*\"\n"
                            << "set -- $stat\n"
                            << "{ echo \"path=$0\"; echo \"args=$args\"\n"
                            << "  if [ \"$6\" = \"$$\" ]; then echo 'session leader'; else echo 'no session'; fi\n"
                            << "  if [ \"${MIRVEK_VOICE_TARGET_WID+set}\" = set ]; then\n"
                            << "    echo \"wid=$MIRVEK_VOICE_TARGET_WID\"; else echo 'wid unset'; fi\n"
                            << "  echo end; } > \"$out\"\n";
        // mirvek_openapi is there but not executable, so not installed.
        fs::permissions(path, program == std::string("mirvek_openapi")
                                  ? fs::perms::owner_read | fs::perms::owner_write
                                  : fs::perms::owner_all);
    }
}

const char *filterFor(const std::string &mode) {
    if (mode == "real") {
        return "Typing.*:Settings.*:Shuangpin.*:WubiEntry.*";
    }
    if (mode == "stub") {
        return "Typing.*:OneWord.*:StubList.*";
    }
    if (mode == "compose") {
        return "Composing.*:ComposeStubList.*";
    }
    if (mode == "none") {
        return "Degraded.*";
    }
    if (mode == "minimal") {
        return "Minimal.*";
    }
    if (mode == "launch") {
        return "Companions.*";
    }
    if (mode == "installed") {
        return "Installed.*";
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char *filter = argc >= 3 ? filterFor(argv[1]) : nullptr;
    if (!filter) {
        fprintf(stderr,
                "usage: %s real|stub|compose|none|minimal|launch <addon dir> [engine library]\n"
                "       %s installed <addon dir> <engine home> <Fcitx data dir>\n",
                argv[0], argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    std::string suites = filter;
    if (mode == "real" && argc >= 4) {
        void *engine = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
        if (engine && dlsym(engine, "mirvek_ime_compose")) {
            suites += ":Composing.*";
        }
        if (engine) {
            dlclose(engine);
        }
    }
    GTEST_FLAG_SET(filter, suites);

    char tmpl[] = "/tmp/mirvek-addon-test.XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 1;
    }
    const fs::path tmp = tmpl;
    const bool installed = mode == "installed";
    if (installed && argc < 5) {
        fprintf(stderr, "installed: give the engine home and the Fcitx data directory\n");
        return 2;
    }
    gEngineHome = installed ? fs::path(argv[3]) : tmp / "home";
    fs::create_directories(gEngineHome);
    fs::create_directories(tmp / "data");
    if (argc >= 4 && !installed) {
        fs::copy_file(argv[3], gEngineHome / "libmirvek_ime.so");
    }
    if (mode == "real") {
        writeFixtureDictionary(gEngineHome / "ciku.db");
    }
    setenv("MIRVEK_IME_HOME", gEngineHome.c_str(), 1);
    setenv("MIRVEK_IME_DATA", (tmp / "data").c_str(), 1);
    if (mode == "launch") {
        gStartupDir = tmp / "startup";
        gOutputDir = tmp / "out";
        fs::create_directories(gStartupDir);
        fs::create_directories(gOutputDir);
        setenv("MIRVEK_TEST_OUT", gStartupDir.c_str(), 1);
        writeCompanionPrograms(MIRVEK_TEST_HELPER_DIR);
    }

    fcitx::setupTestingEnvironment(MIRVEK_TEST_BINARY_DIR, {argv[2]}, {installed ? argv[4] : MIRVEK_TEST_DATA_DIR});
    // The user's configuration lives in a temporary home, read and written.
    setenv("FCITX_CONFIG_HOME", (tmp / "config").c_str(), 1);
    unsetenv("SKIP_FCITX_USER_PATH");
    gConfigFile = tmp / "config" / "conf" / "mirvek.conf";
    setenv("FCITX_CONFIG_DIRS", (tmp / "no-system-config").c_str(), 1);
    setenv("HOME", tmp.c_str(), 0);
    const char *logRule = getenv("MIRVEK_TEST_LOG");
    fcitx::Log::setLogRule(logRule ? logRule : "default=3");

    int rc = 1;
    {
        char arg0[] = "mirvek_addon_test", arg1[] = "--disable=all",
             arg2[] = "--enable=testfrontend,testui,testim,mirvek";
        char *fcitxArgv[] = {arg0, arg1, arg2};
        fcitx::Instance instance(3, fcitxArgv);
        instance.addonManager().registerDefaultLoader(nullptr);
        pthread_atfork(nullptr, [] { ++gForks; }, nullptr);
        instance.initialize();
        gInstance = &instance;
        gFrontend = instance.addonManager().addon("testfrontend");
        auto *addon = instance.addonManager().addon("mirvek", true);
        gAddon = addon;
        gForksAtLoad = gForks;
        auto &imManager = instance.inputMethodManager();
        auto group = imManager.currentGroup();
        group.inputMethodList().clear();
        group.inputMethodList().emplace_back("mirvek");
        group.setDefaultInputMethod("mirvek");
        imManager.setGroup(std::move(group));
        auto watcher = instance.watchEvent(
            fcitx::EventType::InputContextCommitString, fcitx::EventWatcherPhase::Default,
            [](fcitx::Event &event) {
                gCommits.push_back(static_cast<fcitx::CommitStringEvent &>(event).text());
            });
        if (!gFrontend || !addon || !imManager.entry("mirvek")) {
            fprintf(stderr, "the addon or the test frontend did not load\n");
        } else {
            if (mode == "launch") {
                // Let the startup launches report before later ones go to out/.
                awaitReports(gStartupDir, "mirvek_voice", 1);
                setenv("MIRVEK_TEST_OUT", gOutputDir.c_str(), 1);
            }
            rc = RUN_ALL_TESTS();
        }
        gInstance = nullptr;
        gFrontend = nullptr;
    }
    if (mode == "launch") {
        fs::remove_all(MIRVEK_TEST_HELPER_DIR);
    }
    fs::remove_all(tmp);
    return rc;
}
