// What a commit costs the typing thread: mirvek_ime_learn timed per call over
// the development phrases (each committed twice, as typed in full), then the
// time mirvek_ime_free takes to write what is still queued, and the user
// database's size at the end. Linked to the shared library, so
//   LD_LIBRARY_PATH=<another build>/src build/bench/learning_cost/mirvek_bench_learn
// times that build's learning with the same program.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "inputs.h"

using namespace mirvek::bench;
using Clock = std::chrono::steady_clock;

int main(int argc, char **argv) {
    const Inputs inputs(argc, argv);
    if (!inputs.ok()) {
        return 1;
    }
    mirvek_ime *h = load_dictionary(inputs.dict.c_str());
    if (h == nullptr) {
        return 1;
    }
    std::vector<double> learn_us;
    for (int round = 0; round < 2; ++round) {
        for (const Phrase &p : inputs.phrases) {
            const std::string key = full_pinyin(p);
            const auto start = Clock::now();
            mirvek_ime_learn(h, key.c_str(), p.hanzi.c_str());
            learn_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    const auto free_start = Clock::now();
    mirvek_ime_free(h);
    const double free_ms = std::chrono::duration<double, std::milli>(Clock::now() - free_start).count();

    std::error_code ec;
    std::uintmax_t bytes = 0;
    for (const auto &entry : std::filesystem::directory_iterator(inputs.scratch.path(), ec)) {
        bytes += entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
    }
    std::printf("learn per commit (µs, %zu commits): p50 %.0f   p90 %.0f   p99 %.0f   max %.0f\n", learn_us.size(),
                percentile(learn_us, 0.5), percentile(learn_us, 0.9), percentile(learn_us, 0.99),
                percentile(learn_us, 1.0));
    std::printf("free (writes what is queued): %.1f ms\n", free_ms);
    std::printf("user data folder after: %.1f KB\n", static_cast<double>(bytes) / 1024);
    return 0;
}
