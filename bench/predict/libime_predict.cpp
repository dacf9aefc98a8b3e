// libime's own prediction (Fcitx5's pinyin: zh_CN.lm with zh_CN.lm.predict)
// on the stream mirvek_bench_predict --stream writes, measured the same way:
// at each boundary of a phrase, the words before it committed, is the next
// word the first prediction, or among the first 5; the keys saved picking
// it; the cost of one prediction of 10 words. Then again with libime's own
// user history learning each phrase once it was measured.
//
//   mirvek_bench_predict_libime STREAM [zh_CN.lm]
#include <libime/core/historybigram.h>
#include <libime/core/languagemodel.h>
#include <libime/core/prediction.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../setup.h"

namespace {

using Clock = std::chrono::steady_clock;
using mirvek::bench::percentile;

struct Figures {
    std::size_t boundaries = 0, first = 0, shown = 0, keys_typed = 0, saved = 0;
    std::vector<double> times;
};

void measure(libime::Prediction &prediction, const std::vector<std::pair<std::string, std::string>> &phrase, Figures &f) {
    std::vector<std::string> sentence;
    for (const auto &[word, letters] : phrase) {
        f.keys_typed += letters.size() + 1;
        if (!sentence.empty()) {
            const auto start = Clock::now();
            auto predicted = prediction.predict(sentence, 10);
            f.times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            predicted.resize(std::min<std::size_t>(predicted.size(), 5));
            ++f.boundaries;
            const auto at = std::find(predicted.begin(), predicted.end(), word);
            f.first += at == predicted.begin() && at != predicted.end();
            if (at != predicted.end()) {
                ++f.shown;
                f.saved += letters.size();
            }
        }
        sentence.push_back(word);
    }
}

void report(const char *stream, std::size_t phrases, const Figures &f) {
    const auto share = [](std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("libime prediction, %s (%zu phrases, %zu boundaries)\n", stream, phrases, f.boundaries);
    std::printf("  next word first: %.1f %%, among the first 5: %.1f %%\n", share(f.first, f.boundaries),
                share(f.shown, f.boundaries));
    std::printf("  saved picking the exact next word: %zu of %zu keystrokes (%.1f %%)\n", f.saved, f.keys_typed,
                share(f.saved, f.keys_typed));
    std::printf("  per prediction of 10: p50 %.0f us, p99 %.0f us\n", percentile(f.times, 0.5),
                percentile(f.times, 0.99));
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mirvek_bench_predict_libime STREAM [zh_CN.lm]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::vector<std::pair<std::string, std::string>>> phrases;
    for (std::string line; std::getline(in, line);) {
        std::istringstream tokens(line);
        auto &phrase = phrases.emplace_back();
        for (std::string token; tokens >> token;) {
            const auto colon = token.rfind(':');
            phrase.emplace_back(token.substr(0, colon), token.substr(colon + 1));
        }
    }
    libime::LanguageModel model(argc > 2 ? argv[2] : MIRVEK_KENLM_MODEL);
    libime::Prediction prediction;
    prediction.setLanguageModel(&model);
    Figures fixed, learning;
    for (const auto &phrase : phrases) {
        measure(prediction, phrase, fixed);
    }
    // Its own user history, learning each phrase once it was measured.
    libime::HistoryBigram history;
    prediction.setHistoryBigram(&history);
    for (const auto &phrase : phrases) {
        measure(prediction, phrase, learning);
        std::vector<std::string> words;
        for (const auto &[word, letters] : phrase) {
            words.push_back(word);
        }
        history.add(words);
    }
    report("nothing learned", phrases.size(), fixed);
    report("learning each phrase after it", phrases.size(), learning);
    return 0;
}
