// Loading a handle, its configuration files, and the JSON conventions every
// export shares.
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "ffi/boundary.h"
#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

// Adds helpers for loading a handle from the fixture dictionary, writing files beside it and
// capturing what a load logs.
class HandleFixture : public DictFixture {
protected:
    mirvek_ime *load() { return mirvek_ime_load(dict_path().c_str(), 0); }
    // The file is opened in binary mode, so "\r\n" and invalid bytes reach it exactly as given. An
    // empty content leaves an empty file.
    void write(const std::string &name, const std::string &content) {
        FILE *f = std::fopen((dict_dir() / name).c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    // Loads a handle and returns what it logged apart from the user-db line.
    std::string load_log(mirvek_ime **out, int sqlite_only = 0) {
        // Capturing stderr around the load lets each test compare the exact log text.
        testing::internal::CaptureStderr();
        *out = mirvek_ime_load(dict_path().c_str(), sqlite_only);
        std::string log = testing::internal::GetCapturedStderr();
        // The user-db line is cut from its start up to and including its newline. For example,
        // "A\n[mirvek_ime] user db: X\nB\n" becomes "A\nB\n".
        const auto user_line = log.find("[mirvek_ime] user db: ");
        if (user_line != std::string::npos) {
            log.erase(user_line, log.find('\n', user_line) + 1 - user_line);
        }
        return log;
    }
};

TEST_F(HandleFixture, LoadAndFree) {
    EXPECT_EQ(mirvek_ime_abi_version(), 1);
    // A null path, a path that is not valid UTF-8 and a missing file each give null instead of a
    // handle.
    EXPECT_EQ(mirvek_ime_load(nullptr, 0), nullptr);
    EXPECT_EQ(mirvek_ime_load("\xff\xfe", 0), nullptr);
    EXPECT_EQ(mirvek_ime_load((dir_ / "missing.db").c_str(), 0), nullptr);
    mirvek_ime *h = load();
    ASSERT_NE(h, nullptr);
    mirvek_ime_free(h);
    // Both free functions accept null.
    mirvek_ime_free(nullptr);
    mirvek_ime_free_string(nullptr);
}

// The check reads only: no file changes and none is created.
TEST_F(HandleFixture, CheckDictTellsWhatAFileIsWithoutChangingIt) {
    // The whole file is read as bytes, so the before and after states can be compared exactly.
    const auto contents = [](const fs::path &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string mini = contents(dict_path());
    // The dictionary must be larger than 8192 bytes, so that its first 8192 bytes are shorter than
    // the whole file.
    ASSERT_GT(mini.size(), 8192U);
    exec_sql(dict_dir() / "partial.db", "CREATE TABLE t9(t9 TEXT, value TEXT, weight INTEGER);");
    exec_sql(dict_dir() / "other.db", "CREATE TABLE notes(text TEXT);");
    exec_sql(dict_dir() / "odd.db", "CREATE TABLE pinyin(key TEXT, value TEXT, weight INTEGER);");
    write("empty.db", "");
    write("text.db", "SQLite format 2\nnot a database at all, only some words of text");
    write("cut.db", mini.substr(0, mini.size() - 100));
    write("pages_missing.db", mini.substr(0, 8192)); // whole pages, fewer than the header counts
    // A full dictionary and one holding only a t9 table give 0. An absent file and the directory
    // give 1, empty and non-SQLite files give 2, and truncated copies give 3. A file with an
    // unrelated table gives 4, and one with a differently shaped pinyin table gives 5.
    const std::vector<std::pair<std::string, int>> cases = {
        {"ciku.db", 0},  {"partial.db", 0}, {"absent.db", 1},        {"", 1},         {"empty.db", 2},
        {"text.db", 2}, {"cut.db", 3},     {"pages_missing.db", 3}, {"other.db", 4}, {"odd.db", 5},
    };
    for (const auto &[name, verdict] : cases) {
        // An empty name stands for the directory itself.
        const fs::path path = name.empty() ? dict_dir() : dict_dir() / name;
        // A path that is not a regular file counts as "", so an absent file must stay absent or at
        // most empty.
        const std::string before = fs::is_regular_file(path) ? contents(path) : "";
        EXPECT_EQ(mirvek_ime_check_dict(path.c_str()), verdict) << name;
        EXPECT_EQ(fs::is_regular_file(path) ? contents(path) : "", before) << name;
    }
    EXPECT_EQ(mirvek_ime_check_dict(nullptr), 1);
    EXPECT_EQ(mirvek_ime_check_dict("\xff\xfe"), 1);
    // The eight entries are ciku.db and the seven files made above. A created absent.db would read
    // as "" and pass the comparison, but it would raise this count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dict_dir()), {}), 8) << "nothing was created";
}

TEST_F(HandleFixture, FuzzyRulesFile) {
    const std::string fuzzy = (dict_dir() / "fuzzy.txt").string();
    struct Case {
        std::string content;
        std::vector<std::string> rules;
        std::string log;
    };
    // Comments, blank lines, tabs, spaces and CRs are skipped. The second case shows rules come
    // out in a different order than in the file. A file with invalid UTF-8 logs nothing and leaves
    // the same three rules as having no file.
    const std::vector<Case> cases = {
        {"# only comments\n\n   \n", {}, "[mirvek_ime] fuzzy rules from \"" + fuzzy + "\": []\n"},
        {"  an_ang\t\r\n\t# indented comment\r\nz_zh", {"z_zh", "an_ang"},
         "[mirvek_ime] fuzzy rules from \"" + fuzzy + "\": [\"z_zh\", \"an_ang\"]\n"},
        {"z_zh\nc_ch\ns_sh\n", {"z_zh", "c_ch", "s_sh"},
         "[mirvek_ime] fuzzy rules from \"" + fuzzy + "\": [\"z_zh\", \"c_ch\", \"s_sh\"]\n"},
        {"z_zh\n\xff\n", {"z_zh", "c_ch", "s_sh"}, ""}, // invalid UTF-8 counts as absent
    };
    for (const auto &c : cases) {
        write("fuzzy.txt", c.content);
        mirvek_ime *h = nullptr;
        EXPECT_EQ(load_log(&h), c.log);
        ASSERT_NE(h, nullptr);
        // The rules are read from the lexicon behind the handle, so they are the ones actually in
        // force.
        EXPECT_EQ(ffi::lexicon(h).fuzzy_rule_names(), c.rules);
        mirvek_ime_free(h);
    }
    fs::remove(dict_dir() / "fuzzy.txt");
    mirvek_ime *h = nullptr;
    EXPECT_EQ(load_log(&h), "");
    EXPECT_EQ(ffi::lexicon(h).fuzzy_rule_names(), (std::vector<std::string>{"z_zh", "c_ch", "s_sh"}));
    mirvek_ime_free(h);
}

TEST_F(HandleFixture, ScriptModeFile) {
    const std::string path = (dict_dir() / "traditional.txt").string();
    // Content is trimmed and matched without regard to case. "T2S" and "simp" give 2,
    // "TraDitional" and "on" give 1, and "0", an unknown word or an empty file give 0. Each
    // present file is logged, whatever its mode.
    const std::pair<std::string, int> cases[] = {
        {"  TraDitional \n", 1}, {"T2S", 2}, {"0", 0}, {"maybe", 0}, {"", 0}, {"simp\r\n", 2}, {"on", 1},
    };
    for (const auto &[content, mode] : cases) {
        write("traditional.txt", content);
        mirvek_ime *h = nullptr;
        EXPECT_EQ(load_log(&h), "[mirvek_ime] script mode = " + std::to_string(mode) + " (from \"" + path + "\")\n")
            << content;
        EXPECT_EQ(ffi::engine(h)->current_script(), mode) << content;
        mirvek_ime_free(h);
    }
    fs::remove(dict_dir() / "traditional.txt");
    mirvek_ime *h = nullptr;
    // Without the file nothing is logged and the mode is 0.
    EXPECT_EQ(load_log(&h), "");
    EXPECT_EQ(ffi::engine(h)->current_script(), 0);
    mirvek_ime_free(h);
}

TEST_F(HandleFixture, SecondLoadArgumentChangesNothing) {
    mirvek_ime *h = nullptr;
    // Passing 1 logs nothing extra, and the query still finds 你好.
    EXPECT_EQ(load_log(&h, 1), "");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(take(mirvek_ime_query(h, "nihao")).value().find("你好"), std::string::npos);
    mirvek_ime_free(h);
}

// Every call on a handle leaves why it failed, or "" when it did not: a
// failing call of each kind is followed by a succeeding one that clears it.
TEST_F(HandleFixture, LastErrorTellsWhyTheLastCallFailed) {
    // A null handle gives a null error, not a string.
    EXPECT_EQ(mirvek_ime_last_error(nullptr), nullptr);
    // A user data directory that cannot be made: a path through a file.
    write("not-a-dir", "x");
    // The data path runs through a regular file, so the user directory can't be created. The load
    // still succeeds without an error, and the missing store only shows later, in user_add and
    // add_blacklist.
    ScopedEnv data("MIRVEK_IME_DATA", (dict_dir() / "not-a-dir" / "user").string());
    mirvek_ime *h = load();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(take(mirvek_ime_last_error(h)), "");

    // These are two bytes of a three-byte sequence, so the text is not valid UTF-8.
    const char *bad = "\xE4\xB8"; // a truncated character
    const std::string no_user_db = kNoUserDatabase;
    const auto drop = [](char *s) { mirvek_ime_free_string(s); };
    const struct {
        const char *call;
        std::function<void()> run;
        std::string why;
    } failing[] = {
        {"query", [&] { drop(mirvek_ime_query(h, nullptr)); }, "input is null or not valid UTF-8"},
        {"compose", [&] { drop(mirvek_ime_compose(h, bad)); }, "input is null or not valid UTF-8"},
        {"classify_with", [&] { mirvek_ime_classify_with(h, bad, 1); }, "input is null or not valid UTF-8"},
        {"learn", [&] { mirvek_ime_learn(h, "nihao", ""); }, "an empty key or word is not learned"},
        {"query_t9", [&] { drop(mirvek_ime_query_t9(h, nullptr)); }, "digits is null or not valid UTF-8"},
        {"smart_sentence_min", [&] { drop(mirvek_ime_smart_sentence_min(h, bad, 2)); },
         "input is null or not valid UTF-8"},
        {"pinyin_for", [&] { drop(mirvek_ime_pinyin_for(h, nullptr)); }, "word is null or not valid UTF-8"},
        {"set_fuzzy", [&] { mirvek_ime_set_fuzzy(h, bad); }, "rules is null or not valid UTF-8"},
        {"to_script", [&] { drop(mirvek_ime_to_script(h, nullptr)); }, "text is null or not valid UTF-8"},
        {"punct", [&] { drop(mirvek_ime_punct(h, 0xD800, 0)); }, "code_point is no Unicode scalar value"},
        {"dict_search_page", [&] { drop(mirvek_ime_dict_search_page(h, bad, 1, 0)); },
         "query is null or not valid UTF-8"},
        {"main_upsert", [&] { mirvek_ime_main_upsert(h, "xinci", nullptr, 1); },
         "key or value is null or not valid UTF-8"},
        {"main_remove", [&] { mirvek_ime_main_remove(h, bad, "词", nullptr); },
         "key or value is null or not valid UTF-8"},
        {"remove_whitelist", [&] { mirvek_ime_remove_whitelist(h, nullptr); }, "word is null or not valid UTF-8"},
        // What the store refused, in its own words.
        {"user_add", [&] { mirvek_ime_user_add(h, "xinci", "新词"); }, no_user_db},
        {"add_blacklist", [&] { mirvek_ime_add_blacklist(h, "坏词", "r"); }, no_user_db},
    };
    // Reading the error twice shows that asking does not clear it. The classify call that follows
    // succeeds and returns 1 for "nihao", and it must leave "".
    for (const auto &f : failing) {
        SCOPED_TRACE(f.call);
        f.run();
        EXPECT_EQ(take(mirvek_ime_last_error(h)), f.why);
        EXPECT_EQ(take(mirvek_ime_last_error(h)), f.why) << "asking changed it";
        EXPECT_EQ(mirvek_ime_classify(h, "nihao"), 1);
        EXPECT_EQ(take(mirvek_ime_last_error(h)), "");
    }
    // Finding nothing is an answer, not a failure.
    drop(mirvek_ime_punct(h, 0xD800, 0));
    EXPECT_EQ(take(mirvek_ime_pinyin_for(h, "無此詞")), std::nullopt);
    EXPECT_EQ(take(mirvek_ime_last_error(h)), "");
    mirvek_ime_free(h);
}

TEST(JsonResult, EscapesOnlyWhatItMust) {
    const std::vector<Candidate> list = {{"a\"b\\c\td", -5}, {"中文\x01\x1f\b\f\n\r", 7}};
    EXPECT_EQ(take(ffi::json_result(ffi::candidates_json(list))), "[{\"weight\":-5,\"word\":\"a\\\"b\\\\c\\td\"},"
                          "{\"weight\":7,\"word\":\"中文\\u0001\\u001f\\b\\f\\n\\r\"}]");
}

TEST(JsonResult, KeysInByteOrderAndShortestDoubles) {
    nlohmann::json value = nlohmann::json::array();
    // Keys are inserted unsorted but come out in byte order: nwords, score, sentence. Doubles are
    // printed as -12.25 and 0.1, with no extra digits.
    value.push_back({{"sentence", "你好"}, {"score", -12.25}, {"nwords", 1u}});
    value.push_back({{"score", 0.1}});
    EXPECT_EQ(take(ffi::json_result(value)), "[{\"nwords\":1,\"score\":-12.25,\"sentence\":\"你好\"},{\"score\":0.1}]");
}

TEST(JsonResult, InvalidTextBecomesEmptyArrayAndNulMakesNull) {
    // One candidate that is not valid UTF-8 turns the whole result into "[]". A text with an
    // embedded NUL gives null.
    EXPECT_EQ(take(ffi::json_result(ffi::candidates_json({{"\xff", 1}}))), "[]");
    EXPECT_EQ(take(ffi::text_result(std::string_view("a\0b", 3))), std::nullopt);
}

} // namespace
} // namespace mirvek::test
