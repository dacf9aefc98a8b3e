// Prediction after a commit, on the development phrases typed as a stream of
// words: each phrase is split into the model's words (the most probable
// split by word probabilities), its first word is committed as typed, and at
// every boundary after it the composition predicts before the next word is
// committed. Reports:
// - the share of boundaries whose next word is the first prediction, and
//   among the first 5;
// - keystrokes: every word typed in full and picked costs its letters and one
//   key; with prediction, a word among the first 5 costs one digit instead;
//   and, greedily, a prediction among the first 5 that spells the phrase's
//   next characters (a longer word's rest too) takes them all for one digit;
// - the cost of one prediction of 10 words (p50, p99);
// each for a stream with nothing learned and for one that learns every
// phrase, in order, once it was measured (a user's history growing).
//
//   mirvek_bench_predict [ciku.db] [dev.tsv] [--stream FILE]
//
// --stream writes the split phrases, one a line, as word:letters tokens, for
// the same measurement of another engine (libime_predict beside this file).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../phrases.h"
#include "../setup.h"
#include "lm/model.h"
#include "mirvek_ime.h"
#include "util/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mirvek;
using namespace mirvek::bench;

constexpr std::size_t kShown = 5;
constexpr std::size_t kAsked = 10;

struct Word {
    std::string text;
    std::string letters;
};

// The most probable split of the phrase into model words by their own
// probabilities; a character the model lacks stands alone at a high cost.
std::vector<Word> split(const lm::Model &model, const Phrase &phrase) {
    constexpr std::size_t kLongest = 8;
    constexpr double kUnknownCost = 20;
    const auto chars = utf8::decode(phrase.hanzi);
    if (chars.size() != phrase.syllables.size()) {
        return {};
    }
    std::vector<std::string> pieces(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        utf8::append(pieces[i], chars[i]);
    }
    const std::size_t n = pieces.size();
    std::vector<double> cost(n + 1, 1e30);
    std::vector<std::size_t> from(n + 1, 0);
    cost[0] = 0;
    for (std::size_t end = 1; end <= n; ++end) {
        for (std::size_t begin = end > kLongest ? end - kLongest : 0; begin < end; ++begin) {
            std::string text;
            for (std::size_t i = begin; i < end; ++i) {
                text += pieces[i];
            }
            const auto id = model.find(text);
            if (!id && end - begin > 1) {
                continue;
            }
            const double c = cost[begin] + (id ? -model.score({}, *id) : kUnknownCost);
            if (c < cost[end]) {
                cost[end] = c;
                from[end] = begin;
            }
        }
    }
    std::vector<Word> words;
    for (std::size_t end = n; end > 0; end = from[end]) {
        Word w;
        for (std::size_t i = from[end]; i < end; ++i) {
            w.text += pieces[i];
            w.letters += phrase.syllables[i];
        }
        words.insert(words.begin(), std::move(w));
    }
    return words;
}

std::vector<std::string> predictions(mirvek_ime_composition *c, std::vector<double> &times) {
    const auto start = Clock::now();
    char *json = mirvek_ime_composition_predict(c, kAsked);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    std::vector<std::string> words;
    for (const auto &entry : nlohmann::json::parse(json ? json : "[]")) {
        words.push_back(entry["word"].get<std::string>());
    }
    mirvek_ime_free_string(json);
    words.resize(std::min(words.size(), kShown));
    return words;
}

struct Figures {
    std::size_t boundaries = 0, first = 0, shown = 0, letters = 0, words = 0, saved_exact = 0;
    std::size_t keys_typed = 0, keys_greedy = 0;
    std::vector<double> times;
};

// One phrase word by word, the previous words committed, then greedily: the
// longest prediction the phrase goes on with, else the next word typed.
// Nothing is learned here.
void measure(mirvek_ime_composition *c, const Phrase &phrase, const std::vector<Word> &split_words, Figures &f) {
    mirvek_ime_composition_reset(c);
    for (std::size_t i = 0; i < split_words.size(); ++i) {
        const Word &w = split_words[i];
        f.letters += w.letters.size();
        ++f.words;
        f.keys_typed += w.letters.size() + 1;
        if (i > 0) {
            const auto predicted = predictions(c, f.times);
            ++f.boundaries;
            const auto at = std::find(predicted.begin(), predicted.end(), w.text);
            f.first += at == predicted.begin() && at != predicted.end();
            if (at != predicted.end()) {
                ++f.shown;
                f.saved_exact += w.letters.size();
            }
        }
        mirvek_ime_composition_commit(c, w.letters.c_str(), w.text.c_str(), 0);
    }
    mirvek_ime_composition_reset(c);
    std::string done;
    for (std::size_t i = 0; i < split_words.size();) {
        const std::string rest = phrase.hanzi.substr(done.size());
        std::string taken;
        if (i > 0) {
            for (const std::string &p : predictions(c, f.times)) {
                if (p.size() > taken.size() && rest.starts_with(p)) {
                    taken = p;
                }
            }
        }
        // A prediction must end on a character the split knows the letters of.
        std::string covered;
        std::size_t j = i;
        while (!taken.empty() && j < split_words.size() && covered.size() < taken.size()) {
            covered += split_words[j++].text;
        }
        if (!taken.empty() && covered == taken) {
            f.keys_greedy += 1;
            mirvek_ime_composition_follow(c, taken.c_str(), 0);
            done += taken;
            i = j;
        } else {
            const Word &w = split_words[i++];
            f.keys_greedy += w.letters.size() + 1;
            mirvek_ime_composition_commit(c, w.letters.c_str(), w.text.c_str(), 0);
            done += w.text;
        }
    }
}

void report(const char *stream, std::size_t phrases, const Figures &f) {
    const auto share = [](std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 0.0; };
    std::printf("prediction after a commit, %s (%zu phrases, %zu words, %zu boundaries)\n", stream, phrases, f.words,
                f.boundaries);
    std::printf("  next word first: %.1f %%, among the first %zu: %.1f %%\n", share(f.first, f.boundaries), kShown,
                share(f.shown, f.boundaries));
    std::printf("  keystrokes, each word typed and picked: %zu (%zu letters)\n", f.keys_typed, f.letters);
    std::printf("  saved picking the exact next word: %zu (%.1f %%)\n", f.saved_exact, share(f.saved_exact, f.keys_typed));
    std::printf("  saved picking greedily (a word's rest and longer texts too): %zu (%.1f %%)\n",
                f.keys_typed - f.keys_greedy, share(f.keys_typed - f.keys_greedy, f.keys_typed));
    std::printf("  per prediction of %zu: p50 %.0f us, p99 %.0f us\n", kAsked, percentile(f.times, 0.5),
                percentile(f.times, 0.99));
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args;
    std::string stream_path;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--stream" && i + 1 < argc) {
            stream_path = argv[++i];
        } else {
            args.emplace_back(argv[i]);
        }
    }
    const std::string dict = args.size() > 0 ? args[0] : MIRVEK_DICT_PATH;
    const std::string corpus = args.size() > 1 ? args[1] : MIRVEK_BENCH_DEV_TSV;
    const auto phrases = read_phrases(corpus);
    if (phrases.empty()) {
        std::fprintf(stderr, "no phrases read from %s\n", corpus.c_str());
        return 1;
    }
    ScratchDataDir data;
    auto model = lm::Model::open(std::filesystem::path(dict).replace_extension(".lm").string());
    if (!data.ok() || !model) {
        std::fprintf(stderr, "no language model beside %s\n", dict.c_str());
        return 1;
    }
    mirvek_ime *h = load_dictionary(dict.c_str());
    if (h == nullptr) {
        return 1;
    }
    mirvek_ime_composition *c = mirvek_ime_composition_new(h);
    std::ofstream stream;
    if (!stream_path.empty()) {
        stream.open(stream_path);
    }

    std::vector<std::vector<Word>> split_phrases;
    for (const Phrase &phrase : phrases) {
        split_phrases.push_back(split(*model, phrase));
        for (std::size_t i = 0; i < split_phrases.back().size(); ++i) {
            stream << (i ? " " : "") << split_phrases.back()[i].text << ':' << split_phrases.back()[i].letters;
        }
        stream << '\n';
    }
    // First with nothing learned, then as a user who typed the phrases before
    // this one: each is learned as one commit once it was measured.
    Figures fixed, learning;
    for (std::size_t p = 0; p < phrases.size(); ++p) {
        measure(c, phrases[p], split_phrases[p], fixed);
    }
    for (std::size_t p = 0; p < phrases.size(); ++p) {
        measure(c, phrases[p], split_phrases[p], learning);
        std::string letters;
        for (const Word &w : split_phrases[p]) {
            letters += w.letters;
        }
        if (!split_phrases[p].empty()) {
            mirvek_ime_learn(h, letters.c_str(), phrases[p].hanzi.c_str());
        }
    }
    report("nothing learned", phrases.size(), fixed);
    report("learning each phrase after it", phrases.size(), learning);
    mirvek_ime_free(h);
    return 0;
}
