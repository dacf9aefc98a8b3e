// Shuangpin against full pinyin, over the development corpus:
// - every phrase typed key by key through the composer the input method and
//   the typing session share, in full pinyin and in each built-in scheme
//   (its keys generated from the phrase's pinyin): how often the first
//   candidate of the whole input is the phrase, and the time per key (the
//   reading of the keys as pinyin, the composition and the candidate list);
// - every syllable of the inventory typed in every scheme and read back:
//   the syllables that read back as another, and those no pair reaches.
//
//   mirvek_bench_shuangpin [ciku.db] [dev.tsv]
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "frontend/composer.h"
#include "frontend/linked_api.h"
#include "shuangpin/shuangpin.h"
#include "syllable/syllables.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mirvek::bench;
using mirvek::frontend::Key;

struct Run {
    std::size_t exact = 0, phrases = 0, untypable = 0;
    std::vector<double> key_us;
    // Reading the keys typed so far as pinyin, timed on its own.
    std::vector<double> reading_us;
};

// The keys of a phrase in `scheme`; nullopt when a syllable has none.
std::optional<std::string> keys_of(const mirvek::ShuangpinScheme &scheme, const Phrase &p) {
    std::string keys;
    for (const std::string &syllable : p.syllables) {
        const auto pair = mirvek::encode(scheme, syllable);
        if (!pair) {
            return std::nullopt;
        }
        keys += *pair;
    }
    return keys;
}

// Types `keys` into the composer one at a time, then leaves the composition
// unchosen, so that nothing is learned between phrases.
void type(mirvek::frontend::Composer &composer, const Phrase &p, const std::string &keys, Run &run) {
    for (const char key : keys) {
        const auto start = Clock::now();
        composer.press({Key::Kind::Character, static_cast<char32_t>(key)});
        run.key_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ++run.phrases;
    run.exact += !composer.candidates().empty() && composer.candidates()[0].word == p.hanzi;
    composer.press({Key::Kind::Escape, 0});
}

void time_reading(mirvek_ime *h, const std::string &keys, Run &run) {
    for (std::size_t n = 1; n <= keys.size(); ++n) {
        const auto start = Clock::now();
        mirvek_ime_free_string(mirvek_ime_shuangpin_to_pinyin(h, keys.substr(0, n).c_str()));
        run.reading_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
}

void report(const char *label, const Run &run) {
    std::printf("  %-10s exact %5.1f %%   per key p50 %4.0f  p90 %4.0f  p99 %5.0f  max %6.0f us   (%zu phrases, "
                "%zu keys%s)\n",
                label, 100.0 * static_cast<double>(run.exact) / std::max<double>(1, static_cast<double>(run.phrases)),
                percentile(run.key_us, 0.5), percentile(run.key_us, 0.9), percentile(run.key_us, 0.99),
                percentile(run.key_us, 1.0), run.phrases, run.key_us.size(),
                run.untypable ? (", " + std::to_string(run.untypable) + " untypable").c_str() : "");
    if (!run.reading_us.empty()) {
        std::printf("  %-10s reading the keys as pinyin alone: p50 %4.0f  p99 %5.0f us\n", "",
                    percentile(run.reading_us, 0.5), percentile(run.reading_us, 0.99));
    }
}

// Syllables of the inventory that read back as something else.
std::vector<std::string> round_trip_failures(const mirvek::ShuangpinScheme &scheme) {
    static const mirvek::Syllables syllables;
    const mirvek::ShuangpinDecoder decoder(scheme);
    std::vector<std::string> failures;
    for (const std::string_view syllable : syllables.inventory()) {
        const auto keys = mirvek::encode(scheme, syllable);
        if (!keys) {
            continue; // reported as unreachable
        }
        const auto decoded = decoder.decode(*keys);
        if (decoded.pieces.size() != 1 || decoded.unread_from || decoded.pieces[0].syllables.empty() ||
            decoded.pieces[0].syllables.front() != syllable) {
            failures.emplace_back(syllable);
        }
    }
    return failures;
}

std::string joined(const std::vector<std::string> &words) {
    std::string out;
    for (const auto &w : words) {
        out += (out.empty() ? "" : " ") + w;
    }
    return out.empty() ? "none" : out;
}

} // namespace

int main(int argc, char **argv) {
    const std::string dict = argc > 1 ? argv[1] : MIRVEK_DICT_PATH;
    const std::string corpus = argc > 2 ? argv[2] : std::string(MIRVEK_BENCH_EVAL_DIR) + "/dev.tsv";
    const auto phrases = read_phrases(corpus);
    if (phrases.empty()) {
        std::fprintf(stderr, "no phrases read from %s\n", corpus.c_str());
        return 1;
    }
    const ScratchDataDir scratch;
    if (!scratch.ok()) {
        std::fprintf(stderr, "cannot make a scratch user data folder\n");
        return 1;
    }
    mirvek_ime *h = load_dictionary(dict.c_str());
    if (h == nullptr) {
        return 1;
    }
    const mirvek::frontend::Engine engine(mirvek::frontend::linkedApi(), h);
    const mirvek::frontend::Options pinyin_options;
    mirvek::frontend::Options shuangpin_options;
    shuangpin_options.shuangpin = true;

    std::printf("%zu phrases typed key by key through the composer, first candidate of the whole input:\n",
                phrases.size());
    {
        mirvek::frontend::Composer composer(engine, pinyin_options);
        // Warms the page cache and the handle's remembered lookups alike for
        // every run that follows.
        Run warm, full;
        for (const Phrase &p : phrases) {
            type(composer, p, full_pinyin(p), warm);
        }
        for (const Phrase &p : phrases) {
            type(composer, p, full_pinyin(p), full);
        }
        report("pinyin", full);
    }
    std::string round_trips;
    for (const std::string_view id : mirvek::builtin_scheme_ids()) {
        const auto scheme = mirvek::builtin_scheme(id);
        if (!scheme || mirvek_ime_set_shuangpin(h, std::string(id).c_str()) != 1) {
            std::fprintf(stderr, "cannot use the scheme %s\n", std::string(id).c_str());
            return 1;
        }
        mirvek::frontend::Composer composer(engine, shuangpin_options);
        Run run;
        for (const Phrase &p : phrases) {
            if (const auto keys = keys_of(*scheme, p)) {
                type(composer, p, *keys, run);
                time_reading(h, *keys, run);
            } else {
                ++run.untypable;
            }
        }
        report(std::string(id).c_str(), run);
        round_trips += "  " + std::string(id) + ": read back as another: " + joined(round_trip_failures(*scheme)) +
                       "; unreachable: " + joined(mirvek::unreachable_syllables(*scheme)) + "\n";
    }
    std::printf("every syllable (%zu) typed in every scheme and read back:\n%s", mirvek::Syllables::kCount,
                round_trips.c_str());
    mirvek_ime_free(h);
    return 0;
}
