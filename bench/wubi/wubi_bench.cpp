// Types the most frequent characters of the main dictionary (their weights
// summed over all their readings in the pinyin table) by their full Wubi 86
// codes, key by key, through the composer the input method and the typing
// session share, with nothing learned, and reports how often the character
// comes first (committed by itself at the last key, or first in the list),
// how often it is on the first page, and what a key costs.
//
//   mirvek_bench_wubi [ciku.db] [how many characters, default 3000]
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../setup.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"

namespace {

using mirvek::bench::percentile;
using mirvek::frontend::Composer;
using mirvek::frontend::Key;
using Clock = std::chrono::steady_clock;

// The `count` heaviest characters, heaviest first.
std::vector<std::string> frequentCharacters(const std::string &dict, int count) {
    std::vector<std::string> out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dict.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT value FROM pinyin WHERE LENGTH(value)=1 GROUP BY value "
                               "ORDER BY SUM(weight) DESC, value LIMIT ?1",
                               -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_bind_int(stmt, 1, count) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                out.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

std::string fullCode(mirvek_ime *handle, const std::string &character) {
    char *code = mirvek_ime_wubi_code(handle, character.c_str());
    std::string copy = code ? code : "";
    mirvek_ime_free_string(code);
    return copy;
}

double percent(std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; }

// Types each character's full code and prints the figures.
void report(mirvek_ime *handle, const std::vector<std::string> &characters) {
    const mirvek::frontend::Engine engine(mirvek::frontend::linkedApi(), handle);
    Composer composer(engine);
    composer.setMethod(mirvek::frontend::Method::Wubi);
    composer.setLearning(false);

    std::size_t noCode = 0, shortCodes = 0, first = 0, onPage = 0, autoCommitted = 0;
    std::vector<double> micros;
    std::vector<std::string> missed;
    for (const auto &character : characters) {
        const std::string code = fullCode(handle, character);
        if (code.empty()) {
            ++noCode;
            continue;
        }
        shortCodes += code.size() < 4 ? 1 : 0;
        std::string committed;
        for (const char c : code) {
            const auto start = Clock::now();
            committed += composer.press({Key::Kind::Character, static_cast<unsigned char>(c)}).commit;
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        const auto &candidates = composer.candidates();
        if (!committed.empty()) {
            ++autoCommitted;
        }
        const bool isFirst = committed == character || (committed.empty() && !candidates.empty() &&
                                                        candidates[0].word == character);
        bool seen = isFirst;
        for (std::size_t i = 0; !seen && committed.empty() && i < candidates.size() && i < composer.pageSize(); ++i) {
            seen = candidates[i].word == character;
        }
        first += isFirst ? 1 : 0;
        onPage += seen ? 1 : 0;
        if (!isFirst && missed.size() < 20) {
            missed.push_back(character + " " + code + (candidates.empty() ? "" : " -> " + candidates[0].word));
        }
        composer.press({Key::Kind::Escape, 0});
    }
    const std::size_t typed = characters.size() - noCode;
    std::printf("The %zu most frequent characters (main dictionary weights) typed by their full Wubi 86 codes\n",
                characters.size());
    std::printf("  without a code: %zu; typed: %zu, %zu of them by a code of fewer than four keys\n", noCode, typed,
                shortCodes);
    std::printf("  first: %zu (%.1f %% of the typed, %.1f %% of all); committed by itself at the last key: %zu\n", first,
                percent(first, typed), percent(first, characters.size()), autoCommitted);
    std::printf("  on the first page: %zu (%.1f %%)\n", onPage, percent(onPage, typed));
    std::printf("  per key (composer + engine), us: p50 %.0f  p90 %.0f  p99 %.0f  max %.0f\n",
                percentile(micros, 0.5), percentile(micros, 0.9), percentile(micros, 0.99), percentile(micros, 1.0));
    std::printf("  not first (up to 20: character, code -> first candidate):\n");
    for (const auto &line : missed) {
        std::printf("    %s\n", line.c_str());
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::string dict = argc > 1 ? argv[1] : MIRVEK_DICT_PATH;
    const int count = argc > 2 ? std::atoi(argv[2]) : 3000;
    mirvek::bench::ScratchDataDir scratch;
    if (!scratch.ok()) {
        std::fprintf(stderr, "cannot make a scratch user data folder\n");
        return 1;
    }
    mirvek_ime *handle = mirvek::bench::load_dictionary(dict.c_str());
    if (!handle) {
        return 1;
    }
    const auto characters = frequentCharacters(dict, count);
    if (characters.empty()) {
        std::fprintf(stderr, "no characters read from %s\n", dict.c_str());
        mirvek_ime_free(handle);
        return 1;
    }
    // The composer goes before the handle its composition belongs to.
    report(handle, characters);
    mirvek_ime_free(handle);
    return 0;
}
