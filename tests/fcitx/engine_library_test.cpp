// EngineLibrary against stub libraries of several shapes: what it binds and
// how the engine it gives answers.
#include <dlfcn.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/answers.h"
#include "enginelibrary.h"

using mirvek::EngineLibrary;

namespace {

// Reads the candidate JSON with readCandidates and keeps only each word, in order, so a test can
// compare a whole candidate list at once.
std::vector<std::string> words(const std::string &json) {
    std::vector<std::string> out;
    for (const auto &candidate : mirvek::frontend::readCandidates(json, 0)) {
        out.push_back(candidate.word);
    }
    return out;
}

// The test's own reference to a stub: the same library the engine opens, so
// its call log and string count are the ones the engine touched.
class Stub {
public:
    // Opening the same path the engine opens gives the already loaded library, so stub_log and
    // stub_outstanding read the very globals the engine's calls change. This reference also keeps
    // the library loaded after the engine closes it, so the log can still be read.
    explicit Stub(const char *path) : library_(dlopen(path, RTLD_NOW)) {}
    ~Stub() {
        if (library_) {
            dlclose(library_);
        }
    }
    Stub(const Stub &) = delete;
    Stub &operator=(const Stub &) = delete;

    std::string log() const {
        // If the symbol is not found, this gives an empty string, so a comparison fails instead of
        // calling through null.
        auto fn = reinterpret_cast<const char *(*)()>(dlsym(library_, "stub_log"));
        return fn ? fn() : "";
    }
    long outstanding() const {
        auto fn = reinterpret_cast<long (*)()>(dlsym(library_, "stub_outstanding"));
        // A missing symbol gives -1, which no expected count of 0 can match.
        return fn ? fn() : -1;
    }
    // What was logged since the last call.
    std::string newCalls() {
        std::string all = log();
        // The log only grows, so the suffix after seen_ is what was added since the last call. For
        // example, after "load(a,0);" has been seen, a log of "load(a,0);free;" yields "free;".
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }

private:
    void *library_;
    size_t seen_ = 0;
};

// Sets out the answers of an engine with nothing bound: an empty query, class 1, text echoed back
// and script mode 0. learn and punctReset only have to return without crashing.
void expectNeutral(const EngineLibrary &engine) {
    EXPECT_FALSE(engine.ok());
    EXPECT_EQ(engine.engine().query("nihao"), "");
    EXPECT_EQ(engine.engine().classify("hello", -1), 1);
    EXPECT_EQ(engine.engine().punct(',', false), "");
    EXPECT_EQ(engine.engine().toScript("头发"), "头发");
    EXPECT_EQ(engine.engine().scriptMode(), 0);
    EXPECT_EQ(engine.engine().cycleScript(), 0);
    engine.engine().learn("nihao", "你好");
    engine.engine().punctReset();
}

TEST(EngineLibrary, UnloadedAnswersNeutrally) {
    EngineLibrary engine;
    expectNeutral(engine);
}

TEST(EngineLibrary, OpenFailuresLeaveItUnloaded) {
    const struct {
        const char *name;
        std::string library;
        std::string database;
    } cases[] = {
        {"missing library", "/nonexistent/libmirvek_ime.so", "/nonexistent/ciku.db"},
        {"not a library", MIRVEK_TEST_NOT_A_LIBRARY, "ciku.db"},
        {"required export missing", STUB_BROKEN, "ciku.db"},
        {"engine load fails", STUB_MINIMAL, "/tmp/fail.db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EngineLibrary engine;
        EXPECT_FALSE(engine.open(c.library, c.database));
        expectNeutral(engine);
    }
}

TEST(EngineLibrary, MissingRequiredExportNeverLoadsTheEngine) {
    Stub stub(STUB_BROKEN);
    EngineLibrary engine;
    EXPECT_FALSE(engine.open(STUB_BROKEN, "ciku.db"));
    // An empty log proves the missing export was caught before load was ever called.
    EXPECT_EQ(stub.log(), "");
}

TEST(EngineLibrary, PassesTheDatabasePathAndFreesTheHandle) {
    Stub stub(STUB_MINIMAL);
    // Drops whatever earlier tests left in the shared log.
    stub.newCalls();
    {
        EngineLibrary engine;
        ASSERT_TRUE(engine.open(STUB_MINIMAL, "/data/one/ciku.db"));
        EXPECT_TRUE(engine.ok());
        // A second open replaces the first handle.
        ASSERT_TRUE(engine.open(STUB_MINIMAL, "/data/two/ciku.db"));
        // Opening again frees the first handle between the two loads. The 0 is the sqlite_only
        // argument the engine passes.
        EXPECT_EQ(stub.newCalls(), "load(/data/one/ciku.db,0);free;load(/data/two/ciku.db,0);");
        engine.close();
        EXPECT_FALSE(engine.ok());
        EXPECT_EQ(stub.newCalls(), "free;");
        expectNeutral(engine);
        ASSERT_TRUE(engine.open(STUB_MINIMAL, "/data/three/ciku.db"));
        // Drops the third load, so only the destructor's free remains to be seen.
        stub.newCalls();
    }
    EXPECT_EQ(stub.newCalls(), "free;"); // the destructor closes
}

TEST(EngineLibrary, RequiredExportsAloneGiveFallbacks) {
    Stub stub(STUB_MINIMAL);
    EngineLibrary engine;
    ASSERT_TRUE(engine.open(STUB_MINIMAL, "ciku.db"));
    EXPECT_EQ(words(engine.engine().query("nihao")), (std::vector<std::string>{"你好", "拟好"}));
    // The stub returns null for "null", and the engine turns that into an empty answer.
    EXPECT_EQ(engine.engine().query("null"), "");
    EXPECT_EQ(engine.engine().classify("hello", -1), 1);
    EXPECT_EQ(engine.engine().punct('"', false), "");
    EXPECT_EQ(engine.engine().toScript("头发"), "头发");
    EXPECT_EQ(engine.engine().scriptMode(), 0);
    EXPECT_EQ(engine.engine().cycleScript(), 0);
    stub.newCalls();
    engine.engine().punctReset();
    engine.engine().learn("nihao", "你好");
    // With neither punct nor punct_reset exported, punctReset reaches the stub not at all; only
    // learn shows up in the log.
    EXPECT_EQ(stub.newCalls(), "learn(nihao,你好);");
    // Zero means every string the engine received went back through mirvek_ime_free_string.
    EXPECT_EQ(stub.outstanding(), 0);
}

TEST(EngineLibrary, OlderExportNamesStillServe) {
    Stub stub(STUB_LEGACY);
    EngineLibrary engine;
    ASSERT_TRUE(engine.open(STUB_LEGACY, "ciku.db"));
    stub.newCalls();
    // One-argument classification, mode dropped.
    EXPECT_EQ(engine.engine().classify("nihao", -1), 2);
    EXPECT_EQ(stub.newCalls(), "classify(nihao);");
    // mirvek_ime_to_trad in the script slot.
    EXPECT_EQ(engine.engine().toScript("plain"), "converted");
    // Without mirvek_ime_cycle_script the mode stays what the engine says.
    EXPECT_EQ(engine.engine().scriptMode(), 2);
    EXPECT_EQ(engine.engine().cycleScript(), 2);
    // Without mirvek_ime_punct_reset, a resetting punct call for code point 0.
    EXPECT_EQ(engine.engine().punct('"', false), "“");
    stub.newCalls();
    engine.engine().punctReset();
    // The stub's reset call clears both open flags, which is why the next quote opens again with
    // "“".
    EXPECT_EQ(stub.newCalls(), "punct(0,1);");
    EXPECT_EQ(engine.engine().punct('"', false), "“");
    EXPECT_EQ(stub.outstanding(), 0);
}

TEST(EngineLibrary, PrefersTheNewerExports) {
    Stub stub(STUB_FULL);
    EngineLibrary engine;
    ASSERT_TRUE(engine.open(STUB_FULL, "ciku.db"));
    stub.newCalls();
    EXPECT_EQ(engine.engine().classify("nihao", -1), 1);
    EXPECT_EQ(engine.engine().classify("hello", -1), 2);
    // The mode -1 is passed through unchanged to the newer export.
    EXPECT_EQ(stub.newCalls(), "classify_with(nihao,-1);classify_with(hello,-1);");
    EXPECT_EQ(engine.engine().punct('"', false), "“");
    engine.engine().punctReset();
    EXPECT_EQ(engine.engine().punct('"', false), "“");
    EXPECT_EQ(engine.engine().punct('"', false), "”");
    EXPECT_EQ(engine.engine().punct('"', true), "“");
    stub.newCalls();
    engine.engine().punctReset();
    EXPECT_EQ(stub.newCalls(), ""); // mirvek_ime_punct_reset, not punct(0,1)
    // The full stub cycles modulo 3, 0→1→2→0; in mode 1 it turns 头发 into 頭髮.
    EXPECT_EQ(engine.engine().cycleScript(), 1);
    EXPECT_EQ(engine.engine().scriptMode(), 1);
    EXPECT_EQ(engine.engine().toScript("头发"), "頭髮");
    EXPECT_EQ(engine.engine().cycleScript(), 2);
    EXPECT_EQ(engine.engine().cycleScript(), 0);
    EXPECT_EQ(stub.outstanding(), 0);
}

TEST(EngineLibrary, ToScriptKeepsTheTextOnEmptyAnswers) {
    Stub stub(STUB_FULL);
    EngineLibrary engine;
    ASSERT_TRUE(engine.open(STUB_FULL, "ciku.db"));
    stub.newCalls();
    EXPECT_EQ(engine.engine().toScript(""), "");
    EXPECT_EQ(stub.newCalls(), ""); // the empty text is not even asked about
    // A null answer and an empty answer both give back the original text; 头发 stays as it is
    // because a fresh handle is in mode 0.
    EXPECT_EQ(engine.engine().toScript("null"), "null");
    EXPECT_EQ(engine.engine().toScript("empty"), "empty");
    EXPECT_EQ(engine.engine().toScript("头发"), "头发");
    EXPECT_EQ(stub.outstanding(), 0);
}

} // namespace
