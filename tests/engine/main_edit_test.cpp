// Editing and searching the main dictionary through the store, on real files.
#include <gtest/gtest.h>

#include <fstream>

#include "db/ciku_db.h"
#include "fixture.h"

namespace mirvek::test {
namespace {

using Values = std::vector<std::string>;

// Reads the first column of the first row of `sql` as text through its own read-only connection,
// so the test sees what reached the file rather than what the store holds. "(none)" comes back
// when the file will not open, the statement fails, there is no row, or the column is not text,
// NULL included.
std::string query_text(const fs::path &db_path, const std::string &sql) {
    sqlite3 *db = nullptr;
    std::string value = "(none)";
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        // The conditions short-circuit left to right, so the step runs only on a prepared
        // statement and the column type is checked only on a row.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
            sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
            // The text is copied here, before finalize, because the pointer from
            // sqlite3_column_text stays valid only until the statement is stepped again or
            // finalized.
            value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        }
        // Runs even when prepare failed, since sqlite3_finalize accepts a null statement; likewise
        // the close below is needed for a handle from a failed open too.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// Keeps only the word text of each row, in the order the search returned it, so a whole result
// compares against one expected vector, heaviest first.
Values values_of(const std::vector<SearchRow> &rows) {
    Values out;
    for (const SearchRow &row : rows) {
        out.push_back(row.value);
    }
    return out;
}

class MainEdit : public DictFixture {
protected:
    // Opens a store on the fixture's dictionary file; a failed open is reported together with the
    // store's own error text.
    CikuDb open_store() {
        auto store = CikuDb::open(dict_path().string());
        EXPECT_TRUE(store) << (store ? "" : store.error());
        return std::move(store).value();
    }
    // Counts through a fresh connection rather than the store, so it reflects what was committed
    // to the file.
    long long phrase_rows() const { return query_int(dict_path(), "SELECT COUNT(*) FROM phrase"); }
    // Plants placeholder files under the two index cache names; their content does not matter,
    // only whether an edit removes them.
    void touch_index_caches() const {
        std::ofstream(dict_dir() / "ciku.idx") << "stale";
        std::ofstream(dict_dir() / "ciku.midx") << "stale";
    }
    // True while either file remains, so false means both are gone.
    bool index_caches_exist() const {
        return fs::exists(dict_dir() / "ciku.idx") || fs::exists(dict_dir() / "ciku.midx");
    }
};

TEST_F(MainEdit, UpsertInsertsWithAbbreviationKeyThenUpdatesInPlace) {
    const CikuDb store = open_store();
    ASSERT_TRUE(store.main_upsert_word("xianggang", "香港", 500));
    // One insert gives 15 rows, so the fixture's dictionary starts with 14; the delete test below
    // counts down from that.
    EXPECT_EQ(phrase_rows(), 15);
    // The jp column is filled by the store, not by the caller: upserting "xianggang" stores "xg".
    EXPECT_EQ(query_text(dict_path(), "SELECT jp FROM phrase WHERE key='xianggang' AND value='香港'"), "xg");
    EXPECT_EQ(store.dict_max_weight("xianggang"), 500);

    // Damages jp directly so the next upsert can show that an update rewrites jp from the key
    // instead of keeping the stored value.
    exec_sql(dict_path(), "UPDATE phrase SET jp='stale' WHERE value='香港'");
    // A negative weight is stored as given, and the row count stays at 15, so the existing (key,
    // value) pair is updated in place.
    ASSERT_TRUE(store.main_upsert_word("xianggang", "香港", -3));
    EXPECT_EQ(phrase_rows(), 15);
    EXPECT_EQ(query_int(dict_path(), "SELECT weight FROM phrase WHERE value='香港'"), -3);
    EXPECT_EQ(query_text(dict_path(), "SELECT jp FROM phrase WHERE value='香港'"), "xg");

    // A shipped word is re-weighted, never duplicated; its homophone is untouched.
    ASSERT_TRUE(store.main_upsert_word("nihao", "你好", 7));
    EXPECT_EQ(phrase_rows(), 15);
    EXPECT_EQ(query_int(dict_path(), "SELECT weight FROM phrase WHERE key='nihao' AND value='你好'"), 7);
    // The other word under the same reading keeps its 300, so an update matches on key and value
    // together.
    EXPECT_EQ(query_int(dict_path(), "SELECT weight FROM phrase WHERE key='nihao' AND value='拟好'"), 300);
    // Nothing of the fallback happened: the user database is untouched.
    EXPECT_TRUE(store.list_user_words().empty());
}

// Every step runs on the same store in order, so each expectation depends on the steps before it:
// 14 rows lose 拟好 to reach 13, then 你好 to reach 12.
TEST_F(MainEdit, DeleteRemovesExactlyThePair) {
    const CikuDb store = open_store();
    const struct {
        const char *key;
        const char *value;
        std::uint64_t removed;
        long long rows_after;
    } steps[] = {
        {"nihao", "拟好", 1, 13},    // one of two words under a reading
        {"nihao", "拟好", 0, 13},    // gone already
        {"zhongguo", "你好", 0, 13}, // key and value of different rows
        {"nosuch", "无", 0, 13},
        {"nihao", "你好", 1, 12},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.key) + " " + s.value);
        // The result carries how many rows went, and zero, not an error, when nothing matched.
        const auto removed = store.main_delete_word(s.key, s.value);
        ASSERT_TRUE(removed) << removed.error();
        EXPECT_EQ(removed.value(), s.removed);
        EXPECT_EQ(phrase_rows(), s.rows_after);
    }
    // Deleting from the main dictionary adds nothing to the blacklist.
    EXPECT_TRUE(store.read_name_list(NameList::Blacklist).empty());
}

// The caches go after any edit that commits, even one that changes no row, and stay when the edit
// fails.
TEST_F(MainEdit, IndexCachesGoOnlyWhenAnEditLands) {
    // A trigger makes every insert fail the way a constraint would.
    exec_sql(dict_path(), "CREATE TRIGGER refuse BEFORE INSERT ON phrase BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const CikuDb store = open_store();
    touch_index_caches();

    const auto refused = store.main_upsert_word("xinci", "新词", 1);
    ASSERT_FALSE(refused);
    // The message raised inside SQLite reaches the caller through the error text.
    EXPECT_NE(refused.error().find("refused"), std::string::npos) << refused.error();
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.idx"));
    EXPECT_TRUE(fs::exists(dict_dir() / "ciku.midx"));
    // A refused main edit does not fall back to writing the user dictionary.
    EXPECT_TRUE(store.list_user_words().empty());

    ASSERT_TRUE(store.main_delete_word("nosuch", "无")); // lands, removing nothing
    EXPECT_FALSE(index_caches_exist());

    touch_index_caches();
    ASSERT_TRUE(store.main_upsert_word("nihao", "你好", 1)); // an update passes the trigger
    EXPECT_FALSE(index_caches_exist());
}

TEST_F(MainEdit, SearchPicksTheColumnFromTheTrimmedQuery) {
    // Two extra rows: 卡拉OK mixes ASCII and Chinese in its word, and 中国队 at weight 90 shares the 中国
    // prefix yet ranks last wherever it appears.
    exec_sql(dict_path(), "INSERT INTO phrase VALUES ('klo','kalaok','卡拉OK',500), ('zgd','zhongguodui','中国队',90)");
    const CikuDb store = open_store();
    const struct {
        const char *query;
        Values values; // heaviest first
    } cases[] = {
        {"zh", {"中国", "这个", "中国人", "中共", "中国队"}},
        {"z", {"中国", "这个", "中国人", "资格", "中共", "中国队"}},
        {"zhongguo", {"中国", "中国人", "中国队"}},
        {" \tzhongguo\n", {"中国", "中国人", "中国队"}},
        {"\u3000zhongguo\u3000", {"中国", "中国人", "中国队"}}, // ideographic spaces are white space too
        {"中国", {"中国", "中国人", "中国队"}},
        {"中", {"中国", "中国人", "中共", "中国队"}},
        {"你好", {"你好", "你好吗"}},
        {"kala", {"卡拉OK"}},
        {"卡拉O", {"卡拉OK"}}, // mixed ASCII and Chinese searches words
        {"OK", {}},           // pure ASCII searches readings only
        {"ZH", {}},           // no case folding
        {"zhongguoz", {}},
        {"hello", {"哈喽"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        // A limit of 200 is above the 16 rows, so every page is the complete result.
        const auto rows = store.search_main_dict_page(c.query, 200, 0);
        EXPECT_EQ(values_of(rows), c.values);
        // The count must agree with the page for every query, so both apply the same trimming and
        // the same choice of column.
        EXPECT_EQ(store.search_main_dict_count(c.query), static_cast<std::int64_t>(c.values.size()));
    }
    // A blank query lists the whole table by weight.
    for (const char *blank : {"", "   ", "\u3000"}) {
        SCOPED_TRACE(blank);
        const auto rows = store.search_main_dict_page(blank, 200, 0);
        // The 14 fixture rows plus the two inserted above give 16.
        ASSERT_EQ(rows.size(), 16u);
        EXPECT_EQ(rows.front().value, "中国");
        EXPECT_EQ(rows.front().key, "zhongguo");
        // 中国 at 90000 is the heaviest row and 哈喽 the lightest.
        EXPECT_EQ(rows.front().weight, 90000);
        EXPECT_EQ(rows.back().value, "哈喽");
        EXPECT_EQ(store.search_main_dict_count(blank), 16);
    }
}

TEST_F(MainEdit, PagesCoverTheCountHeaviestFirst) {
    // Columns are jp, key, value, weight: each row has key "pao" followed by its number and weight
    // ten times that number, so "pao" is a prefix of all 250 keys.
    exec_sql(dict_path(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<250) "
                          "INSERT INTO phrase SELECT 'p', 'pao' || i, '泡' || i, i * 10 FROM n;");
    const CikuDb store = open_store();
    EXPECT_EQ(store.search_main_dict_count("pao"), 250);
    std::vector<SearchRow> all;
    // Pages are read until one comes back empty: 35 full pages of 7 hold 245 rows, the 36th holds
    // 5, the 37th is empty.
    for (std::int64_t offset = 0;; offset += 7) {
        const auto page = store.search_main_dict_page("pao", 7, offset);
        ASSERT_LE(page.size(), 7u);
        if (page.empty()) {
            break;
        }
        all.insert(all.end(), page.begin(), page.end());
    }
    ASSERT_EQ(all.size(), 250u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Position 0 must weigh 2500 and position 249 weigh 10; every weight is distinct, so the
        // joined pages prove that they neither overlap nor skip a row.
        EXPECT_EQ(all[i].weight, static_cast<std::int64_t>(250 - i) * 10);
    }
    // Offset 247 leaves exactly the 3 lightest rows, so a page ending on the last row is still
    // full.
    EXPECT_EQ(store.search_main_dict_page("pao", 3, 247).size(), 3u);
    // A limit of zero gives an empty page, not everything.
    EXPECT_TRUE(store.search_main_dict_page("pao", 0, 0).empty());
}

// Query text reaches SQLite only as a bound value: quotes, LIKE wildcards and
// backslashes match themselves and nothing else.
TEST_F(MainEdit, SearchTextIsBoundNeverSpliced) {
    const CikuDb store = open_store();
    // Each key holds characters with a meaning in SQL text or LIKE patterns: a quote, %, _, a
    // backslash, and a quoted OR clause.
    const char *keys[] = {"it's", "100%", "a_b", "ab", R"(back\slash)", "x' OR '1'='1"};
    for (const char *key : keys) {
        // Each word is "词" followed by its key, so a match on the word can be told apart from a
        // match on the reading.
        ASSERT_TRUE(store.main_upsert_word(key, std::string("词") + key, 42));
    }
    const struct {
        const char *query;
        Values values;
    } cases[] = {
        {"it's", {"词it's"}},
        {"'", {}},
        {"100%", {"词100%"}},
        {"%", {}},
        {"a_", {"词a_b"}},
        {"_", {}},
        {R"(back\)", {R"(词back\slash)"}},
        {R"(\)", {}},
        {"x' OR '1'='1", {"词x' OR '1'='1"}},
        {"' OR 1=1 --", {}},
        {"'; DROP TABLE phrase; --", {}},
        {"词'", {}},
        {"词a_", {"词a_b"}},
    };
    // "_" and "%" alone find nothing, and "a_" finds 词a_b but not the word under "ab", so the
    // wildcards match only themselves.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(values_of(store.search_main_dict_page(c.query, 200, 0)), c.values);
        EXPECT_EQ(store.search_main_dict_count(c.query), static_cast<std::int64_t>(c.values.size()));
    }
    // The exact-key lookup takes quotes literally too, and "%" matches no key, giving 0.
    EXPECT_EQ(store.dict_max_weight("it's"), 42);
    EXPECT_EQ(store.dict_max_weight("%"), 0);
    // The 14 fixture rows plus the six keys inserted above.
    EXPECT_EQ(phrase_rows(), 20);
    // The delete binds both parts as well, removing only the row whose key is literally that text.
    ASSERT_EQ(store.main_delete_word("x' OR '1'='1", "词x' OR '1'='1").value(), 1u);
    EXPECT_EQ(phrase_rows(), 19);
}

TEST_F(MainEdit, MaxWeightOfAKey) {
    // Both rows under "fuzhi" are negative, so the result must be the larger of them, -2, not a
    // floor of 0.
    exec_sql(dict_path(), "INSERT INTO phrase VALUES ('fz','fuzhi','负值',-5), ('fz','fuzhi','负数',-2)");
    const CikuDb store = open_store();
    // 50000 is the heavier of the two words under "nihao", since 拟好 weighs 300.
    EXPECT_EQ(store.dict_max_weight("nihao"), 50000);
    EXPECT_EQ(store.dict_max_weight("fuzhi"), -2);
    EXPECT_EQ(store.dict_max_weight("nosuch"), 0);
    EXPECT_EQ(store.dict_max_weight(" nihao"), 0); // the key is not trimmed
    EXPECT_EQ(store.dict_max_weight("niha"), 0);   // nor a prefix
}

// A damaged dictionary never fails a search outward: it finds nothing or
// skips the rows it cannot read.
TEST_F(MainEdit, DamagedDictionarySearchesQuietly) {
    // Each case rebuilds the dictionary from scratch, damages it through SQL, and only then opens
    // a new store on it.
    const struct {
        const char *name;
        const char *sql;
        std::size_t rows;
        std::int64_t count;
    } cases[] = {
        {"no phrase table", "DROP TABLE phrase;", 0, 0},
        {"phrase without a weight column",
         "DROP TABLE phrase; CREATE TABLE phrase(jp TEXT, key TEXT, value TEXT); "
         "INSERT INTO phrase VALUES ('zg','zhongguo','中国');",
         0, 1}, // counting needs no weight
        {"rows stored with the wrong classes",
         "DELETE FROM phrase; INSERT INTO phrase VALUES ('zg','zhongguo','中国',1), ('zg','zhongguo',NULL,2), "
         "('zg','zhongguo','中共',3.5), ('zg','zhongguo','中间','heavy'), ('zg',x'7a68','中立',4), "
         "('zg','zhongguo',x'ff',5);",
         1, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed and rewritten each round, so the damage of one case does not carry into the
        // next.
        fs::remove(dict_path());
        write_mini_dict(dict_path());
        exec_sql(dict_path(), c.sql);
        const CikuDb store = open_store();
        EXPECT_EQ(store.search_main_dict_page("zh", 200, 0).size(), c.rows);
        // A blank query lists the whole table by another path, which has to be just as quiet.
        EXPECT_EQ(store.search_main_dict_page("", 200, 0).size(), c.rows);
        // For the rows of the wrong classes the page and the count disagree, 1 against 5: the page
        // drops every row it cannot read whole, while the count still counts 5 of the 6.
        EXPECT_EQ(store.search_main_dict_count("zh"), c.count);
        EXPECT_EQ(store.dict_max_weight("nosuch"), 0);
    }
}

// The store keeps its handle open while the file under it becomes 8192 bytes of filler, so reads
// fail inside SQLite and each query must answer empty or zero.
TEST_F(MainEdit, FileThatIsNoDatabaseSearchesQuietly) {
    const CikuDb store = open_store();
    // Overwritten under an open handle, as a broken update would leave it.
    std::ofstream(dict_path(), std::ios::trunc) << std::string(8192, 'x');
    EXPECT_TRUE(store.search_main_dict_page("zh", 200, 0).empty());
    EXPECT_TRUE(store.search_main_dict_page("", 200, 0).empty());
    EXPECT_EQ(store.search_main_dict_count("zh"), 0);
    EXPECT_EQ(store.search_main_dict_count(""), 0);
    EXPECT_EQ(store.dict_max_weight("zhongguo"), 0);
}

} // namespace
} // namespace mirvek::test
