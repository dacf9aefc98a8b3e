// libime's own prediction (Fcitx5's pinyin: zh_CN.lm with zh_CN.lm.predict)
// on the stream mirvek_bench_predict --stream writes, measured the same way:
// at each boundary of a phrase, the words before it committed, is the next
// word the first prediction, or among the first 5; the keys saved picking
// it; the cost of one prediction of 10 words.
//
//   mirvek_bench_predict_libime STREAM [zh_CN.lm]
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

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mirvek_bench_predict_libime STREAM [zh_CN.lm]\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    libime::LanguageModel model(argc > 2 ? argv[2] : MIRVEK_KENLM_MODEL);
    libime::Prediction prediction;
    prediction.setLanguageModel(&model);
    std::size_t phrases = 0, boundaries = 0, first = 0, shown = 0, keys_typed = 0, saved = 0;
    std::vector<double> times;
    for (std::string line; std::getline(in, line);) {
        std::istringstream tokens(line);
        std::vector<std::string> sentence;
        ++phrases;
        for (std::string token; tokens >> token;) {
            const auto colon = token.rfind(':');
            const std::string word = token.substr(0, colon), letters = token.substr(colon + 1);
            keys_typed += letters.size() + 1;
            if (!sentence.empty()) {
                const auto start = Clock::now();
                auto predicted = prediction.predict(sentence, 10);
                times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                predicted.resize(std::min<std::size_t>(predicted.size(), 5));
                ++boundaries;
                const auto at = std::find(predicted.begin(), predicted.end(), word);
                first += at == predicted.begin() && at != predicted.end();
                if (at != predicted.end()) {
                    ++shown;
                    saved += letters.size();
                }
            }
            sentence.push_back(word);
        }
    }
    const auto share = [](std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("libime prediction (%zu phrases, %zu boundaries)\n", phrases, boundaries);
    std::printf("  next word first: %.1f %%, among the first 5: %.1f %%\n", share(first, boundaries),
                share(shown, boundaries));
    std::printf("  saved picking the exact next word: %zu of %zu keystrokes (%.1f %%)\n", saved, keys_typed,
                share(saved, keys_typed));
    std::printf("  per prediction of 10: p50 %.0f us, p99 %.0f us\n", percentile(times, 0.5), percentile(times, 0.99));
    return 0;
}
