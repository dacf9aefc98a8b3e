#pragma once
// What both learning benchmarks start from: the dictionary and the
// development phrases named on the command line (else the built ones), and a
// scratch user data folder of their own.
#include <cstdio>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"

namespace mirvek::bench {

struct Inputs {
    Inputs(int argc, char **argv)
        : dict(argc > 1 ? argv[1] : MIRVEK_DICT_PATH),
          corpus(argc > 2 ? argv[2] : std::string(MIRVEK_BENCH_EVAL_DIR) + "/dev.tsv"), phrases(read_phrases(corpus)) {}

    // False, after saying why, when the run cannot go on.
    bool ok() const {
        if (phrases.empty()) {
            std::fprintf(stderr, "no phrases read from %s\n", corpus.c_str());
            return false;
        }
        if (!scratch.ok()) {
            std::fprintf(stderr, "cannot make a scratch user data folder\n");
            return false;
        }
        return true;
    }

    std::string dict;
    std::string corpus;
    std::vector<Phrase> phrases;
    ScratchDataDir scratch;
};

} // namespace mirvek::bench
