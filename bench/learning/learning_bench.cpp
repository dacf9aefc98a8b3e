// What the engine learns from a user's commits, phrase after phrase of the
// development corpus in file order. Each phrase is typed letter by letter
// (in full, then in a second stream as initials), its first candidate scored
// before anything is learned from it, then committed as a user would: the
// candidate that reads the longest run of the phrase's next characters, and
// exactly their letters, is picked, again until the phrase is done. A phrase
// no candidate fits "cannot be committed" and teaches nothing. The learning
// stream then teaches what the input method teaches on commit: each picked
// word under its letters and the whole phrase under all of them. The static
// stream makes the same picks and learns nothing. Every stream starts with an
// empty user database of its own. Reports, per way of typing:
// - exact (first candidate is the phrase) and characters right (position by
//   position) without and with learning, and the gain per 250 phrases;
// - harm: phrases the static stream gets right and the learning one wrong;
// - phrases that cannot be committed, picks per committed phrase;
// - the cost of a keystroke (compose) and of learning one commit.
//
//   mirvek_bench_learning [--limit N] [--details PREFIX] [ciku.db] [dev.tsv]
//
// --details writes PREFIX-{full,initials}-{static,learned}.tsv, a line per
// phrase in the same columns as the libime learning harness, for comparing
// the two engines phrase by phrase.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../phrases.h"
#include "../setup.h"
#include "mirvek_ime.h"
#include "util/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace mirvek::bench;

constexpr std::size_t kBlock = 250;

double since_us(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Offer {
    std::string word;
    std::size_t len = 0;
};

std::vector<Offer> offers(char *json) {
    std::vector<Offer> out;
    if (json != nullptr) {
        for (const auto &candidate : nlohmann::json::parse(json)) {
            out.push_back({candidate["word"], candidate["len"]});
        }
        mirvek_ime_free_string(json);
    }
    return out;
}

// What happened to one phrase of a stream.
struct Outcome {
    bool exact = false;
    std::size_t chars_right = 0;
    bool committed = false;
    std::size_t picks = 0;
    double keys_us = 0;
    std::string first;
};

struct Stream {
    std::vector<Outcome> phrases;
    std::vector<double> key_us, learn_us;
};

// Letters typed for each syllable: bounds[k] is the length of the letters of
// the first k characters.
std::vector<std::size_t> bounds(const Phrase &p, Typing how) {
    std::vector<std::size_t> out{0};
    for (const auto &s : p.syllables) {
        out.push_back(out.back() + (how == Typing::Full ? s.size() : 1));
    }
    return out;
}

// The candidate reading the most of the characters from `done` on, with their
// letters exactly; null when none does.
const Offer *pick(const std::vector<Offer> &list, const std::vector<char32_t> &chars, std::size_t done,
                  const std::vector<std::size_t> &at) {
    const Offer *best = nullptr;
    std::size_t best_chars = 0;
    for (const Offer &o : list) {
        const auto word = mirvek::utf8::decode(o.word);
        const std::size_t k = word.size();
        if (k <= best_chars || done + k > chars.size() || o.len != at[done + k] - at[done] ||
            !std::equal(word.begin(), word.end(), chars.begin() + static_cast<std::ptrdiff_t>(done))) {
            continue;
        }
        best = &o;
        best_chars = k;
    }
    return best;
}

// Types, scores and commits one phrase in the window's composition, as the
// input method does: each pick read after the picks before it, the commit
// teaching when `learn`. Every phrase starts afresh, as the peer's harness
// clears its context between phrases.
Outcome run_phrase(mirvek_ime_composition *c, const Phrase &p, Typing how, bool learn, Stream &stream) {
    Outcome out;
    mirvek_ime_composition_reset(c);
    const std::string letters = typed(p, how);
    std::vector<Offer> list;
    for (std::size_t n = 1; n <= letters.size(); ++n) {
        const std::string so_far = letters.substr(0, n);
        const auto start = Clock::now();
        char *json = mirvek_ime_composition_compose(c, so_far.c_str());
        const double us = since_us(start);
        stream.key_us.push_back(us);
        out.keys_us += us;
        if (n == letters.size()) {
            list = offers(json);
        } else {
            mirvek_ime_free_string(json);
        }
    }
    out.first = list.empty() ? "" : list.front().word;
    out.exact = out.first == p.hanzi;
    const auto chars = mirvek::utf8::decode(p.hanzi);
    const auto got = mirvek::utf8::decode(out.first);
    for (std::size_t i = 0; i < std::min(chars.size(), got.size()); ++i) {
        out.chars_right += chars[i] == got[i];
    }

    const auto at = bounds(p, how);
    for (std::size_t done = 0;;) {
        const std::string rest = letters.substr(at[done]);
        if (done > 0) {
            list = offers(mirvek_ime_composition_compose(c, rest.c_str()));
        }
        const Offer *o = pick(list, chars, done, at);
        if (o == nullptr) {
            mirvek_ime_composition_reset(c);
            return out;
        }
        ++out.picks;
        done += mirvek::utf8::char_count(o->word);
        if (done == chars.size()) {
            const auto start = Clock::now();
            mirvek_ime_composition_commit(c, rest.c_str(), o->word.c_str(), learn ? 1 : 0);
            if (learn) {
                stream.learn_us.push_back(since_us(start));
            }
            break;
        }
        mirvek_ime_composition_pick(c, rest.substr(0, o->len).c_str(), o->word.c_str());
    }
    out.committed = true;
    return out;
}

// One stream over all phrases with a user database of its own.
bool run_stream(const std::string &dict, const std::vector<Phrase> &phrases, Typing how, bool learn, Stream &stream) {
    const ScratchDataDir scratch;
    if (!scratch.ok()) {
        std::fprintf(stderr, "cannot make a scratch user data folder\n");
        return false;
    }
    mirvek_ime *h = load_dictionary(dict.c_str());
    if (h == nullptr) {
        return false;
    }
    // The input method offers a runner-up reading by default.
    mirvek_ime_set_sentences(h, 2);
    mirvek_ime_composition *c = mirvek_ime_composition_new(h);
    for (const Phrase &p : phrases) {
        stream.phrases.push_back(run_phrase(c, p, how, learn, stream));
    }
    mirvek_ime_free(h);
    return true;
}

struct Totals {
    std::size_t exact = 0, chars_right = 0, chars = 0, stuck = 0, picks = 0, committed = 0;
};

Totals totals(const std::vector<Phrase> &phrases, const Stream &s, std::size_t from, std::size_t to) {
    Totals t;
    for (std::size_t i = from; i < to; ++i) {
        const Outcome &o = s.phrases[i];
        t.exact += o.exact;
        t.chars_right += o.chars_right;
        t.chars += phrases[i].syllables.size();
        t.stuck += !o.committed;
        t.committed += o.committed;
        t.picks += o.picks;
    }
    return t;
}

double percent(std::size_t part, std::size_t whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void write_details(const std::string &path, const std::vector<Phrase> &phrases, Typing how, const Stream &s) {
    std::ofstream out(path);
    out << "idx\texact\tgood\tnchars\tcommit\tpicks\tkeys\tkey_us\tlearn_us\ttop1\thanzi\tinput\n";
    std::size_t learned = 0;
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        const Outcome &o = s.phrases[i];
        const std::string letters = typed(phrases[i], how);
        const double learn_us = o.committed && !s.learn_us.empty() ? s.learn_us[learned++] : 0.0;
        char times[64];
        std::snprintf(times, sizeof times, "%.1f\t%.1f", o.keys_us, learn_us);
        out << i << '\t' << o.exact << '\t' << o.chars_right << '\t' << phrases[i].syllables.size() << '\t'
            << (o.committed ? "ok" : "cnc") << '\t' << o.picks << '\t' << letters.size() << '\t' << times << '\t'
            << o.first << '\t' << phrases[i].hanzi << '\t' << letters << '\n';
    }
}

void report(const char *label, const std::vector<Phrase> &phrases, const Stream &fixed, const Stream &learned) {
    const std::size_t n = phrases.size();
    const Totals a = totals(phrases, fixed, 0, n), b = totals(phrases, learned, 0, n);
    std::size_t harmed = 0, helped = 0;
    for (std::size_t i = 0; i < n; ++i) {
        harmed += fixed.phrases[i].exact && !learned.phrases[i].exact;
        helped += !fixed.phrases[i].exact && learned.phrases[i].exact;
    }
    std::printf("%s (%zu phrases):\n", label, n);
    std::printf("  nothing learned  exact %5.1f %%   characters %5.1f %%   cannot be committed %zu   picks per phrase %.2f\n",
                percent(a.exact, n), percent(a.chars_right, a.chars), a.stuck,
                a.committed ? static_cast<double>(a.picks) / static_cast<double>(a.committed) : 0.0);
    std::printf("  learning         exact %5.1f %%   characters %5.1f %%   cannot be committed %zu   picks per phrase %.2f\n",
                percent(b.exact, n), percent(b.chars_right, b.chars), b.stuck,
                b.committed ? static_cast<double>(b.picks) / static_cast<double>(b.committed) : 0.0);
    std::printf("  learning helped %zu phrases (%.1f %%), harmed %zu (%.1f %%)\n", helped, percent(helped, n), harmed,
                percent(harmed, n));
    for (std::size_t from = 0; from < n; from += kBlock) {
        const std::size_t to = std::min(n, from + kBlock);
        const Totals x = totals(phrases, fixed, from, to), y = totals(phrases, learned, from, to);
        const double static_exact = percent(x.exact, to - from), learned_exact = percent(y.exact, to - from);
        std::printf("    phrases %4zu-%-4zu  exact %5.1f %% -> %5.1f %%  gain %+5.1f points\n", from + 1, to,
                    static_exact, learned_exact, learned_exact - static_exact);
    }
    std::printf("  per keystroke, compose (us): nothing learned p50 %.0f p99 %.0f   learning p50 %.0f p99 %.0f\n",
                percentile(fixed.key_us, 0.5), percentile(fixed.key_us, 0.99), percentile(learned.key_us, 0.5),
                percentile(learned.key_us, 0.99));
    std::printf("  learning one commit (ms): p50 %.3f   p90 %.3f   p99 %.3f   max %.3f   (%zu commits)\n",
                percentile(learned.learn_us, 0.5) / 1000, percentile(learned.learn_us, 0.9) / 1000,
                percentile(learned.learn_us, 0.99) / 1000, percentile(learned.learn_us, 1.0) / 1000,
                learned.learn_us.size());
}

} // namespace

int main(int argc, char **argv) {
    std::size_t limit = 0;
    std::string details;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--limit" && i + 1 < argc) {
            limit = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--details" && i + 1 < argc) {
            details = argv[++i];
        } else {
            args.push_back(a);
        }
    }
    const std::string dict = args.size() > 0 ? args[0] : MIRVEK_DICT_PATH;
    const std::string corpus = args.size() > 1 ? args[1] : std::string(MIRVEK_BENCH_EVAL_DIR) + "/dev.tsv";
    auto phrases = read_phrases(corpus);
    if (phrases.empty()) {
        std::fprintf(stderr, "no phrases read from %s\n", corpus.c_str());
        return 1;
    }
    if (limit > 0 && limit < phrases.size()) {
        phrases.resize(limit);
    }
    // Picks are told apart by the letters of each character.
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        if (mirvek::utf8::char_count(phrases[i].hanzi) != phrases[i].syllables.size()) {
            std::fprintf(stderr, "%s, phrase %zu: characters and syllables differ\n", corpus.c_str(), i + 1);
            return 1;
        }
    }
    for (const auto &[how, label, name] : {std::tuple{Typing::Full, "typed in full", "full"},
                                           std::tuple{Typing::Initials, "typed as initials", "initials"}}) {
        Stream fixed, learned;
        if (!run_stream(dict, phrases, how, false, fixed) || !run_stream(dict, phrases, how, true, learned)) {
            return 1;
        }
        report(label, phrases, fixed, learned);
        if (!details.empty()) {
            write_details(details + "-" + name + "-static.tsv", phrases, how, fixed);
            write_details(details + "-" + name + "-learned.tsv", phrases, how, learned);
        }
    }
    return 0;
}
