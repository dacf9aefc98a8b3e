// Simplified/traditional conversion: throughput on real text both ways,
// against OpenCC's s2t and t2s converters in the same process; the first-use
// build of each table; and the pre-check on text with nothing to convert.
//
//   mirvek_bench_s2t [benchmark flags] [corpus.tsv]
#include <benchmark/benchmark.h>
#include <opencc/SimpleConverter.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "s2t/s2t.h"

namespace {

using namespace mirvek;

// Each benchmark input is at least 1 MiB (1 << 20 bytes), so each iteration converts a sizeable
// block.
constexpr std::size_t kMinTextBytes = 1 << 20;

// `traditional` is filled in main, not by load_corpus, because it needs OpenCC's converter.
struct Corpus {
    std::vector<std::string> lines;   // first column, simplified
    std::string simplified;           // lines joined by line feeds, repeated
    std::string traditional;          // the same through OpenCC's s2t
    std::string ascii;                // second column: nothing to convert
};

// Appends whole copies until the size reaches kMinTextBytes, so the result may overshoot. For
// example, a 300,000-byte text takes 4 copies and gives 1,200,000 bytes. Empty text returns empty
// instead of looping forever.
std::string repeat_to_size(const std::string &text) {
    std::string out;
    while (!text.empty() && out.size() < kMinTextBytes) {
        out += text;
    }
    return out;
}

// A line without a tab is taken whole as simplified text (substr up to npos) and adds nothing to
// the ASCII text. The result is false when no line was read, including when the file is missing.
bool load_corpus(const char *path, Corpus &c) {
    std::ifstream in(path);
    std::string line, hanzi, ascii;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        c.lines.push_back(line.substr(0, tab));
        hanzi += c.lines.back() + "\n";
        if (tab != std::string::npos) {
            ascii += line.substr(tab + 1) + "\n";
        }
    }
    c.simplified = repeat_to_size(hanzi);
    c.ascii = repeat_to_size(ascii);
    return !c.lines.empty();
}

// The table is fetched once before the timed loop, so the iterations measure only conversion.
// SetBytesProcessed yields the bytes_per_second counter that RatioReporter reads.
void mirvek_convert(benchmark::State &state, const s2t::Table &(*table)(), const std::string *input) {
    const s2t::Table &t = table();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s2t::convert(t, *input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input->size()));
}

// Shaped like mirvek_convert on the same input, so the two throughputs can be compared directly.
void opencc_convert(benchmark::State &state, const opencc::SimpleConverter *converter, const std::string *input) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter->Convert(*input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input->size()));
}

// source() is called inside the loop, so reading the source text is timed together with the build.
void build_table(benchmark::State &state, std::string_view (*source)()) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(s2t::build(source()));
    }
}

// What the engine does for text without a convertible character: the
// pre-check, then a copy; against the copy alone.
void copy_only(benchmark::State &state, const std::string *input) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::string(*input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input->size()));
}

void precheck_then_copy(benchmark::State &state, const std::string *input) {
    for (auto _ : state) {
        // On this input the pre-check is expected to find nothing. If it finds something, the run
        // is stopped with an error instead of timing a path that would convert.
        if (s2t::s2t_may_change(*input)) {
            state.SkipWithError("the pre-check found something to convert");
            break;
        }
        benchmark::DoNotOptimize(std::string(*input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input->size()));
}

// Keeps each run's throughput so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only per-iteration runs are kept, not aggregates such as mean or median. Throughput is
    // stored in MB/s (bytes per second / 1e6), keyed by benchmark name, before the console output.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                mb_per_s[run.benchmark_name()] = it->second.value / 1e6;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Keys are the registered names, such as "s2t/mirvek".
    std::map<std::string, double> mb_per_s;
};

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds are combined into milliseconds: 1 s and 500,000,000 ns give 1500 ms.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Wall-clock and CPU milliseconds of one call: the machine may be shared.
struct Timing {
    double wall_ms;
    double cpu_ms;
};

// Wall time well above CPU time means the thread waited, for example on a shared machine.
template <class F>
Timing time_once(F &&f) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ms();
    f();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            thread_cpu_ms() - cpu_start};
}

// Share of corpus lines converted exactly as OpenCC converts them.
double agreement(const s2t::Table &table, const opencc::SimpleConverter &peer, const std::vector<std::string> &lines) {
    std::size_t same = 0;
    for (const std::string &line : lines) {
        // A line counts only if the whole converted line equals OpenCC's output.
        same += s2t::convert(table, line) == peer.Convert(line);
    }
    return 100.0 * static_cast<double>(same) / static_cast<double>(lines.size());
}

} // namespace

int main(int argc, char **argv) {
    // The first thing the process does, so these are true first-use figures.
    const Timing s2t_first = time_once([] { s2t::s2t_table(); });
    const Timing t2s_first = time_once([] { s2t::t2s_table(); });

    // Initialize removes the flags it recognises from argv, so argv[1] is then the corpus path.
    benchmark::Initialize(&argc, argv);
    const char *path = argc > 1 ? argv[1] : MIRVEK_BENCH_CORPUS;
    Corpus c;
    if (!load_corpus(path, c)) {
        std::fprintf(stderr, "cannot read the corpus %s\n", path);
        return 1;
    }
    const opencc::SimpleConverter peer_s2t("s2t.json"), peer_t2s("t2s.json");
    // The t2s benchmarks convert OpenCC's rendering of the repeated simplified text, so both
    // converters start from the same input.
    c.traditional = peer_s2t.Convert(c.simplified);

    // The benchmarks keep pointers to c and the converters, which must outlive
    // RunSpecifiedBenchmarks; they stay alive because they are locals of main.
    benchmark::RegisterBenchmark("s2t/mirvek", mirvek_convert, &s2t::s2t_table, &c.simplified);
    benchmark::RegisterBenchmark("s2t/opencc", opencc_convert, &peer_s2t, &c.simplified);
    benchmark::RegisterBenchmark("t2s/mirvek", mirvek_convert, &s2t::t2s_table, &c.traditional);
    benchmark::RegisterBenchmark("t2s/opencc", opencc_convert, &peer_t2s, &c.traditional);
    benchmark::RegisterBenchmark("build/s2t", build_table, &s2t::s2t_source_text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("build/t2s", build_table, &s2t::t2s_source_text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unchanged/copy", copy_only, &c.ascii);
    benchmark::RegisterBenchmark("unchanged/precheck+copy", precheck_then_copy, &c.ascii);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto &r = reporter.mb_per_s;
    // The lambda returns 0.0 when either name has no recorded throughput, for example after a run
    // skipped with an error. Note that r[...] inserts 0 for a missing name.
    const auto ratio = [&](const char *ours, const char *theirs) {
        return r.count(ours) && r.count(theirs) ? r[ours] / r[theirs] : 0.0;
    };
    std::printf("\ncorpus: %zu lines, %zu bytes simplified, %zu bytes traditional\n", c.lines.size(),
                c.simplified.size(), c.traditional.size());
    std::printf("tables: s2t %zu single + %zu phrases (longest %zu), t2s %zu single + %zu phrases (longest %zu)\n",
                s2t::s2t_table().single_count(), s2t::s2t_table().phrase_count(), s2t::s2t_table().longest_phrase(),
                s2t::t2s_table().single_count(), s2t::t2s_table().phrase_count(), s2t::t2s_table().longest_phrase());
    std::printf("first use: s2t table %.2f ms (%.2f ms CPU; goal < 30), t2s table %.2f ms (%.2f ms CPU)\n",
                s2t_first.wall_ms, s2t_first.cpu_ms, t2s_first.wall_ms, t2s_first.cpu_ms);
    std::printf("s2t: %.1f MB/s, OpenCC %.1f MB/s, ratio %.2f (goal >= 1)\n", r["s2t/mirvek"], r["s2t/opencc"],
                ratio("s2t/mirvek", "s2t/opencc"));
    std::printf("t2s: %.1f MB/s, OpenCC %.1f MB/s, ratio %.2f (goal >= 1)\n", r["t2s/mirvek"], r["t2s/opencc"],
                ratio("t2s/mirvek", "t2s/opencc"));
    std::printf("nothing to convert: pre-check + copy %.1f MB/s, copy alone %.1f MB/s, ratio %.2f\n",
                r["unchanged/precheck+copy"], r["unchanged/copy"], ratio("unchanged/precheck+copy", "unchanged/copy"));
    std::printf("lines converted as OpenCC does: s2t %.1f%%, t2s %.1f%%\n", agreement(s2t::s2t_table(), peer_s2t, c.lines),
                agreement(s2t::t2s_table(), peer_t2s, [&] {
                    std::vector<std::string> trad;
                    for (const std::string &line : c.lines) {
                        trad.push_back(peer_s2t.Convert(line));
                    }
                    return trad;
                }()));
    return 0;
}
