// The user's sentence history after 100,000 commits of the development
// phrases (cut into words of two characters, a last single one): the cost
// of learning one on the typing thread (memory and queue), the user
// database's size on disk and the resident memory the history adds, and the
// time to read it back at start.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "inputs.h"
#include "db/ciku_db.h"
#include "history/user_history.h"
#include "util/utf8.h"

using namespace mirvek;
using namespace mirvek::bench;
using Clock = std::chrono::steady_clock;

namespace {

// The corpus is cycled with modulo, so it may hold fewer phrases than this.
constexpr int kCommits = 100000;

// The characters are paired in order. Five characters give "ab", "cd", "e", and an empty phrase
// gives no words.
std::vector<std::string> words_of(const std::string &hanzi) {
    std::vector<std::string> words;
    const std::vector<char32_t> chars = utf8::decode(hanzi);
    for (std::size_t i = 0; i < chars.size(); i += 2) {
        std::string word;
        for (std::size_t j = i; j < std::min(i + 2, chars.size()); ++j) {
            utf8::append(word, chars[j]);
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The second field of /proc/self/statm is resident pages, and the code takes each page as 4 KiB.
// The result is -1 when the file cannot be read or parsed.
long resident_kb() {
    long kb = -1;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        long pages = 0, resident = 0;
        if (std::fscanf(f, "%ld %ld", &pages, &resident) == 2) {
            kb = resident * 4;
        }
        std::fclose(f);
    }
    return kb;
}

} // namespace

int main(int argc, char **argv) {
    const Inputs inputs(argc, argv);
    if (!inputs.ok()) {
        return 1;
    }
    // The path is kept outside the block so the file can be measured after the store and history
    // are destroyed at its close.
    std::string user_db;
    {
        auto store = CikuDb::open(inputs.dict);
        if (!store) {
            std::fprintf(stderr, "cannot open %s: %s\n", inputs.dict.c_str(), store.error().c_str());
            return 1;
        }
        user_db = store->user_db_path();
        // The baseline is taken before the history exists, so the later difference is what the
        // history adds.
        const long before_kb = resident_kb();
        UserHistory history(*store);
        std::vector<double> learn_us;
        learn_us.reserve(kCommits);
        for (int i = 0; i < kCommits; ++i) {
            // inputs.ok() has already refused an empty corpus, so the modulo never divides by
            // zero.
            const std::vector<std::string> words = words_of(inputs.phrases[i % inputs.phrases.size()].hanzi);
            const auto start = Clock::now();
            history.learn(*store, words);
            learn_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::printf("history learn per commit (µs, %d commits): p50 %.1f   p99 %.1f   max %.0f\n", kCommits,
                    percentile(learn_us, 0.5), percentile(learn_us, 0.99), percentile(learn_us, 1.0));
        std::printf("resident memory added by the history: %.1f MB\n", (resident_kb() - before_kb) / 1024.0);
    }
    std::error_code ec;
    std::printf("user database after %d commits: %.2f MB\n", kCommits,
                static_cast<double>(std::filesystem::file_size(user_db, ec)) / (1024 * 1024));
    // A fresh store and history are opened over the database written above, and only the history's
    // construction is timed.
    auto store = CikuDb::open(inputs.dict);
    const auto start = Clock::now();
    UserHistory history(*store);
    std::printf("history read at start: %.0f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return 0;
}
