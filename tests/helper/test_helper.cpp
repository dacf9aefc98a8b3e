// A second process for the tests: `lock DB SECONDS` holds a write lock on a
// database for a while, so that busy timeouts can be seen from another process.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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
    std::fprintf(stderr, "usage: mirvek_test_helper lock DB MILLISECONDS\n");
    return 2;
}
