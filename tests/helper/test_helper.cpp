// A second process for the tests: `lock DB SECONDS` holds a write lock on a
// database for a while, so that busy timeouts can be seen from another process.
// `edit DB PREFIX COUNT` and `dict DB OP ARGS...` edit and query a main
// dictionary, or learn and list the user's words, through the exports, as a
// companion program would. `work DB
// ROLE TAG MILLISECONDS` plays the input method (ROLE typist) or the
// dictionary manager (ROLE manager) on shared files for a while.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "mirvek_ime.h"

namespace {

// Upserts COUNT words keyed PREFIX1, PREFIX2, ... and prints how many landed.
int edit(const char *db_path, const std::string &prefix, int count) {
    mirvek_ime *handle = mirvek_ime_load(db_path, 0);
    if (handle == nullptr) {
        return 1;
    }
    int landed = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string key = prefix + std::to_string(i);
        landed += mirvek_ime_main_upsert(handle, key.c_str(), key.c_str(), i);
    }
    mirvek_ime_free(handle);
    std::printf("%d\n", landed);
    return 0;
}

// Runs one dictionary export and prints its result.
int dict(const char *db_path, int argc, char **argv) {
    mirvek_ime *handle = mirvek_ime_load(db_path, 0);
    if (handle == nullptr) {
        return 1;
    }
    const std::string op = argv[0];
    int rc = 0;
    if (op == "upsert" && argc == 4) {
        std::printf("%d\n", mirvek_ime_main_upsert(handle, argv[1], argv[2], std::atoll(argv[3])));
    } else if (op == "delete" && argc == 3) {
        std::printf("%d\n", mirvek_ime_main_delete(handle, argv[1], argv[2]));
    } else if (op == "search" && argc == 2) {
        char *json = mirvek_ime_dict_search(handle, argv[1]);
        std::printf("%s\n", json != nullptr ? json : "(null)");
        mirvek_ime_free_string(json);
    } else if (op == "learn" && argc == 3) {
        mirvek_ime_learn(handle, argv[1], argv[2]);
    } else if (op == "userlist" && argc == 1) {
        char *json = mirvek_ime_user_list(handle);
        std::printf("%s\n", json != nullptr ? json : "(null)");
        mirvek_ime_free_string(json);
    } else {
        rc = 2;
    }
    mirvek_ime_free(handle);
    return rc;
}

// One line per write: op, first text, second text, the export's result.
void report(const char *op, const std::string &first, const std::string &second, long long result) {
    std::printf("%s\t%s\t%s\t%lld\n", op, first.c_str(), second.c_str(), result);
}

// Until the time is up, and for at least kWorkRounds rounds: a typist teaches
// words and types their keys; a manager upserts words into the main
// dictionary, deletes some of them again and edits the word lists. Every text
// carries TAG, so no two processes touch the same row. The rounds make every
// kind of write happen however slowly a loaded machine runs them: the 5th
// round is the first to take a word off the whitelist.
constexpr int kWorkRounds = 15;

int work(const char *db_path, const std::string &role, const std::string &tag, int ms) {
    mirvek_ime *handle = mirvek_ime_load(db_path, 0);
    if (handle == nullptr) {
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int i = 1; i <= kWorkRounds || std::chrono::steady_clock::now() < deadline; ++i) {
        const std::string n = std::to_string(i);
        if (role == "typist") {
            const std::string key = "ty" + tag + "x" + n;
            const std::string word = tag + "词" + n;
            report("user_add", key, word, mirvek_ime_user_add(handle, key.c_str(), word.c_str()));
            mirvek_ime_free_string(mirvek_ime_query(handle, key.c_str()));
            mirvek_ime_free_string(mirvek_ime_query(handle, "nihao"));
        } else {
            const std::string key = "mg" + tag + "x" + n;
            const std::string word = tag + "管" + n;
            report("upsert", key, word, mirvek_ime_main_upsert(handle, key.c_str(), word.c_str(), i));
            if (i % 3 == 0) {
                const std::string previous = std::to_string(i - 1);
                const std::string old_key = "mg" + tag + "x" + previous;
                const std::string old_word = tag + "管" + previous;
                report("delete", old_key, old_word, mirvek_ime_main_delete(handle, old_key.c_str(), old_word.c_str()));
            }
            const std::string listed = tag + "列" + n;
            if (i % 2 == 0) {
                report("blacklist", listed, "", mirvek_ime_add_blacklist(handle, listed.c_str(), "r"));
            } else {
                report("whitelist", listed, "", mirvek_ime_add_whitelist(handle, listed.c_str(), "r"));
                if (i % 5 == 0) {
                    report("unwhitelist", listed, "", mirvek_ime_remove_whitelist(handle, listed.c_str()));
                }
            }
            mirvek_ime_free_string(mirvek_ime_dict_search(handle, "mg"));
        }
    }
    mirvek_ime_free(handle);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[1], "lock") == 0) {
        sqlite3 *db = nullptr;
        if (sqlite3_open(argv[2], &db) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return 1;
        }
        std::puts("locked");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "edit") == 0) {
        return edit(argv[2], argv[3], std::atoi(argv[4]));
    }
    if (argc >= 4 && std::strcmp(argv[1], "dict") == 0) {
        return dict(argv[2], argc - 3, argv + 3);
    }
    if (argc == 6 && std::strcmp(argv[1], "work") == 0) {
        return work(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    }
    std::fprintf(stderr, "usage: mirvek_test_helper lock DB MILLISECONDS\n"
                         "       mirvek_test_helper edit DB PREFIX COUNT\n"
                         "       mirvek_test_helper dict DB upsert|delete|search ARGS...\n"
                         "       mirvek_test_helper work DB typist|manager TAG MILLISECONDS\n");
    return 2;
}
