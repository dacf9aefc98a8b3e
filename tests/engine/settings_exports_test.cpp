// Per-handle settings: the fuzzy rules set through the exports.
#include <nlohmann/json.hpp>

#include <fstream>
#include <utility>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

using Words = std::vector<std::string>;

// rules() reads the handle's fuzzy list, and offers() tells whether a query's candidates include a
// word. Both call value(), so an export that gives no text fails the test by throwing.
class FuzzySettings : public LoadedFixture {
protected:
    Words rules() { return nlohmann::json::parse(take(mirvek_ime_fuzzy(handle_)).value()).get<Words>(); }
    bool offers(const char *input, const std::string &word) {
        const auto json = nlohmann::json::parse(take(mirvek_ime_query(handle_, input)).value());
        return std::any_of(json.begin(), json.end(), [&](const auto &c) { return c["word"] == word; });
    }
};

TEST_F(FuzzySettings, MissingArgumentsChangeNothing) {
    EXPECT_EQ(mirvek_ime_set_fuzzy(nullptr, "l_n"), 0);
    EXPECT_EQ(take(mirvek_ime_fuzzy(nullptr)), std::nullopt);
    for (const char *missing : {static_cast<const char *>(nullptr), "l_n \xff"}) {
        EXPECT_EQ(mirvek_ime_set_fuzzy(handle_, missing), 0);
        // Each refused set leaves the list the fixture's handle started with. A list holding
        // malformed text is refused whole, even though l_n in it is a known name.
        EXPECT_EQ(rules(), (Words{"z_zh", "c_ch", "s_sh"}));
    }
}

// The rules in effect come back each once in the header's order, so a
// settings page that reads the list and sets it again changes nothing.
TEST_F(FuzzySettings, KnownNamesAreTakenOnceInRuleOrder) {
    // Unknown names, upper-case or reversed names, and repeats are dropped. Commas, spaces, tabs,
    // line ends, U+3000 and U+00A0 all separate names. For example, "k_g l_n in_ing z_zh" comes
    // back as z_zh, in_ing, l_n, k_g, and the return value counts the 4 rules taken.
    const struct {
        const char *list;
        Words rules;
    } cases[] = {
        {"l_n,k_g", {"l_n", "k_g"}},
        {"k_g l_n in_ing z_zh", {"z_zh", "in_ing", "l_n", "k_g"}},
        {" f_h\tr_l\n,, uan_uang\r\n", {"uan_uang", "f_h", "r_l"}},
        {"z_zh bogus Z_ZH zh_z z_zh, c_ch", {"z_zh", "c_ch"}},
        {"an_ang\u3000en_eng\u00a0in_ing", {"an_ang", "en_eng", "in_ing"}},
        {"an_ang en_eng in_ing un_ong ai_an ian_iang", {"an_ang", "en_eng", "in_ing", "un_ong", "ai_an", "ian_iang"}},
        {"", {}},
        {" , ", {}},
        {"nothing known", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(mirvek_ime_set_fuzzy(handle_, c.list), static_cast<int32_t>(c.rules.size()));
        EXPECT_EQ(rules(), c.rules);
        // The list is read back with a trailing comma and set again, and must give the same rules.
        std::string read_back;
        for (const std::string &rule : rules()) {
            read_back += rule + ",";
        }
        EXPECT_EQ(mirvek_ime_set_fuzzy(handle_, read_back.c_str()), static_cast<int32_t>(c.rules.size()));
        EXPECT_EQ(rules(), c.rules);
    }
}

// fuzzy.txt is the same kind of list, with comments, and the handle
// reports the rules it took from it, not the file's lines.
TEST_F(FuzzySettings, TheFileIsReadLikeTheList) {
    // A # starts a comment that runs to the end of the line, so "in_ing#" still yields in_ing
    // while "#z_zh" yields nothing.
    const struct {
        const char *file;
        Words rules;
    } cases[] = {
        {"z_zh c_ch\n", {"z_zh", "c_ch"}},
        {"s_sh\nz_zh\ns_sh\nbogus\n", {"z_zh", "s_sh"}},
        {"l_n, k_g\r\n  # f_h\r\n\tan_ang # en_eng\n", {"an_ang", "l_n", "k_g"}},
        {"Z_ZH\n#z_zh\nin_ing#\n", {"in_ing"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::ofstream(dict_dir() / "fuzzy.txt") << c.file;
        // The load's log goes to the captured stderr and is thrown away.
        testing::internal::CaptureStderr();
        mirvek_ime *loaded = mirvek_ime_load(dict_path().c_str(), 0);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(loaded, nullptr);
        // Swapping lets rules() read the new handle; swapping back ensures the fixture frees its
        // own handle and this one is freed here.
        std::swap(loaded, handle_);
        EXPECT_EQ(rules(), c.rules);
        std::swap(loaded, handle_);
        mirvek_ime_free(loaded);
    }
}

TEST_F(FuzzySettings, TheNextQueryUsesTheRules) {
    // These rows give the l_n, r_l and f_h rules a word to find: 蓝 under lan and 很 under hen.
    exec_sql(dict_path(), "INSERT INTO pinyin VALUES ('lan','蓝',5000,'l'), ('hen','很',4000,'h');");
    const struct {
        const char *rules;
        const char *input;
        const char *word;
        bool offered;
    } cases[] = {
        {"z_zh c_ch s_sh", "zang", "张", true},
        {"", "zang", "张", false},
        {"an_ang", "zan", "脏", true},
        {"l_n", "li", "你", true},
        {"l_n", "nan", "蓝", true},
        {"", "li", "你", false},
        {"f_h", "fen", "很", true},
        {"k_g", "kuo", "国", true},
        {"r_l", "ran", "蓝", true},
        {"k_g f_h", "ran", "蓝", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rules) + " / " + c.input);
        // Each set replaces the whole rule list before the query, so earlier cases do not carry
        // over.
        mirvek_ime_set_fuzzy(handle_, c.rules);
        EXPECT_EQ(offers(c.input, c.word), c.offered);
    }
}

TEST_F(FuzzySettings, OnlyThisHandleChangesAndNoFileIsWritten) {
    std::ofstream(dict_dir() / "fuzzy.txt") << "an_ang\nunknown\n";
    testing::internal::CaptureStderr();
    mirvek_ime *other = mirvek_ime_load(dict_path().c_str(), 0);
    mirvek_ime *third = mirvek_ime_load(dict_path().c_str(), 0);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(take(mirvek_ime_fuzzy(other)), R"(["an_ang"])");
    EXPECT_EQ(mirvek_ime_set_fuzzy(other, "k_g"), 1);
    EXPECT_EQ(take(mirvek_ime_fuzzy(other)), R"(["k_g"])");
    // third was loaded before other changed its rules, and still reports what the file gave.
    EXPECT_EQ(take(mirvek_ime_fuzzy(third)), R"(["an_ang"])");
    std::ifstream file(dict_dir() / "fuzzy.txt");
    // Setting rules on a handle leaves fuzzy.txt byte for byte as written, unknown line included.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "an_ang\nunknown\n");
    mirvek_ime_free(other);
    mirvek_ime_free(third);
}

} // namespace
} // namespace mirvek::test
