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
// - typing in input fields of their own (compositions), each phrase
//   committed and learned once typed, as a user does: the time per keystroke
//   in one field, in two fields typing in turn (a key in one, then a key in
//   the other), the time of the first keystroke after a commit, and the time
//   of a commit;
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

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// What a field costs: every keystroke, the first after each commit, and the
// commits (which learn).
struct FieldTimes {
    std::vector<double> keys, first_keys, commits;
};

// Types the phrases in order into `fields` by turns, one key each, and
// commits every phrase in full once typed.
void type_in_fields(const std::vector<mirvek_ime_composition *> &fields, const std::vector<Phrase> &phrases,
                    FieldTimes &times) {
    for (std::size_t first = 0; first < phrases.size(); first += fields.size()) {
        std::vector<std::string> letters;
        std::size_t longest = 0;
        for (std::size_t f = 0; f < fields.size() && first + f < phrases.size(); ++f) {
            letters.push_back(full_pinyin(phrases[first + f]));
            longest = std::max(longest, letters.back().size());
        }
        for (std::size_t n = 1; n <= longest; ++n) {
            for (std::size_t f = 0; f < letters.size(); ++f) {
                if (n > letters[f].size()) {
                    continue;
                }
                const auto start = Clock::now();
                mirvek_ime_free_string(mirvek_ime_composition_compose(fields[f], letters[f].substr(0, n).c_str()));
                times.keys.push_back(since(start));
                if (n == 1 && first > 0) {
                    times.first_keys.push_back(times.keys.back());
                }
            }
        }
        for (std::size_t f = 0; f < letters.size(); ++f) {
            const auto start = Clock::now();
            mirvek_ime_composition_commit(fields[f], letters[f].c_str(), phrases[first + f].hanzi.c_str(), 1);
            times.commits.push_back(since(start));
        }
    }
}

void report_times(const char *label, const std::vector<double> &us) {
    std::printf("  %-30s p50 %5.0f   p90 %5.0f   p99 %6.0f   max %6.0f   (%zu)\n", label, percentile(us, 0.5),
                percentile(us, 0.9), percentile(us, 0.99), percentile(us, 1.0), us.size());
}

// Each run learns into a user database of its own, so one run's commits
// do not make the next one's lookups.
FieldTimes time_fields(const std::string &dict, std::size_t count, const std::vector<Phrase> &phrases) {
    FieldTimes times;
    const ScratchDataDir scratch;
    mirvek_ime *h = scratch.ok() ? load_dictionary(dict.c_str()) : nullptr;
    if (h == nullptr) {
        return times;
    }
    mirvek_ime_set_sentences(h, 2);
    std::vector<mirvek_ime_composition *> fields;
    for (std::size_t i = 0; i < count; ++i) {
        fields.push_back(mirvek_ime_composition_new(h));
    }
    type_in_fields(fields, phrases, times);
    mirvek_ime_free(h);
    return times;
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
    mirvek_ime_free(h);

    std::printf("typing into fields, every phrase committed and learned (us):\n");
    const FieldTimes one = time_fields(dict, 1, phrases);
    const FieldTimes two = time_fields(dict, 2, phrases);
    report_times("one field, per keystroke", one.keys);
    report_times("two fields in turn, per keystroke", two.keys);
    report_times("first keystroke after a commit", one.first_keys);
    report_times("commit (learning)", one.commits);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load %.1f ms (page cache warm)   peak resident memory %.1f MB\n", load_ms,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
