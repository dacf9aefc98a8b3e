// Checks the built ciku.lm against libime's own reading of the model it came
// from: every development phrase, cut into the model's words, must score the
// same through both, word by word.
//
//     mirvek_lm_reference zh_CN.lm ciku.lm [dev.tsv]
#include <libime/core/languagemodel.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "lm/model.h"
#include "util/utf8.h"

namespace {

// Forward maximum matching over the model's words, up to 8 characters.
std::vector<std::string_view> cut(const mirvek::lm::Model &model, std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        // One character is the fallback, so text with no model word at its start still moves on by
        // a character.
        std::size_t take = mirvek::utf8::prefix_bytes(text, 1);
        // Longest first, from 8 characters down to 2, and the first match wins: in 我想回家, at 回家 the
        // two-character word is taken if the model has it.
        for (std::size_t n = 8; n > 1; --n) {
            const std::size_t bytes = mirvek::utf8::prefix_bytes(text, n);
            // When the text holds fewer than n characters, prefix_bytes returns all of it; the
            // count check keeps such a prefix from standing in for n characters.
            if (mirvek::utf8::char_count(text.substr(0, bytes)) == n && model.find(text.substr(0, bytes))) {
                take = bytes;
                break;
            }
        }
        words.push_back(text.substr(0, take));
        text.remove_prefix(take);
    }
    return words;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mirvek_lm_reference zh_CN.lm ciku.lm [dev.tsv]\n");
        return 2;
    }
    const libime::LanguageModel reference(argv[1]);
    auto model = mirvek::lm::Model::open(argv[2]);
    if (!model) {
        std::fprintf(stderr, "%s\n", model.error().c_str());
        return 1;
    }
    std::vector<std::string> phrases = {"我想回家", "他们制定了计划", "用尽全身力气", "真正的勇士", "今天天气很好"};
    if (argc > 3) {
        std::ifstream dev(argv[3]);
        for (std::string line; std::getline(dev, line);) {
            phrases.push_back(line.substr(0, line.find('\t')));
        }
    }
    std::size_t words = 0, skipped = 0, differ = 0;
    for (const std::string &phrase : phrases) {
        const auto cut_words = cut(*model, phrase);
        std::vector<std::string_view> prefix;
        mirvek::lm::State state;
        float reference_total = 0;
        bool known = true;
        for (const std::string_view w : cut_words) {
            known = known && model->find(w).has_value();
        }
        // A phrase is skipped whole if any of its cut words is missing from ciku.lm.
        if (!known) {  // libime adds its own penalty for unknown words
            ++skipped;
            continue;
        }
        for (const std::string_view w : cut_words) {
            prefix.push_back(w);
            // The reference scores the whole prefix from its null state each time; the difference
            // between consecutive totals is the last word's score. With totals -1.0 and then -2.5,
            // the second word gets -1.5.
            const float total = reference.wordsScore(reference.nullState(), prefix);
            const float want = total - reference_total;
            reference_total = total;
            mirvek::lm::State next;
            // The engine's state carries the context from word to word, so each word is scored
            // after the words before it.
            const float got = model->score(state, *model->find(w), next);
            state = next;
            ++words;
            if (std::abs(got - want) > 1e-3) {
                ++differ;
                std::fprintf(stderr, "%s: %.*s: ciku.lm %.5f, libime %.5f\n", phrase.c_str(), static_cast<int>(w.size()),
                             w.data(), got, want);
            }
        }
    }
    std::printf("%zu phrases, %zu words compared with libime, %zu differ; %zu phrases skipped (a word the model lacks)\n",
                phrases.size() - skipped, words, differ, skipped);
    // Success needs at least one compared word, so a run in which every phrase was skipped fails
    // too.
    return differ == 0 && words > 0 ? 0 : 1;
}
