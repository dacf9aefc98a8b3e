// Keypad digit codes and Wubi codes.
#include "lexicon/lexicon.h"
#include "fixture.h"

namespace mirvek::test {
namespace {

// Opens a Lexicon on the fixture dictionary before each test; if that fails, the assertion's
// message shows the error.
class Codes : public DictFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        auto created = Lexicon::create(dict_path().string());
        ASSERT_TRUE(created) << created.error();
        engine_ = std::move(created.value());
    }
    std::unique_ptr<Lexicon> engine_;
};

TEST_F(Codes, T9OrdersExactAndPrefixMatchesByWeight) {
    // 你好 (64426) and 你们 (646) only begin with 64, yet 你好 outweighs the exact 尼.
    EXPECT_EQ(engine_->query_t9("64"), (std::vector<Candidate>{{"你", 80000}, {"你好", 50000}, {"尼", 5000},
                                                               {"你们", 2000}}));
    EXPECT_EQ(engine_->query_t9("94664486"), (std::vector<Candidate>{{"中国", 90000}}));
    // T9 codes are not trimmed, unlike Wubi codes: surrounding spaces, an empty code and an
    // unknown key all give nothing.
    for (const char *nothing : {"", "64 ", " 64", "7"}) {
        EXPECT_TRUE(engine_->query_t9(nothing).empty()) << '"' << nothing << '"';
    }
}

TEST_F(Codes, T9KeepsFiftyOfManyCodes) {
    std::string sql = "INSERT INTO t9 VALUES ";
    for (int i = 0; i < 60; ++i) {
        // This builds ('990','字0',0) through ('9959','字59',59), 60 codes that all begin with 99.
        sql += (i ? ",('99" : "('99") + std::to_string(i) + "','字" + std::to_string(i) + "'," + std::to_string(i) + ")";
    }
    exec_sql(dict_path(), sql);
    const auto found = engine_->query_t9("99");
    // Only 50 of the 60 come back, in weight order.
    ASSERT_EQ(found.size(), 50u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), weight_order));
}

TEST_F(Codes, WordListsSteerT9ButNotWubi) {
    ASSERT_TRUE(engine_->list_add(NameList::Blacklist, "你好", "test"));
    ASSERT_TRUE(engine_->list_add(NameList::Whitelist, "尼", "test"));
    // The blacklisted 你好 is gone, and 尼's weight rises from 5000 to 10005000, which puts it above
    // 你.
    EXPECT_EQ(engine_->query_t9("64"),
              (std::vector<Candidate>{{"尼", 10005000}, {"你", 80000}, {"你们", 2000}}));
    // Wubi ignores both lists: 你好 is still found.
    EXPECT_EQ(engine_->query_wubi("wqvb"), (std::vector<Candidate>{{"你好", 300}}));
    EXPECT_EQ(engine_->query_wubi("k"), (std::vector<Candidate>{{"中", 1000}}));
}

TEST_F(Codes, WubiCodesAreTrimmedAndLowerCased) {
    const std::vector<Candidate> nihao = {{"你好", 300}};
    // U+212A KELVIN SIGN lower-cases to k.
    const std::vector<std::pair<std::string, std::vector<Candidate>>> cases = {
        {"wqvb", nihao},
        {"WQVB", nihao},
        {" \twQvB\n", nihao},
        {"\xE3\x80\x80wqvb", nihao},
        {"\xE2\x84\xAAhlg", {{"中国", 900}}},
        {"wqv", {}},
        {"", {}},
        {"   ", {}},
        {"wq vb", {}},
    };
    for (const auto &[code, expected] : cases) {
        EXPECT_EQ(engine_->query_wubi(code), expected) << '"' << code << '"';
    }
}

} // namespace
} // namespace mirvek::test
