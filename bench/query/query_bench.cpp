// Types every phrase of the development corpus letter by letter and times
// what the input method does per key (query + classify); replays the SQL that
// each query ran as bare statements to see how close we are to SQLite itself;
// and measures how often the intended word comes first and on the first page.
//
//   mirvek_bench_query [ciku.db] [eval-dir] [user.db]
//
// A user database given third is copied in as the user's data (scale_data.py
// makes one with 100,000 learned words and long word lists).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "ffi/boundary.h"
#include "mirvek_ime.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mirvek::bench;

std::vector<std::string> candidates(mirvek_ime *h, const std::string &input) {
    std::vector<std::string> out;
    char *raw = mirvek_ime_query(h, input.c_str());
    if (raw) {
        for (const auto &c : nlohmann::json::parse(raw)) out.push_back(c["word"]);
        mirvek_ime_free_string(raw);
    }
    return out;
}

// Records the SQL text, parameters expanded, of every statement a connection runs.
int record(unsigned, void *ctx, void *stmt, void *) {
    if (char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt))) {
        static_cast<std::vector<std::string> *>(ctx)->push_back(sql);
        sqlite3_free(sql);
    }
    return 0;
}

double run_bare(sqlite3 *db, const std::vector<std::string> &statements) {
    const auto start = Clock::now();
    for (const auto &sql : statements) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
            }
        }
        sqlite3_finalize(stmt);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void quality(mirvek_ime *h, const char *label, const std::vector<Phrase> &entries) {
    for (const bool abbreviated : {false, true}) {
        std::size_t first = 0, page = 0;
        for (const auto &e : entries) {
            const auto list = candidates(h, abbreviated ? initials(e) : full_pinyin(e));
            const auto it = std::find(list.begin(), list.end(), e.hanzi);
            first += it == list.begin() && it != list.end();
            page += it != list.end() && it - list.begin() < 5;
        }
        const double n = std::max<double>(1, static_cast<double>(entries.size()));
        std::printf("  %-10s %-12s first %5.1f %%   first page %5.1f %%   (%zu)\n", label,
                    abbreviated ? "abbreviated" : "full pinyin", 100.0 * first / n, 100.0 * page / n,
                    entries.size());
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::string dict = argc > 1 ? argv[1] : MIRVEK_DICT_PATH;
    const std::string eval = argc > 2 ? argv[2] : MIRVEK_BENCH_EVAL_DIR;
    const mirvek::bench::ScratchDataDir scratch;
    if (!scratch.ok()) {
        std::perror("mkdtemp");
        return 1;
    }
    // A third argument: a user database to measure with (learned words, word
    // lists), copied so that the run leaves it as it was.
    if (argc > 3) {
        std::error_code ec;
        const auto stem = std::filesystem::path(dict).stem().string();
        std::filesystem::copy_file(argv[3], std::filesystem::path(scratch.path()) / (stem + ".user.db"), ec);
        if (ec) {
            std::fprintf(stderr, "cannot copy %s: %s\n", argv[3], ec.message().c_str());
            return 1;
        }
    }
    const auto phrases = read_phrases(eval + "/dev.tsv");
    const auto words = read_phrases(eval + "/dev_words.tsv");
    for (const auto &[entries, name] : {std::pair{&phrases, "dev.tsv"}, std::pair{&words, "dev_words.tsv"}}) {
        if (entries->empty()) {
            std::fprintf(stderr, "no entries read from %s/%s\n", eval.c_str(), name);
            return 1;
        }
    }
    mirvek_ime *h = mirvek::bench::load_dictionary(dict.c_str());
    if (!h) {
        return 1;
    }

    // Per keystroke: every prefix of every phrase's full pinyin.
    std::vector<std::string> inputs;
    for (const auto &e : phrases) {
        const std::string full = full_pinyin(e);
        for (std::size_t n = 1; n <= full.size(); ++n) inputs.push_back(full.substr(0, n));
    }
    for (const auto &in : inputs) { // warm the page cache
        mirvek_ime_free_string(mirvek_ime_query(h, in.c_str()));
    }
    std::vector<double> key_us, query_us, bare_us;
    const auto &lexicon = mirvek::ffi::lexicon(h);
    sqlite3 *main_db = lexicon.store().main().get();
    const mirvek::db::Connection *user = lexicon.store().user();
    for (const auto &in : inputs) {
        std::vector<std::string> main_sql, user_sql;
        const auto t0 = Clock::now();
        char *json = mirvek_ime_query(h, in.c_str());
        const auto t1 = Clock::now();
        const int cls = mirvek_ime_classify(h, in.c_str());
        const auto t2 = Clock::now();
        mirvek_ime_free_string(json);
        (void)cls;
        key_us.push_back(std::chrono::duration<double, std::micro>(t2 - t0).count());
        query_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());

        sqlite3_trace_v2(main_db, SQLITE_TRACE_STMT, record, &main_sql);
        if (user) sqlite3_trace_v2(user->get(), SQLITE_TRACE_STMT, record, &user_sql);
        mirvek_ime_free_string(mirvek_ime_query(h, in.c_str()));
        sqlite3_trace_v2(main_db, 0, nullptr, nullptr);
        if (user) sqlite3_trace_v2(user->get(), 0, nullptr, nullptr);
        bare_us.push_back(run_bare(main_db, main_sql) + (user ? run_bare(user->get(), user_sql) : 0.0));
    }
    std::printf("per keystroke, query + classify, %zu keystrokes of %zu phrases (us):\n", inputs.size(),
                phrases.size());
    std::printf("  p50 %.0f   p90 %.0f   p99 %.0f   max %.0f\n", percentile(key_us, 0.5), percentile(key_us, 0.9),
                percentile(key_us, 0.99), percentile(key_us, 1.0));
    double q = 0, b = 0;
    for (std::size_t i = 0; i < query_us.size(); ++i) q += query_us[i], b += bare_us[i];
    std::printf("query alone p50 %.0f us; its bare statements p50 %.0f us; query / bare statements = %.2f\n",
                percentile(query_us, 0.5), percentile(bare_us, 0.5), q / b);

    std::printf("candidate quality:\n");
    quality(h, "dev_words", words);
    quality(h, "dev", phrases);
    mirvek_ime_free(h);
    return 0;
}
