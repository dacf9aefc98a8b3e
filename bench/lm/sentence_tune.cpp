// Sentence accuracy with the language model, for choosing the scorer's
// weights: each development phrase, typed in full and as initials, decoded
// by a beam search over the engine's span words that keeps the best paths per
// model state, under a grid of weights.
//
//   mirvek_bench_lm_sentences [ciku.db] [dev.tsv]
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/ime_engine.h"
#include "lm/scorer.h"
#include "util/utf8.h"

namespace {

using namespace mirvek;

struct Span {
    std::size_t begin, end;
    std::vector<Candidate> words;
};

struct Path {
    std::string text;
    double score = 0;
    lm::State state;
};

constexpr std::size_t kPathsPerPosition = 16;
constexpr std::size_t kMaxSpan = 24;

// The spans words may cover: between syllables for full pinyin, anywhere for initials.
std::vector<Span> spans(const ImeEngine &engine, const std::string &letters) {
    std::vector<char> boundary(letters.size() + 1, 1);
    if (const auto split = engine.syllables.segment_full(letters)) {
        std::fill(boundary.begin(), boundary.end(), 0);
        std::size_t pos = 0;
        boundary[0] = 1;
        for (const std::string &s : *split) {
            boundary[pos += s.size()] = 1;
        }
    }
    std::vector<Span> out;
    for (std::size_t e = 1; e <= letters.size(); ++e) {
        for (std::size_t b = e > kMaxSpan ? e - kMaxSpan : 0; b < e; ++b) {
            if (boundary[b] && boundary[e]) {
                auto words = engine.span_hits(letters, b, e);
                if (!words.empty()) {
                    out.push_back({b, e, std::move(words)});
                }
            }
        }
    }
    return out;
}

std::string decode(const lm::Scorer &scorer, const std::vector<Span> &spans, std::size_t letters) {
    std::vector<std::vector<Path>> at(letters + 1);
    at[0].push_back({"", 0, scorer.begin()});
    for (const Span &span : spans) {  // ordered by end
        for (const Candidate &word : span.words) {
            for (const Path &p : at[span.begin]) {
                Path next{p.text + word.text, p.score, {}};
                next.score += scorer.score(p.state, word.text, word.weight, next.state);
                auto &beam = at[span.end];
                const auto same = std::find_if(beam.begin(), beam.end(), [&](const Path &q) { return q.state == next.state; });
                if (same != beam.end()) {
                    if (same->score < next.score) {
                        *same = std::move(next);
                    }
                } else if (beam.size() < kPathsPerPosition) {
                    beam.push_back(std::move(next));
                } else {
                    const auto worst = std::min_element(beam.begin(), beam.end(),
                                                        [](const Path &a, const Path &b) { return a.score < b.score; });
                    if (worst->score < next.score) {
                        *worst = std::move(next);
                    }
                }
            }
        }
    }
    const auto &last = at[letters];
    if (last.empty()) {
        return {};
    }
    return std::max_element(last.begin(), last.end(), [](const Path &a, const Path &b) { return a.score < b.score; })->text;
}

double chars_right(const std::string &got, const std::string &want) {
    const auto a = utf8::decode(got), b = utf8::decode(want);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return std::max(0.0, 1.0 - static_cast<double>(row[b.size()]) / static_cast<double>(b.size()));
}

} // namespace

int main(int argc, char **argv) {
    const std::string dict = argc > 1 ? argv[1] : MIRVEK_DICT_PATH;
    const char *corpus = argc > 2 ? argv[2] : MIRVEK_BENCH_DEV_TSV;
    auto engine = ImeEngine::create(dict);
    if (!engine || !(*engine)->language_model()) {
        std::fprintf(stderr, "no engine or no language model beside %s\n", dict.c_str());
        return 1;
    }
    struct Case {
        std::string phrase;
        std::size_t letters[2];
        std::vector<Span> spans[2];  // full, initials
    };
    std::vector<Case> cases;
    std::ifstream in(corpus);
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string full, initials;
        bool start = true;
        for (const char c : line.substr(tab + 1)) {
            if (c == ' ') {
                start = true;
            } else {
                full += c;
                if (start) initials += c;
                start = false;
            }
        }
        Case c{line.substr(0, tab), {full.size(), initials.size()}, {spans(**engine, full), spans(**engine, initials)}};
        cases.push_back(std::move(c));
    }
    std::printf("%zu phrases\n", cases.size());
    for (const double dictionary : {0.0, 0.1, 0.2, 0.35, 0.5}) {
        for (const double unknown : {0.0, 2.0, 5.0}) {
            const lm::Scorer scorer(*(*engine)->language_model(), lm::ScorerWeights{1.0, dictionary, unknown});
            double exact[2] = {0, 0}, right[2] = {0, 0};
            for (const Case &c : cases) {
                for (int kind = 0; kind < 2; ++kind) {
                    const std::string got = decode(scorer, c.spans[kind], c.letters[kind]);
                    exact[kind] += got == c.phrase;
                    right[kind] += chars_right(got, c.phrase);
                }
            }
            const double n = static_cast<double>(cases.size());
            std::printf("dictionary %.2f unknown %.1f: full %.1f %% exact, %.1f %% chars; initials %.1f %% exact, %.1f %% chars\n",
                        dictionary, unknown, 100 * exact[0] / n, 100 * right[0] / n, 100 * exact[1] / n, 100 * right[1] / n);
            std::fflush(stdout);
        }
    }
    return 0;
}
