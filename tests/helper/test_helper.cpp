// A second process for the tests: `lock DB SECONDS` holds a write lock on a
// database for a while, so that busy timeouts can be seen from another process.
// `edit DB PREFIX COUNT` and `dict DB OP ARGS...` edit and query a main
// dictionary through the exports, as a companion program would.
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
    } else {
        rc = 2;
    }
    mirvek_ime_free(handle);
    return rc;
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
    std::fprintf(stderr, "usage: mirvek_test_helper lock DB MILLISECONDS\n"
                         "       mirvek_test_helper edit DB PREFIX COUNT\n"
                         "       mirvek_test_helper dict DB upsert|delete|search ARGS...\n");
    return 2;
}
