// Sentence accuracy of compose's first candidate on the development phrases,
// typed in full, as initials and mixed, over two halves (even and odd lines)
// so that what is tuned on one can be checked on the other.
//
//   mirvek_bench_lm_sentences [ciku.db] [dev.tsv] [-v]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "engine/engine.h"
#include "util/utf8.h"

namespace {

using namespace mirvek;

// Counters for one typing over one half of the phrases: how many phrases were scored, how many
// first candidates matched exactly, and how many characters matched out of all the wanted
// characters.
struct Quality {
    std::size_t exact = 0, phrases = 0, chars_right = 0, chars = 0;
};

// In the order of bench::Typing.
constexpr int kTypings = 3;
const char *const kTypingNames[kTypings] = {"full", "initials", "mixed"};

// Both strings are decoded to code points, so each character counts once whatever its UTF-8
// length. Characters are compared position by position only up to the shorter length, but `chars`
// grows by the wanted length. For example, wanting 你好吗 and getting 你们 gives 3 chars and 1 right.
void score(Quality &q, const std::string &phrase, const std::string &first) {
    const auto want = utf8::decode(phrase);
    const auto got = utf8::decode(first);
    ++q.phrases;
    // Exactness compares the raw bytes of the whole phrase.
    q.exact += phrase == first;
    q.chars += want.size();
    for (std::size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        q.chars_right += want[i] == got[i];
    }
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    // Positional arguments are what remains once -v is taken out, so -v may stand anywhere on the
    // command line.
    const std::string dict = args.size() > 0 ? args[0] : MIRVEK_DICT_PATH;
    const std::string corpus = args.size() > 1 ? args[1] : MIRVEK_BENCH_DEV_TSV;
    const bench::ScratchDataDir scratch;
    auto engine = Engine::create(dict);
    // Compose is only scored with a language model loaded; without one the program exits with 1
    // before reading any phrases.
    if (!scratch.ok() || !engine || !(*engine)->lexicon().model()) {
        std::fprintf(stderr, "no engine or no language model beside %s\n", dict.c_str());
        return 1;
    }
    const std::vector<bench::Phrase> phrases = bench::read_phrases(corpus);
    // The second index is the half, i % 2: even lines go to column 0 and odd lines to column 1, so
    // tuning on one column can be checked on the other.
    Quality quality[kTypings][2];
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        for (int how = 0; how < kTypings; ++how) {
            const std::string letters = bench::typed(phrases[i], static_cast<bench::Typing>(how));
            const auto list = (*engine)->composition().compose(letters);
            // With no candidate the first one is scored as empty: not exact, no character right,
            // yet its wanted characters still count.
            const std::string first = list.empty() ? "" : list.front().word;
            score(quality[how][i % 2], phrases[i].hanzi, first);
            if (verbose && first != phrases[i].hanzi) {
                std::printf("miss %s %s %s -> %s\n", kTypingNames[how], letters.c_str(), phrases[i].hanzi.c_str(),
                            first.c_str());
            }
        }
    }
    for (int how = 0; how < kTypings; ++how) {
        std::printf("%-9s", kTypingNames[how]);
        // Each typing prints one row with the even half first, then the odd half.
        for (const Quality &q : quality[how]) {
            std::printf("  exact %5.1f %% chars %5.1f %%", 100.0 * static_cast<double>(q.exact) / static_cast<double>(q.phrases),
                        100.0 * static_cast<double>(q.chars_right) / static_cast<double>(q.chars));
        }
        std::printf("\n");
    }
    return 0;
}
