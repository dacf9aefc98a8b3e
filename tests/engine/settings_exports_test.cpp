// Per-handle settings: the fuzzy rules set through the exports.
#include <nlohmann/json.hpp>

#include <fstream>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

using Words = std::vector<std::string>;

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
        EXPECT_EQ(rules(), (Words{"z_zh", "c_ch", "s_sh"}));
    }
}

TEST_F(FuzzySettings, KnownNamesAreTakenInOrderOnce) {
    const struct {
        const char *list;
        Words rules;
    } cases[] = {
        {"l_n,k_g", {"l_n", "k_g"}},
        {" f_h\tr_l\n,, uan_uang\r\n", {"f_h", "r_l", "uan_uang"}},
        {"z_zh bogus Z_ZH zh_z z_zh, c_ch", {"z_zh", "c_ch"}},
        {"an_ang en_eng in_ing un_ong ai_an ian_iang", {"an_ang", "en_eng", "in_ing", "un_ong", "ai_an", "ian_iang"}},
        {"", {}},
        {" , ", {}},
        {"nothing known", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(mirvek_ime_set_fuzzy(handle_, c.list), static_cast<int32_t>(c.rules.size()));
        EXPECT_EQ(rules(), c.rules);
    }
}

TEST_F(FuzzySettings, TheNextQueryUsesTheRules) {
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
    // The file's rules are reported as read.
    EXPECT_EQ(take(mirvek_ime_fuzzy(other)), R"(["an_ang","unknown"])");
    EXPECT_EQ(mirvek_ime_set_fuzzy(other, "k_g"), 1);
    EXPECT_EQ(take(mirvek_ime_fuzzy(other)), R"(["k_g"])");
    EXPECT_EQ(take(mirvek_ime_fuzzy(third)), R"(["an_ang","unknown"])");
    std::ifstream file(dict_dir() / "fuzzy.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "an_ang\nunknown\n");
    mirvek_ime_free(other);
    mirvek_ime_free(third);
}

} // namespace
} // namespace mirvek::test
