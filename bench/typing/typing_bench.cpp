// Types every phrase of the development corpus letter by letter through the
// composer the input method and the typing session share, with and without
// whole-input composing, and reports what a user would see: how many
// keystrokes show no Chinese candidate on the first page, how often Space at
// the end commits the phrase, where common English words land, and what a
// keystroke costs (p50/p90/p99/max, composer included).
//
//   mirvek_bench_typing [ciku.db] [eval-dir]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"

namespace {

using mirvek::frontend::Choice;
using mirvek::frontend::Composer;
using mirvek::frontend::Engine;
using mirvek::frontend::EngineApi;
using mirvek::frontend::Key;
using Clock = std::chrono::steady_clock;
using mirvek::bench::Phrase;
using mirvek::bench::percentile;

// A candidate counts as Chinese when it is not the letters-as-typed entry and its word holds any
// byte of 0x80 or above, that is any non-ASCII UTF-8 character. So an accented Latin word would
// count as well.
bool isChinese(const Choice &choice) {
    return !choice.asTyped &&
           std::any_of(choice.word.begin(), choice.word.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool firstPageHasChinese(const Composer &composer) {
    const auto &candidates = composer.candidates();
    // Only the first pageSize() entries are looked at, or fewer when the list is shorter; an empty
    // list gives false.
    const auto end = std::min(candidates.size(), composer.pageSize());
    return std::any_of(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(end), isChinese);
}

// Going through unsigned char keeps a byte above 0x7f from sign-extending into a huge char32_t.
Key letter(char c) { return {Key::Kind::Character, static_cast<unsigned char>(c)}; }

// A zero total gives 0 instead of dividing by zero, for example when no phrases were read.
double percent(std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; }

void report(const char *name, const Engine &engine, const std::vector<Phrase> &phrases) {
    // One composer serves every phrase, so the Escape after each phrase is what keeps one phrase's
    // letters out of the next.
    Composer composer(engine);
    std::size_t keystrokes = 0, lettersOnly = 0, lettersFirst = 0, phrasesFlipping = 0, spaceRight = 0;
    std::vector<double> micros;
    for (const auto &phrase : phrases) {
        bool flipped = false;
        for (const char c : mirvek::bench::full_pinyin(phrase)) {
            const auto start = Clock::now();
            composer.press(letter(c));
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            ++keystrokes;
            // Counts keystrokes whose first candidate is the letters as typed, which is what Space
            // would commit at that point.
            lettersFirst += !composer.candidates().empty() && composer.candidates()[0].asTyped ? 1 : 0;
            if (!firstPageHasChinese(composer)) {
                ++lettersOnly;
                // Marks the phrase at most once, so phrasesFlipping counts phrases with at least
                // one such keystroke, not keystrokes.
                flipped = true;
            }
        }
        phrasesFlipping += flipped ? 1 : 0;
        // Space without learning: what the first candidate would commit.
        spaceRight += composer.bestText() == phrase.hanzi ? 1 : 0;
        // Escape drops the composition without choosing a candidate, so nothing is learned between
        // phrases.
        composer.press({Key::Kind::Escape, 0});
    }
    std::printf("%s\n", name);
    std::printf("  keystrokes with no Chinese candidate on the first page: %zu of %zu (%.2f %%); phrases with any: %zu of %zu\n",
                lettersOnly, keystrokes, percent(lettersOnly, keystrokes), phrasesFlipping, phrases.size());
    std::printf("  keystrokes where Space would commit the letters as typed: %zu (%.2f %%)\n", lettersFirst,
                percent(lettersFirst, keystrokes));
    std::printf("  whole text after the last letter equals the phrase: %zu of %zu (%.1f %%)\n", spaceRight,
                phrases.size(), percent(spaceRight, phrases.size()));
    std::printf("  per keystroke (composer + engine), us: p50 %.0f  p90 %.0f  p99 %.0f  max %.0f\n",
                percentile(micros, 0.5), percentile(micros, 0.9), percentile(micros, 0.99), percentile(micros, 1.0));
}

// Where the letters of common English words stand once typed, and what Space
// commits.
void englishWords(const Engine &engine) {
    static const char *const kWords[] = {"hello", "email", "windows", "linux", "python",
                                         "thanks", "google", "iphone", "wifi", "ok"};
    Composer composer(engine);
    std::printf("  English words (position of the letters; what Space commits):\n");
    for (const char *word : kWords) {
        for (const char *c = word; *c; ++c) {
            composer.press(letter(*c));
        }
        const auto &candidates = composer.candidates();
        // The position is one-based, and "not offered" means no entry keeps the letters as typed.
        const auto at = std::find_if(candidates.begin(), candidates.end(), [](const Choice &c) { return c.asTyped; });
        const std::string position =
            at == candidates.end() ? "not offered" : std::to_string(at - candidates.begin() + 1);
        // The first candidate is printed even when it is the letters themselves.
        std::printf("    %-8s %-12s %s\n", word, position.c_str(), candidates.empty() ? "" : candidates[0].word.c_str());
        composer.press({Key::Kind::Escape, 0});
    }
}

} // namespace

int main(int argc, char **argv) {
    const std::string dict = argc > 1 ? argv[1] : MIRVEK_DICT_PATH;
    const std::string eval = argc > 2 ? argv[2] : MIRVEK_BENCH_EVAL_DIR;
    // Unlike ScratchDataDir, this folder has a fixed name and is kept between runs. Only
    // ciku.user.db is deleted, so any other file in it survives.
    const auto scratch = std::filesystem::temp_directory_path() / "mirvek-bench-typing";
    std::filesystem::create_directories(scratch);
    setenv("MIRVEK_IME_DATA", scratch.c_str(), 1);
    // Deleted before the handle is loaded, so the engine starts with no learned words. A missing
    // file is not an error here.
    std::filesystem::remove(scratch / "ciku.user.db");

    // The dictionary is loaded without mirvek_ime_check_dict, so an unusable file is only noticed
    // if the load itself returns null.
    mirvek_ime *handle = mirvek_ime_load(dict.c_str(), 0);
    if (!handle) {
        std::fprintf(stderr, "cannot load %s\n", dict.c_str());
        return 1;
    }
    const auto phrases = mirvek::bench::read_phrases(eval + "/dev.tsv");
    const EngineApi api = mirvek::frontend::linkedApi();
    // The copy shares the handle and differs only in having no compose entry point, so both passes
    // read the same dictionary and user data.
    EngineApi withoutCompose = api;
    withoutCompose.compose = nullptr;

    report("Without whole-input composing (query + classify)", Engine(withoutCompose, handle), phrases);
    englishWords(Engine(withoutCompose, handle));
    // The second pass runs only when the linked API provides compose.
    if (api.compose) {
        report("With whole-input composing", Engine(api, handle), phrases);
        englishWords(Engine(api, handle));
    } else {
        std::printf("This engine does not compose whole inputs.\n");
    }
    // Freed only after every Engine and Composer built on the handle, all temporaries or locals of
    // report and englishWords, has gone.
    mirvek_ime_free(handle);
    return 0;
}
