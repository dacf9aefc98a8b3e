// Types every phrase of the development corpus letter by letter, as a user
// would, calling what the input method calls per key (compose + classify),
// and reports:
// - the time per keystroke (p50, p90, p99, max), on a handle that keeps its
//   work from one keystroke to the next;
// - for the phrases typed in full, typed as initials only (the first letter
//   of each syllable, so zh, ch and sh give z, c and s) and mixed (every
//   other syllable as its initial), how often the
//   first candidate of the whole input is the phrase ("exact"), how often
//   the phrase is among the first five (a page), and the share of the
//   phrase's characters the first has right, position by position: character
//   i counts when the candidate's character i is the same, summed over all
//   phrases and divided by the phrases' total length. The handle offers two
//   sentence readings, as the input method does by default.
//
// - the time to load a handle (dictionary and language model) and the peak
//   resident memory of the whole run.
//
//   mirvek_bench_compose [ciku.db] [dev.tsv]
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "mirvek_ime.h"
#include "util/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mirvek::bench;

constexpr std::size_t kPage = 5;

// The words of the first page of candidates.
std::vector<std::string> first_page(char *json) {
    std::vector<std::string> page;
    if (json != nullptr) {
        for (const auto &candidate : nlohmann::json::parse(json)) {
            if (page.size() == kPage) {
                break;
            }
            page.push_back(candidate["word"]);
        }
        mirvek_ime_free_string(json);
    }
    return page;
}

struct Quality {
    std::size_t exact = 0, on_page = 0, phrases = 0, chars_right = 0, chars = 0;
};

void score(Quality &q, const std::string &phrase, const std::vector<std::string> &page) {
    const std::string first = page.empty() ? "" : page.front();
    const auto want = mirvek::utf8::decode(phrase);
    const auto got = mirvek::utf8::decode(first);
    ++q.phrases;
    q.exact += phrase == first;
    q.on_page += std::find(page.begin(), page.end(), phrase) != page.end();
    q.chars += want.size();
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        q.chars_right += want[i] == got[i];
    }
}

// Types `letters` one key at a time; the times of the keys go to `key_us`
// when given. Returns the first page of candidates for the whole input.
std::vector<std::string> type(mirvek_ime *h, const std::string &letters, std::vector<double> *key_us) {
    std::vector<std::string> page;
    for (std::size_t n = 1; n <= letters.size(); ++n) {
        const std::string typed = letters.substr(0, n);
        const auto start = Clock::now();
        char *json = mirvek_ime_compose(h, typed.c_str());
        (void)mirvek_ime_classify(h, typed.c_str());
        const auto end = Clock::now();
        if (key_us != nullptr) {
            key_us->push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        if (n == letters.size()) {
            page = first_page(json);
        } else {
            mirvek_ime_free_string(json);
        }
    }
    return page;
}

void report(const char *label, const Quality &q) {
    const double phrases = std::max<double>(1, static_cast<double>(q.phrases));
    const double chars = std::max<double>(1, static_cast<double>(q.chars));
    std::printf("  %-12s exact %5.1f %%   on the first page %5.1f %%   characters right %5.1f %%   (%zu phrases)\n",
                label, 100.0 * static_cast<double>(q.exact) / phrases, 100.0 * static_cast<double>(q.on_page) / phrases,
                100.0 * static_cast<double>(q.chars_right) / chars, q.phrases);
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
    // A user data directory of its own: runs do not teach each other.
    const mirvek::bench::ScratchDataDir scratch;
    if (!scratch.ok()) {
        std::fprintf(stderr, "cannot make a scratch user data folder\n");
        return 1;
    }
    mirvek_ime *h = mirvek::bench::load_dictionary(dict.c_str());
    if (h == nullptr) {
        return 1;
    }
    // Warm the page cache, then measure on a handle that starts afresh.
    for (const Phrase &p : phrases) {
        type(h, full_pinyin(p), nullptr);
    }
    mirvek_ime_free(h);
    const auto load_start = Clock::now();
    h = mirvek::bench::load_dictionary(dict.c_str());
    const double load_ms = std::chrono::duration<double, std::milli>(Clock::now() - load_start).count();
    if (h == nullptr) {
        return 1;
    }
    mirvek_ime_set_sentences(h, 2);

    std::vector<double> key_us;
    Quality full, abbreviated, mixed_input;
    for (const Phrase &p : phrases) {
        score(full, p.hanzi, type(h, full_pinyin(p), &key_us));
    }
    std::vector<double> initials_us, mixed_us;
    for (const Phrase &p : phrases) {
        score(abbreviated, p.hanzi, type(h, initials(p), &initials_us));
        score(mixed_input, p.hanzi, type(h, mixed(p), &mixed_us));
    }
    std::printf("per keystroke, compose + classify, %zu keystrokes of %zu phrases typed in full (us):\n",
                key_us.size(), phrases.size());
    std::printf("  p50 %.0f   p90 %.0f   p99 %.0f   max %.0f\n", percentile(key_us, 0.5), percentile(key_us, 0.9),
                percentile(key_us, 0.99), percentile(key_us, 1.0));
    for (const auto &[label, us] : {std::pair{"initials", &initials_us}, std::pair{"mixed", &mixed_us}}) {
        std::printf("  typed as %-9s p50 %.0f   p90 %.0f   p99 %.0f   max %.0f\n", label, percentile(*us, 0.5),
                    percentile(*us, 0.9), percentile(*us, 0.99), percentile(*us, 1.0));
    }
    std::printf("first candidate of the whole input:\n");
    report("full pinyin", full);
    report("initials", abbreviated);
    report("mixed", mixed_input);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load %.1f ms (page cache warm)   peak resident memory %.1f MB\n", load_ms,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    mirvek_ime_free(h);
    return 0;
}
