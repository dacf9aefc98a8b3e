// Several programs on the same files at once: input methods teaching words
// while dictionary managers edit the main dictionary and the word lists, each
// in its own process; and several threads of one process, each with its own
// handle. Afterwards every write that reported success is there, every write
// that reported failure left no trace, and both databases pass SQLite's
// integrity check.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "mirvek_ime.h"

namespace mirvek::test {
namespace {

// Rows matching `where` with ?1 and ?2 bound to the texts; -1 on error.
long long count_rows(const fs::path &db_path, const std::string &table, const std::string &where,
                     const std::string &a, const std::string &b = "") {
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    long long rows = -1;
    const std::string sql = "SELECT COUNT(*) FROM " + table + " WHERE " + where;
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, a.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_bind_parameter_count(stmt) > 1) {
            sqlite3_bind_text(stmt, 2, b.c_str(), -1, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            rows = sqlite3_column_int64(stmt, 0);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string integrity(const fs::path &db_path) {
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    std::string result = "(unreadable)";
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        result = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

struct Write {
    std::string op, first, second;
    long long result = 0;
};

class Concurrency : public DictFixture {};

TEST_F(Concurrency, InputMethodsAndDictionaryManagersShareTheFiles) {
    // Create the user database and the list tables before the race starts.
    mirvek_ime_free(mirvek_ime_load(dict_path().c_str(), 0));

    constexpr int kMilliseconds = 3000;
    const std::pair<const char *, const char *> workers[] = {
        {"typist", "A"}, {"typist", "B"}, {"manager", "C"}, {"manager", "D"}};
    std::vector<FILE *> pipes;
    for (const auto &[role, tag] : workers) {
        const std::string command = std::string("'") + MIRVEK_TEST_HELPER + "' work '" + dict_path().string() + "' " +
                                    role + " " + tag + " " + std::to_string(kMilliseconds);
        pipes.push_back(popen(command.c_str(), "r"));
        ASSERT_NE(pipes.back(), nullptr);
    }
    std::vector<Write> writes;
    for (FILE *pipe : pipes) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::istringstream fields(line);
            Write w;
            std::getline(fields, w.op, '\t');
            std::getline(fields, w.first, '\t');
            std::getline(fields, w.second, '\t');
            fields >> w.result;
            writes.push_back(w);
        }
        EXPECT_EQ(pclose(pipe), 0);
    }

    // Later writes of the same text decide what must be there at the end.
    std::map<std::string, long long> reported;
    std::map<std::string, int> attempts, successes;
    for (const Write &w : writes) {
        ++attempts[w.op];
        successes[w.op] += w.result > 0;
    }
    const fs::path user = user_db_path();
    for (const Write &w : writes) {
        SCOPED_TRACE(w.op + " " + w.first + " -> " + std::to_string(w.result));
        if (w.op == "user_add") {
            EXPECT_EQ(count_rows(user, "user_word", "key=?1 AND value=?2", w.first, w.second), w.result);
        } else if (w.op == "upsert") {
            // Every third word is deleted again by the next write about it.
            const bool deleted_later = std::any_of(writes.begin(), writes.end(), [&](const Write &d) {
                return d.op == "delete" && d.first == w.first && d.result > 0;
            });
            const long long expected = w.result == 1 && !deleted_later ? 1 : 0;
            EXPECT_EQ(count_rows(dict_path(), "phrase", "key=?1 AND value=?2", w.first, w.second), expected);
            if (deleted_later) {
                EXPECT_EQ(w.result, 1) << "a word never stored was reported deleted";
            }
        } else if (w.op == "delete") {
            // A delete that waited out the busy timeout reports 0 and leaves
            // the row to the upsert's check above.
            if (w.result > 0) {
                EXPECT_EQ(count_rows(dict_path(), "phrase", "key=?1 AND value=?2", w.first, w.second), 0);
            }
        } else if (w.op == "blacklist") {
            EXPECT_EQ(count_rows(user, "word_blacklist", "value=?1", w.first), w.result);
        } else if (w.op == "whitelist") {
            const bool removed_later = std::any_of(writes.begin(), writes.end(), [&](const Write &r) {
                return r.op == "unwhitelist" && r.first == w.first && r.result > 0;
            });
            EXPECT_EQ(count_rows(user, "word_whitelist", "value=?1", w.first), w.result == 1 && !removed_later ? 1 : 0);
        } else if (w.op == "unwhitelist") {
            if (w.result > 0) {
                EXPECT_EQ(count_rows(user, "word_whitelist", "value=?1", w.first), 0);
            }
        } else {
            ADD_FAILURE() << "unknown line";
        }
    }
    EXPECT_EQ(integrity(dict_path()), "ok");
    EXPECT_EQ(integrity(user), "ok");
    // Every kind of write ran and most of them landed; waiting out the busy
    // timeout is allowed to fail a few, which the checks above cover.
    for (const char *op : {"user_add", "upsert", "delete", "blacklist", "whitelist", "unwhitelist"}) {
        EXPECT_GT(successes[op], 0) << op;
        RecordProperty(op, std::to_string(successes[op]) + "/" + std::to_string(attempts[op]));
    }
    // The shipped dictionary is all still there.
    EXPECT_EQ(count_rows(dict_path(), "phrase", "key NOT LIKE ?1", "mg%"), 14);
}

// Threads of one process, each with its own handle on the same files: the
// shared conversion tables give every thread the same answers, quotation
// marks alternate per handle, and every write lands.
TEST_F(Concurrency, ThreadsEachWithTheirOwnHandle) {
    mirvek_ime_free(mirvek_ime_load(dict_path().c_str(), 0));
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<std::string> failures[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto fail = [&](const std::string &what) { failures[t].push_back(what); };
            mirvek_ime *h = mirvek_ime_load(dict_path().c_str(), 0);
            if (h == nullptr) {
                return fail("load");
            }
            mirvek_ime_set_script(h, t % 2 == 0 ? 1 : 2);
            for (int i = 0; i < kRounds; ++i) {
                const std::string n = std::to_string(t) + "x" + std::to_string(i);
                if (take(mirvek_ime_to_script(h, "头发")) != (t % 2 == 0 ? "頭髮" : "头发")) {
                    fail("to_script 头发");
                }
                if (take(mirvek_ime_to_script(h, "頭髮")) != (t % 2 == 0 ? "頭髮" : "头发")) {
                    fail("to_script 頭髮");
                }
                // Odd rounds reset the pairing first; the next mark opens a quote.
                const bool reset = i % 2 == 1;
                const std::string open = take(mirvek_ime_punct(h, '"', reset ? 1 : 0)).value_or("");
                const std::string close = take(mirvek_ime_punct(h, '"', 0)).value_or("");
                if (open != "“" || close != "”") {
                    fail("quotes " + open + close);
                }
                if (mirvek_ime_user_add(h, ("th" + n).c_str(), ("线" + n).c_str()) != 1) {
                    fail("user_add " + n);
                }
                if (mirvek_ime_main_upsert(h, ("th" + n).c_str(), ("线" + n).c_str(), i) != 1) {
                    fail("main_upsert " + n);
                }
                if (take(mirvek_ime_query(h, "nihao")).value_or("").find("你好") == std::string::npos) {
                    fail("query nihao");
                }
            }
            mirvek_ime_free(h);
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], std::vector<std::string>{}) << "thread " << t;
    }
    EXPECT_EQ(query_int(user_db_path(), "SELECT COUNT(*) FROM user_word WHERE key LIKE 'th%'"), kThreads * kRounds);
    EXPECT_EQ(query_int(dict_path(), "SELECT COUNT(*) FROM phrase WHERE key LIKE 'th%'"), kThreads * kRounds);
    EXPECT_EQ(integrity(dict_path()), "ok");
    EXPECT_EQ(integrity(user_db_path()), "ok");
}

} // namespace
} // namespace mirvek::test
