// Editing the main dictionary and the word lists of this process's own copy:
// an operation byte and a 64-bit weight, then two NUL-separated texts. An
// edit that reports success must be visible at once.
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "common.h"

using namespace mirvek::fuzz;

namespace {

// Takes the list as text first, null as empty, and hands the pointer to check_json_array before
// parsing; an entry matches when its "value" field equals word.
bool listed(char *json, const std::string &word) {
    const std::string text = json != nullptr ? json : "";
    check_json_array(json, false, "word list");
    for (const auto &entry : nlohmann::json::parse(text)) {
        if (entry.at("value") == word) {
            return true;
        }
    }
    return false;
}

// Rows of the pair in the dictionary file, read independently of the library;
// with a weight, only rows holding exactly that weight.
long long stored_rows(const std::string &key, const std::string &value, const std::int64_t *weight) {
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // Stays -1 unless the count row is read, so a failed open, prepare or step ends in fail rather
    // than in a count of zero.
    long long rows = -1;
    const std::string sql = std::string("SELECT COUNT(*) FROM phrase WHERE key=?1 AND value=?2") +
                            (weight != nullptr ? " AND weight=?3" : "");
    if (sqlite3_open_v2(dictionary_path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        if (weight != nullptr) {
            sqlite3_bind_int64(stmt, 3, *weight);
        }
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            rows = sqlite3_column_int64(stmt, 0);
        }
    }
    // Both run on every path; sqlite3_finalize and sqlite3_close accept the null left behind by a
    // failed prepare or open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rows < 0) {
        fail("reading the dictionary back", dictionary_path());
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t op = in.byte();
    const std::int64_t weight = in.int64();
    const std::string first = in.piece();
    const std::string second = in.rest();
    // first is a piece that stops at a NUL, while second is checked and passed as its C string, so
    // only the text before an embedded NUL counts.
    const bool valid = valid_utf8(first) && valid_utf8(second.c_str());
    mirvek_ime *h = handle();
    switch (op % 6) {
    case 0: {
        const int ok = mirvek_ime_main_upsert(h, first.c_str(), second.c_str(), weight);
        if (ok != (valid ? 1 : 0)) {
            fail("main_upsert on a writable dictionary", first);
        }
        // The row must carry exactly the upserted weight, so an upsert that kept an older weight
        // counts as not stored.
        if (ok == 1 && stored_rows(first, second.c_str(), &weight) == 0) {
            fail("main_upsert reported success but the word is not stored", first);
        }
        (void)mirvek_ime_main_max_weight(h, first.c_str());
        break;
    }
    case 1: {
        const int removed = mirvek_ime_main_delete(h, first.c_str(), second.c_str());
        // For valid text any non-negative count is accepted, since the pair may not have existed;
        // text that is not UTF-8 must remove nothing.
        if (removed < 0 || (!valid && removed != 0)) {
            fail("main_delete", std::to_string(removed));
        }
        if (valid && stored_rows(first, second.c_str(), nullptr) != 0) {
            fail("main_delete left the word in the dictionary", first);
        }
        break;
    }
    case 2:
    case 3: {
        const bool black = op % 6 == 2;
        const int added = black ? mirvek_ime_add_blacklist(h, first.c_str(), second.c_str())
                                : mirvek_ime_add_whitelist(h, first.c_str(), second.c_str());
        if (added < 0 || added > 1 || (!valid && added != 0)) {
            fail("add to a word list", std::to_string(added));
        }
        // The list returned after the add must hold an entry whose value is first; second is not
        // looked for.
        if (valid && !listed(black ? mirvek_ime_get_blacklist(h) : mirvek_ime_get_whitelist(h), first)) {
            fail("added word is not listed", first);
        }
        break;
    }
    case 4: {
        // Bit 3 chooses the list: op 4 reaches the whitelist, while op 28 (28 % 6 == 4, 28 & 8 ==
        // 8) reaches the blacklist.
        const bool black = op & 8;
        const int removed =
            black ? mirvek_ime_remove_blacklist(h, first.c_str()) : mirvek_ime_remove_whitelist(h, first.c_str());
        if (removed < 0 || removed > 1) {
            fail("remove from a word list", std::to_string(removed));
        }
        break;
    }
    default:
        check_json_array(mirvek_ime_get_blacklist(h), false, "get_blacklist");
        check_json_array(mirvek_ime_get_whitelist(h), false, "get_whitelist");
        // A null query result is allowed only when first is not UTF-8.
        check_json_array(mirvek_ime_query(h, first.c_str()), !valid_utf8(first), "query after edits");
        break;
    }
    return 0;
}
