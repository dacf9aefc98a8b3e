// The language model file on its own:
// - load time of Model::open (first and repeated opens, p50 and max);
// - cost per score over the word pairs and triples a decoder meets in the
//   development phrases: every word of the model spelt by a piece of the
//   phrase, scored after every word that ends where it starts;
// - memory: the mapping's resident bytes after all of that, and the
//   process's peak resident set.
//
//   mirvek_bench_lm [ciku.lm] [dev.tsv]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lm/model.h"
#include "util/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using mirvek::lm::Model;
using mirvek::lm::State;
using mirvek::lm::WordId;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Word {
    std::size_t begin, end;  // in characters
    WordId id;
};

// The words of the model that pieces of up to 6 characters of `phrase` spell.
std::vector<Word> lattice(const Model &model, const std::string &phrase) {
    const std::vector<char32_t> chars = mirvek::utf8::decode(phrase);
    std::vector<Word> words;
    for (std::size_t begin = 0; begin < chars.size(); ++begin) {
        std::string piece;
        for (std::size_t end = begin + 1; end <= std::min(chars.size(), begin + 6); ++end) {
            mirvek::utf8::append(piece, chars[end - 1]);
            if (const auto id = model.find(piece)) {
                words.push_back({begin, end, *id});
            }
        }
    }
    return words;
}

} // namespace

int main(int argc, char **argv) {
    const std::string path = argc > 1 ? argv[1] : MIRVEK_LM_PATH;
    const char *corpus = argc > 2 ? argv[2] : MIRVEK_BENCH_DEV_TSV;

    auto started = Clock::now();
    auto model = Model::open(path);
    const double first_open = micros(Clock::now() - started);
    if (!model) {
        std::fprintf(stderr, "%s\n", model.error().c_str());
        return 1;
    }
    std::vector<double> opens;
    for (int i = 0; i < 200; ++i) {
        started = Clock::now();
        auto again = Model::open(path);
        opens.push_back(micros(Clock::now() - started));
    }
    std::sort(opens.begin(), opens.end());

    std::vector<std::string> phrases;
    std::ifstream in(corpus);
    for (std::string line; std::getline(in, line);) {
        phrases.push_back(line.substr(0, line.find('\t')));
    }
    std::size_t scores = 0, lookups = 0;
    double checksum = 0;
    Clock::duration scoring{}, finding{};
    for (const std::string &phrase : phrases) {
        started = Clock::now();
        const std::vector<Word> words = lattice(*model, phrase);
        finding += Clock::now() - started;
        lookups += words.size();
        started = Clock::now();
        for (const Word &b : words) {
            for (const Word &a : words) {
                if (a.end != b.begin) {
                    continue;
                }
                State after_a;
                model->score(model->sentence_begin(), a.id, after_a);
                checksum += model->score(after_a, b.id);
                ++scores;
            }
        }
        scoring += Clock::now() - started;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("model          %s: %u words, %u bigrams, %u trigrams, %.1f MB\n", path.c_str(), model->words(),
                model->bigrams(), model->trigrams(), static_cast<double>(model->file_bytes()) / 1e6);
    std::printf("load           first %.0f us; again p50 %.0f us, max %.0f us (200 opens)\n", first_open,
                opens[opens.size() / 2], opens.back());
    std::printf("word lookups   %zu, %.2f us each (find by text)\n", lookups,
                lookups ? micros(finding) / static_cast<double>(lookups) : 0.0);
    std::printf("scores         %zu, %.2f us per pair (two scores), checksum %.1f\n", scores,
                scores ? micros(scoring) / static_cast<double>(scores) : 0.0, checksum);
    std::printf("memory         model resident %.1f MB of %.1f MB mapped; process peak %.1f MB\n",
                static_cast<double>(model->resident_bytes()) / 1e6, static_cast<double>(model->file_bytes()) / 1e6,
                static_cast<double>(usage.ru_maxrss) / 1e3);
    return 0;
}
