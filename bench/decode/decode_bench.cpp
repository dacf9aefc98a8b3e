// Sentence decoding through the C exports, on the development corpus:
// - time of mirvek_ime_smart_sentence per phrase (p50, p99, the longest inputs),
//   typed as full pinyin and as abbreviations (first letter of each syllable);
// - cost against input length (12, 24, 48 and 96 letters, and 10,000);
// - quality: share of phrases decoded exactly, and share of characters right
//   (1 - edit distance / phrase length, summed over the corpus).
//
//   mirvek_bench_decode [ciku.db] [dev.tsv]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "mirvek_ime.h"
#include "util/edit_distance.h"
#include "util/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mirvek::bench;

struct Timed {
    std::string sentence;
    double micros = 0;
};

// Only the export call sits between the two clock reads, so copying the result and freeing it are
// not counted in the time.
Timed smart_sentence(mirvek_ime *h, const std::string &input) {
    const auto start = Clock::now();
    char *s = mirvek_ime_smart_sentence(h, input.c_str());
    const auto stop = Clock::now();
    // The text is copied into the result before the export's string is freed on the next line. A
    // null result becomes an empty sentence, which never matches exactly, so every character of
    // the phrase counts as wrong.
    Timed out{s ? s : "", std::chrono::duration<double, std::micro>(stop - start).count()};
    mirvek_ime_free_string(s);
    return out;
}

// `typed` turns a phrase into its keystrokes (full_pinyin or initials). Each phrase is decoded
// once, and all figures come from that single pass.
void run_corpus(mirvek_ime *h, const std::vector<Phrase> &phrases, const char *label,
                std::string (*typed)(const Phrase &)) {
    std::vector<double> times;
    // The index lets the longest inputs be printed later with their own times after sorting.
    std::vector<std::pair<std::size_t, std::size_t>> by_length; // (letters, index)
    std::size_t exact = 0;
    std::size_t chars_total = 0;
    std::size_t chars_wrong = 0;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const std::string input = typed(phrases[i]);
        const Timed t = smart_sentence(h, input);
        times.push_back(t.micros);
        by_length.emplace_back(input.size(), i);
        // The comparison is of UTF-8 bytes, so a sentence counts only when it is identical to the
        // phrase.
        exact += t.sentence == phrases[i].hanzi;
        const auto want = mirvek::utf8::decode(phrases[i].hanzi);
        chars_total += want.size();
        // The clamp keeps chars_wrong at or below chars_total, so the subtraction below cannot
        // wrap. For example, a 4-character phrase decoded as 7 wrong characters has a distance of
        // 7, which counts as 4.
        chars_wrong += std::min(want.size(), mirvek::edit_distance(want, mirvek::utf8::decode(t.sentence)));
    }
    std::printf("%s (%zu phrases)\n", label, phrases.size());
    // max_element needs at least one time; main stops before this point when no phrases were read.
    std::printf("  time per phrase: p50 %.0f us, p99 %.0f us, max %.0f us\n", percentile(times, 0.5),
                percentile(times, 0.99), *std::max_element(times.begin(), times.end()));
    // Pairs sort by letters descending, and among equal lengths by the higher index first.
    std::sort(by_length.begin(), by_length.end(), std::greater<>());
    for (std::size_t k = 0; k < std::min<std::size_t>(3, by_length.size()); ++k) {
        const auto [letters, i] = by_length[k];
        std::printf("  longest: %zu letters, %.0f us  %s\n", letters, times[i], typed(phrases[i]).c_str());
    }
    std::printf("  exact sentence: %.1f %%   characters right: %.1f %%\n",
                100.0 * static_cast<double>(exact) / static_cast<double>(phrases.size()),
                100.0 * static_cast<double>(chars_total - chars_wrong) / static_cast<double>(chars_total));
}

// Inputs cut from the corpus: `letters` initials, or whole syllables up to
// the first syllable boundary at or after `letters` (so they stay full pinyin).
std::vector<std::string> inputs_of_length(const std::vector<Phrase> &phrases, std::size_t letters, bool initials,
                                          std::size_t count) {
    std::vector<std::string> out;
    std::string current;
    // The index wraps with modulo, so `count` inputs can be cut even from a short corpus, and
    // `current` carries over from one phrase into the next. The empty check keeps the modulo from
    // running with zero.
    for (std::size_t i = 0; out.size() < count && !phrases.empty(); i = (i + 1) % phrases.size()) {
        for (const std::string &s : phrases[i].syllables) {
            current += initials ? s.substr(0, 1) : s;
            // Cuts happen only at syllable ends, so a full-pinyin input can run past `letters`.
            // For example, with a target of 12 and syllables of 5, 3, 3 and 5 letters, the running
            // lengths are 5, 8, 11 and 16, which gives a 16-letter input.
            if (current.size() >= letters) {
                out.push_back(std::move(current));
                current.clear();
                if (out.size() == count) {
                    // This break leaves only the syllable loop; the outer condition then ends the
                    // search.
                    break;
                }
            }
        }
    }
    return out;
}

void run_lengths(mirvek_ime *h, const std::vector<Phrase> &phrases, bool initials) {
    std::printf("%s by input length\n", initials ? "abbreviations" : "full pinyin");
    for (const std::size_t letters : {12, 24, 48, 96}) {
        std::vector<double> times;
        std::size_t total_letters = 0;
        for (const std::string &input : inputs_of_length(phrases, letters, initials, 200)) {
            times.push_back(smart_sentence(h, input).micros);
            total_letters += input.size();
        }
        // The mean is used because full-pinyin inputs overshoot their nominal length. That makes
        // the per-letter figure p50 divided by the letters actually typed.
        const double mean_letters = static_cast<double>(total_letters) / static_cast<double>(times.size());
        const double p50 = percentile(times, 0.5);
        std::printf("  %3zu letters (mean %5.1f): p50 %7.0f us, p99 %7.0f us, p50 per letter %5.1f us\n", letters,
                    mean_letters, p50, percentile(times, 0.99), p50 / mean_letters);
    }
    for (const std::size_t letters : {1000, 10000}) {
        const auto inputs = inputs_of_length(phrases, letters, initials, 1);
        // This is empty only when there are no phrases.
        if (inputs.empty()) {
            continue;
        }
        const Timed t = smart_sentence(h, inputs.front());
        rusage usage{};
        // ru_maxrss is the peak for the whole process so far, and it is divided by 1024 on the
        // basis that it is given in KiB.
        getrusage(RUSAGE_SELF, &usage);
        const std::size_t typed = inputs.front().size();
        std::printf("  %5zu letters: %.0f ms (%.1f us per letter), %zu bytes out, peak RSS so far %ld MiB\n", typed,
                    t.micros / 1000.0, t.micros / static_cast<double>(typed), t.sentence.size(),
                    usage.ru_maxrss / 1024);
    }
}

} // namespace

int main(int argc, char **argv) {
    const char *dict = argc > 1 ? argv[1] : MIRVEK_DICT_PATH;
    const char *corpus_path = argc > 2 ? argv[2] : MIRVEK_BENCH_DEV_TSV;
    const mirvek::bench::ScratchDataDir scratch;
    if (!scratch.ok()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::vector<Phrase> phrases = read_phrases(corpus_path);
    if (phrases.empty()) {
        std::fprintf(stderr, "no phrases read from %s\n", corpus_path);
        return 1;
    }
    mirvek_ime *h = mirvek::bench::load_dictionary(dict);
    if (h == nullptr) {
        return 1;
    }
    // One pass to warm the page cache, so the figures are of decoding.
    for (const Phrase &p : phrases) {
        smart_sentence(h, full_pinyin(p));
    }
    // Both corpus runs and both length runs share one handle, loaded and warmed once.
    run_corpus(h, phrases, "full pinyin", full_pinyin);
    run_corpus(h, phrases, "abbreviations", initials);
    run_lengths(h, phrases, false);
    run_lengths(h, phrases, true);
    mirvek_ime_free(h);
    return 0;
}
