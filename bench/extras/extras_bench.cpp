// What emoji after words and custom phrases cost a keystroke: the phrases of
// the development corpus typed letter by letter through the composer the
// input method and the typing session share, with both off and both on (the
// emoji table beside the dictionary, a custom phrase file with a phrase for
// every fourth phrase's letters), each phrase both ways in turn so that the
// machine's drift touches both alike. Reports p50/p90/p99 per keystroke and
// the p50 ratio per round.
//
//   mirvek_bench_extras [--rounds N] [ciku.db] [dev.tsv]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"

namespace {

using mirvek::frontend::Composer;
using mirvek::frontend::Engine;
using mirvek::frontend::Key;
using mirvek::frontend::Options;
using Clock = std::chrono::steady_clock;
using mirvek::bench::percentile;
using mirvek::bench::Phrase;

struct Timings {
    std::vector<double> off, on;
};

void typeInto(Composer &composer, const Phrase &phrase, std::vector<double> &micros) {
    for (const char c : mirvek::bench::full_pinyin(phrase)) {
        const auto start = Clock::now();
        composer.press({Key::Kind::Character, static_cast<unsigned char>(c)});
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    composer.press({Key::Kind::Escape, 0});
}

// Each phrase typed both ways, one right after the other, so that the
// machine's drift touches both alike; which goes first alternates, as the
// second finds the lookups the first made.
Timings typeAll(const Engine &engine, const Options &off, const Options &on, const std::vector<Phrase> &phrases) {
    Composer without(engine, off);
    Composer with(engine, on);
    Timings timings;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        if (i % 2 == 0) {
            typeInto(without, phrases[i], timings.off);
            typeInto(with, phrases[i], timings.on);
        } else {
            typeInto(with, phrases[i], timings.on);
            typeInto(without, phrases[i], timings.off);
        }
    }
    return timings;
}

void print(const char *name, const std::vector<double> &micros) {
    std::printf("  %-22s p50 %6.1f  p90 %6.1f  p99 %6.1f us  (%zu keystrokes)\n", name, percentile(micros, 0.5),
                percentile(micros, 0.9), percentile(micros, 0.99), micros.size());
}

} // namespace

int main(int argc, char **argv) {
    int rounds = 3;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            positional.emplace_back(argv[i]);
        }
    }
    const std::string dict = positional.size() > 0 ? positional[0] : MIRVEK_DICT_PATH;
    const std::string dev = positional.size() > 1 ? positional[1] : MIRVEK_BENCH_DEV_TSV;
    const auto emoji = std::filesystem::path(dict).replace_filename("emoji.tsv");
    if (!std::filesystem::exists(emoji)) {
        std::fprintf(stderr, "no emoji table %s (build the dictionary target)\n", emoji.c_str());
        return 1;
    }
    const auto phrases = mirvek::bench::read_phrases(dev);
    if (phrases.empty()) {
        std::fprintf(stderr, "no phrases read from %s\n", dev.c_str());
        return 1;
    }
    const auto scratch = std::filesystem::temp_directory_path() / "mirvek-bench-extras";
    std::filesystem::create_directories(scratch);
    setenv("MIRVEK_IME_DATA", scratch.c_str(), 1);
    std::filesystem::remove(scratch / "ciku.user.db");
    const auto custom = scratch / "customphrase";
    {
        std::ofstream out(custom, std::ios::trunc);
        for (std::size_t i = 0; i < phrases.size(); i += 4) {
            out << mirvek::bench::full_pinyin(phrases[i]) << ",2=" << (i % 8 == 0 ? "#$year-$month_mm " : "")
                << phrases[i].hanzi << "!\n";
        }
    }

    mirvek_ime *handle = mirvek_ime_load(dict.c_str(), 0);
    if (!handle) {
        std::fprintf(stderr, "cannot load %s\n", dict.c_str());
        return 1;
    }
    const Engine engine(mirvek::frontend::linkedApi(), handle);
    Options off;
    off.emoji = false;
    off.customPhrases = false;
    const Options on;
    engine.setSentences(on.sentences);
    mirvek_ime_set_custom_phrases(handle, custom.c_str());
    typeAll(engine, off, on, phrases); // warms the lookups both share

    std::vector<double> allOff, allOn;
    std::printf("Emoji and custom phrases, per keystroke (composer + engine):\n");
    for (int round = 0; round < rounds; ++round) {
        const auto timings = typeAll(engine, off, on, phrases);
        std::printf(" round %d: p50 off %.1f us, on %.1f us (%+.1f %%)\n", round + 1, percentile(timings.off, 0.5),
                    percentile(timings.on, 0.5), 100.0 * (percentile(timings.on, 0.5) / percentile(timings.off, 0.5) - 1));
        allOff.insert(allOff.end(), timings.off.begin(), timings.off.end());
        allOn.insert(allOn.end(), timings.on.begin(), timings.on.end());
    }
    print("both off", allOff);
    print("emoji + custom phrases", allOn);
    std::printf("  p50 ratio on/off: %.3f\n", percentile(allOn, 0.5) / percentile(allOff, 0.5));
    mirvek_ime_free(handle);
    return 0;
}
