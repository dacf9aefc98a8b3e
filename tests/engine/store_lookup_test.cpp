// Main dictionary lookups, learned words and the word lists.
#include "db/ciku_db.h"
#include "fixture.h"

namespace mirvek::test {
namespace {

// Keeps only the texts, in order, so tests compare ranking without weights.
std::vector<std::string> texts(const Candidates &list) {
    std::vector<std::string> out;
    for (const auto &c : list) {
        out.push_back(c.text);
    }
    return out;
}
using Texts = std::vector<std::string>;

TEST(NextPrefix, Table) {
    // The rule follows from the table. The last code point is raised by one (29 becomes 2:, 中
    // becomes 丮). A trailing z is dropped and the character before it raised (abz becomes ac, shz
    // becomes si). An all-z prefix becomes {. A last code point with no valid successor leaves the
    // prefix as it is, and empty gives empty.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},     {"zh", "zi"}, {"abz", "ac"}, {"zz", "{"},       {"z", "{"},        {"zzz", "{"},
        {"29", "2:"}, {"a", "b"},   {"shz", "si"}, {"中", "丮"},      {"a\U0010FFFF", "a\U0010FFFF"},
        {"\xED\x9F\xBF", "\xED\x9F\xBF"}, // U+D7FF: the next value is a surrogate
    };
    for (const auto &[prefix, upper] : cases) {
        EXPECT_EQ(next_prefix(prefix), upper) << prefix;
    }
}

// Opens a store on each test's fresh dictionary. If opening fails, store_ stays empty, and the
// ASSERT in SetUp ends the test before store() can dereference it.
class Lookups : public DictFixture {
protected:
    void SetUp() override {
        DictFixture::SetUp();
        auto opened = CikuDb::open(dict_path().string());
        ASSERT_TRUE(opened);
        store_.emplace(std::move(opened.value()));
    }
    const CikuDb &store() const { return *store_; }
    std::optional<CikuDb> store_;
};

TEST_F(Lookups, EachLookupReturnsItsRowsBestFirst) {
    // Most lookups return a wrapper that is dereferenced; query_t9 returns its list directly. The
    // limit cuts the best-first list, so a limit of 1 keeps only 你好.
    EXPECT_EQ(texts(*store().query_phrase("nihao", 10)), (Texts{"你好", "拟好"}));
    EXPECT_EQ(texts(*store().query_phrase("nihao", 1)), (Texts{"你好"}));
    // Multi-character values of the pinyin table never come out.
    EXPECT_EQ(texts(*store().query_pinyin("ni", 10)), (Texts{"你", "尼", "泥"}));
    // jp lookups match first letters: z gives single characters whose readings start with z.
    EXPECT_EQ(texts(*store().query_pinyin_jp("z", 10)), (Texts{"中", "张", "种", "脏", "赞"}));
    EXPECT_EQ(texts(*store().query_phrase_by_jp("zg", 2)), (Texts{"中国", "这个"}));
    EXPECT_EQ(texts(*store().query_pinyin_prefix_top("zh", 10)), (Texts{"中", "张", "种"}));
    EXPECT_EQ(texts(*store().query_phrase_by_key_prefix("zhongg", 10)), (Texts{"中国", "中国人", "中共"}));
    EXPECT_EQ(texts(*store().query_wubi("wqvb", 10)), (Texts{"你好"}));
    // An empty prefix answers nothing, not everything.
    EXPECT_TRUE(store().query_phrase_by_key_prefix("", 10)->empty());
    EXPECT_TRUE(store().query_pinyin_prefix_top("", 10)->empty());
}

TEST_F(Lookups, ShortPrefixAnswersFollowEditsOfOtherConnections) {
    // The store keeps its connection while exec_sql writes through another. Each later query must
    // reflect the insert and delete that came in between.
    EXPECT_EQ(texts(*store().query_phrase_by_key_prefix("zh", 2)), (Texts{"中国", "这个"}));
    EXPECT_EQ(texts(*store().query_pinyin_prefix_top("z", 1)), (Texts{"中"}));
    exec_sql(dict_path(), "INSERT INTO phrase VALUES ('zh','zhuhe','祝贺',95000);"
                          "INSERT INTO pinyin VALUES ('zu','组',96000,'z');");
    EXPECT_EQ(texts(*store().query_phrase_by_key_prefix("zh", 2)), (Texts{"祝贺", "中国"}));
    EXPECT_EQ(texts(*store().query_pinyin_prefix_top("z", 1)), (Texts{"组"}));
    // Another limit is another answer.
    EXPECT_EQ(texts(*store().query_phrase_by_key_prefix("zh", 3)), (Texts{"祝贺", "中国", "这个"}));
    exec_sql(dict_path(), "DELETE FROM phrase WHERE value='祝贺';");
    EXPECT_EQ(texts(*store().query_phrase_by_key_prefix("zh", 2)), (Texts{"中国", "这个"}));
}

TEST_F(Lookups, ReverseMixedCountsTheTailsSyllables) {
    // z + guo: 中国 has the two-letter abbreviation zg.
    EXPECT_EQ(texts(*store().query_phrase_reverse_mixed("z", "guo", 15)), (Texts{"中国"}));
    EXPECT_EQ(texts(*store().query_phrase_reverse_mixed("z", "ge", 15)), (Texts{"这个", "资格"}));
    EXPECT_EQ(texts(*store().query_phrase_reverse_mixed("z", "ge", 1)), (Texts{"这个"}));
    // guoren is two syllables, so only the three-syllable 中国人 matches.
    EXPECT_EQ(texts(*store().query_phrase_reverse_mixed("z", "guoren", 15)), (Texts{"中国人"}));
    EXPECT_TRUE(store().query_phrase_reverse_mixed("b", "guo", 15)->empty());
}

TEST_F(Lookups, T9MergesExactAndPrefixRowsWithoutDuplicates) {
    // 甲 and 乙 come from key 5, and 丙 from the longer key 57. 乙 also sits under 56 yet appears
    // once. 丁 under 6 never matches despite the highest weight.
    exec_sql(dict_path(), "DELETE FROM t9; INSERT INTO t9 VALUES ('5','甲',9), ('5','乙',7), ('56','乙',7), "
                          "('57','丙',5), ('6','丁',100);");
    EXPECT_EQ(texts(store().query_t9("5", 3)), (Texts{"甲", "乙", "丙"}));
    EXPECT_EQ(texts(store().query_t9("5", 1)), (Texts{"甲"}));
    // A large limit still gives three, showing the merge drops the duplicate 乙.
    EXPECT_EQ(texts(store().query_t9("5", 50)), (Texts{"甲", "乙", "丙"}));
}

TEST_F(Lookups, RowsOfTheWrongStorageClassAreSkipped) {
    // Only integer weights are accepted: rows with a NULL, text, blob or real weight are skipped,
    // and 好的 with weight 200 comes after the existing rows.
    exec_sql(dict_path(), "INSERT INTO phrase VALUES ('nh','nihao','空',NULL), ('nh','nihao','文','12x'), "
                          "('nh','nihao',X'e4bda0',400), ('nh','nihao','实',1.5), ('nh','nihao','好的',200);");
    EXPECT_EQ(texts(*store().query_phrase("nihao", 50)), (Texts{"你好", "拟好", "好的"}));
}

TEST_F(Lookups, MissingTableFailsOnlyThatLookup) {
    // Each lookup fails on its own. wubi reports failure, t9 gives an empty list, and phrase
    // lookups still answer.
    exec_sql(dict_path(), "DROP TABLE wubi86; DROP TABLE t9;");
    EXPECT_FALSE(store().query_wubi("wqvb", 10));
    EXPECT_TRUE(store().query_t9("64", 10).empty());
    EXPECT_TRUE(store().query_phrase("nihao", 10));
}

TEST_F(Lookups, PinyinForWordJoinsTheBestReadingOfEachCharacter) {
    EXPECT_EQ(store().pinyin_for_word("你好"), "nihao");
    EXPECT_EQ(store().pinyin_for_word("中"), "zhong");
    // X has no reading, so the whole word has none. Empty input also gives none.
    EXPECT_EQ(store().pinyin_for_word("你X"), std::nullopt);
    EXPECT_EQ(store().pinyin_for_word(""), std::nullopt);
}

TEST_F(Lookups, LearnedWordsTakeTheNextSequenceNumber) {
    // Sequence numbers follow teaching order: 你好 gets 1, 你 2, 拟好 3. Teaching 你好 again moves it to
    // 4 rather than adding a row. So the list, in ascending seq, holds three rows, with 你 at seq 2
    // and 你好 last.
    ASSERT_TRUE(store().add_user_word("nihao", "你好"));
    ASSERT_TRUE(store().add_user_word("ni", "你"));
    ASSERT_TRUE(store().add_user_word("nihao", "拟好"));
    ASSERT_TRUE(store().add_user_word("nihao", "你好"));
    const auto words = store().list_user_words();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].value, "你");
    EXPECT_EQ(words[0].seq, 2);
    EXPECT_EQ(words[2].value, "你好");
    EXPECT_EQ(words[2].seq, 4);
    // A newly taught word starts at weight 100000.
    EXPECT_EQ(words[2].weight, 100000);
    const auto under_nihao = store().user_words_for("nihao");
    ASSERT_EQ(under_nihao.size(), 2u);
    EXPECT_EQ(under_nihao[0].value, "你好"); // most recently taught first
    EXPECT_EQ(under_nihao[1].value, "拟好");
    EXPECT_TRUE(store().user_words_for("hao").empty());
}

TEST_F(Lookups, RelearningKeepsAnEditedWeight) {
    ASSERT_TRUE(store().add_user_word("nihao", "你好"));
    // The weight is changed by hand between the two teachings, and relearning leaves it at 5.
    exec_sql(user_db_path(), "UPDATE user_word SET weight=5");
    ASSERT_TRUE(store().add_user_word("nihao", "你好"));
    EXPECT_EQ(store().list_user_words()[0].weight, 5);
}

TEST_F(Lookups, WordListsUniteBothDatabasesUserFirst) {
    exec_sql(dict_path(), "INSERT INTO word_blacklist(value, reason) VALUES ('中共','main'), ('拟好','main');"
                          "INSERT INTO word_blacklist(value) VALUES ('空因');");
    // 1 means newly listed in the user database. Listing again returns 0 and keeps the first
    // reason, "user".
    ASSERT_EQ(*store().write_name_list(NameList::Blacklist, "拟好", "user"), 1);
    EXPECT_EQ(*store().write_name_list(NameList::Blacklist, "拟好", "again"), 0);
    using Set = std::unordered_set<std::string>;
    const auto blacklisted = [&] { return store().listed_among({"中共", "中国", "拟好", "空因", "你好"}).blacklisted; };
    EXPECT_EQ(blacklisted(), (Set{"中共", "拟好", "空因"}));
    // Reading gives user rows first, then main rows. A NULL reason reads as empty.
    EXPECT_EQ(store().read_name_list(NameList::Blacklist),
              (std::vector<NameListEntry>{{"拟好", "user"}, {"中共", "main"}, {"空因", ""}}));

    // Removing takes the word off both lists, reporting the user database's count.
    EXPECT_EQ(*store().write_name_list(NameList::Blacklist, "中共", std::nullopt), 0);
    EXPECT_EQ(*store().write_name_list(NameList::Blacklist, "拟好", std::nullopt), 1);
    EXPECT_EQ(blacklisted(), (Set{"空因"}));
    EXPECT_TRUE(store().listed_among({"中共", "拟好"}).whitelisted.empty());

    // Words are looked up as they are, whatever characters they hold.
    const std::string odd = "引\"号\\\n\x01]";
    ASSERT_EQ(*store().write_name_list(NameList::Whitelist, odd, "odd"), 1);
    EXPECT_EQ(store().listed_among({"引", odd}).whitelisted, Set{odd});
}

TEST_F(Lookups, WordListWritesFailWithoutAUserDatabase) {
    fs::create_directories(user_dir());
    // A file of 2048 'j' bytes stands where user.db would be, so the user database cannot open.
    FILE *f = std::fopen(user_db_path().c_str(), "wb");
    std::fputs(std::string(2048, 'j').c_str(), f);
    std::fclose(f);
    exec_sql(dict_path(), "INSERT INTO word_whitelist(value, reason) VALUES ('中国','main');");
    auto opened = CikuDb::open(dict_path().string());
    ASSERT_TRUE(opened);
    const auto added = opened->write_name_list(NameList::Whitelist, "你好", "r");
    ASSERT_FALSE(added);
    // The write fails with this message, while reading still shows the main dictionary's rows.
    EXPECT_EQ(added.error(), "用户数据目录不可写（user.db 打不开）");
    EXPECT_EQ(opened->read_name_list(NameList::Whitelist), (std::vector<NameListEntry>{{"中国", "main"}}));
}

} // namespace
} // namespace mirvek::test
