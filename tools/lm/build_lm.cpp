// Builds ciku.lm, the engine's word trigram model, from libime's KenLM model
// and the words of the built main dictionary:
//
//     mirvek_build_lm --kenlm zh_CN.lm --dict ciku.db -o ciku.lm
//
// Only the dictionary's words are kept (the decoder never sees others), with
// every n-gram made of them. Before the file is written, each kept n-gram is
// scored through the file's own reader and must give the source's value
// exactly, and unseen pairs and triples must back off as the source's lists
// say. The output is written beside the target and renamed into place.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/sqlite.h"
#include "kenlm_trie.h"
#include "lm/build.h"
#include "lm/model.h"

namespace {

using namespace mirvek;
namespace fs = std::filesystem;

// The three paths main collects; build is reached only when none of them is empty.
struct Args {
    std::string kenlm, dict, output;
};

// Returns 2, which main passes out as the exit status, apart from the 1 that build returns on any
// failure.
int usage() {
    std::fprintf(stderr, "usage: mirvek_build_lm --kenlm zh_CN.lm --dict ciku.db -o ciku.lm\n");
    return 2;
}

// Collects the text of the value column of both the phrase and the pinyin tables into one set, so
// a word found in both counts once. The database is opened read-only. A failure to open, prepare
// or step ends the whole read with the path prefixed to the message, and no partial set is
// returned.
Result<std::unordered_set<std::string>> dictionary_words(const std::string &path) {
    auto conn = db::Connection::open(path, SQLITE_OPEN_READONLY);
    if (!conn) {
        return Failure{path + ": " + conn.error()};
    }
    std::unordered_set<std::string> words;
    for (const char *sql : {"SELECT value FROM phrase", "SELECT value FROM pinyin"}) {
        auto stmt = conn->prepare(sql);
        if (!stmt) {
            return Failure{path + ": " + stmt.error()};
        }
        db::Statement::Step step;
        // Steps until the result is no longer Row; only Error is treated as a failure afterwards,
        // and any other result ends the table normally.
        while ((step = stmt->step()) == db::Statement::Step::Row) {
            // Rows for which text(0) gives nothing are skipped rather than stored.
            if (const auto text = stmt->text(0)) {
                words.emplace(*text);
            }
        }
        if (step == db::Statement::Step::Error) {
            return Failure{path + ": " + conn->message()};
        }
    }
    return words;
}

// A key for an n-gram of ids below 2^21 (the model has fewer words).
std::uint64_t key(std::uint64_t context, std::uint32_t word) { return context << 21 | word; }

// Every n-gram scores as the source says through the written file, and
// n-grams the source lacks back off as its lists say.
Status verify(const lm::NGrams &source, const lm::Model &model) {
    // The sampled back-off check packs three ids into one 64-bit key, 21 bits each (key of key of
    // two ids, then the third), so with 2^21 or more words two triples could share a key; the
    // check refuses instead.
    if (source.words.size() >= (1U << 21)) {
        return Failure{"more words than the check can key"};
    }
    // id maps each source index to the id the written model gives the same word. Comparing
    // word(*found) with the text rejects a find that answers with some other entry, so every later
    // lookup uses ids that name the right word.
    std::vector<lm::WordId> id(source.words.size());
    for (std::size_t i = 0; i < source.words.size(); ++i) {
        const auto found = model.find(source.words[i]);
        if (!found || model.word(*found) != source.words[i]) {
            return Failure{"the word " + source.words[i] + " is not found in the written model"};
        }
        id[i] = *found;
    }
    // Builds the failure that names the n-gram and both values; the first mismatch stops the whole
    // check.
    const auto mismatch = [&](const std::string &what, float want, float got) {
        return Failure{what + ": the written model gives " + std::to_string(got) + ", the source " + std::to_string(want)};
    };
    for (std::size_t w = 0; w < source.words.size(); ++w) {
        // Unigrams, bigrams and trigrams are compared for exact float equality, since the written
        // file must carry the source's values unchanged. The empty context asks for the word
        // alone.
        if (const float got = model.score({}, id[w]); got != source.unigrams[w].prob) {
            return mismatch(source.words[w], source.unigrams[w].prob, got);
        }
    }
    for (const lm::BigramEntry &b : source.bigrams) {
        if (const float got = model.score({id[b.before]}, id[b.word]); got != b.prob) {
            return mismatch(source.words[b.before] + " " + source.words[b.word], b.prob, got);
        }
    }
    for (const lm::TrigramEntry &t : source.trigrams) {
        // Contexts are passed most recent word first, so a trigram of first, before, word is
        // scored with {before, first}.
        const float got = model.score({id[t.before], id[t.first]}, id[t.word]);
        if (got != t.prob) {
            return mismatch(source.words[t.first] + " " + source.words[t.before] + " " + source.words[t.word], t.prob, got);
        }
    }
    // Back-off: each seen pair followed by a word that may or may not extend it.
    const std::size_t n = source.words.size();
    // Samples pairs at a stride that keeps the count near twenty thousand: with 1,000,000 pairs
    // the stride is 50, giving 20,000 samples, and below 40,000 pairs the stride is 1 and every
    // pair is tried.
    std::size_t step = std::max<std::size_t>(1, source.bigrams.size() / 20000);
    // pair_prob and triples index the source's own lists by key, so the expected back-off is
    // worked out from the source alone.
    std::unordered_map<std::uint64_t, float> pair_prob;
    for (const lm::BigramEntry &b : source.bigrams) {
        pair_prob.emplace(key(b.before, b.word), b.prob);
    }
    std::unordered_set<std::uint64_t> triples;
    for (const lm::TrigramEntry &t : source.trigrams) {
        triples.insert(key(key(t.first, t.before), t.word));
    }
    for (std::size_t i = 0; i < source.bigrams.size(); i += step) {
        const lm::BigramEntry &context = source.bigrams[i];
        // Picks the following word from the sample index by multiplication and remainder, so the
        // choice is spread over the vocabulary yet the same on every run.
        const auto w = static_cast<std::uint32_t>((i * 2654435761U) % n);
        // When the triple exists, its probability was already compared exactly above and no
        // back-off applies.
        if (triples.count(key(key(context.before, context.word), w)) != 0) {
            continue;
        }
        const auto next = pair_prob.find(key(context.word, w));
        // The expected log10 value as the lists give it: the pair's back-off, plus the pair (word,
        // w) if seen, else the word's unigram back-off plus w's unigram probability. For example,
        // a pair back-off of -0.1, no pair, a back-off of -0.5 and a unigram of -3 give -3.6.
        const double want = context.backoff + (next != pair_prob.end()
                                                   ? next->second
                                                   : source.unigrams[context.word].backoff + source.unigrams[w].prob);
        const float got = model.score({id[context.word], id[context.before]}, id[w]);
        // The sums are compared with a tolerance, unlike the stored values above, since a sum of
        // rounded floats need not match bit for bit.
        if (std::abs(got - want) > 1e-4) {
            return mismatch("back-off to " + source.words[w] + " after " + source.words[context.before] + " " +
                                source.words[context.word],
                            static_cast<float>(want), got);
        }
    }
    return success();
}

// Runs the stages in order and stops at the first failure with exit status 1: check the source
// exists, decode it, read the dictionary words, keep only those, serialise, parse the bytes back
// and verify them, then write and rename. Nothing is written unless the verification passes.
int build(const Args &args) {
    const auto started = std::chrono::steady_clock::now();
    // A list of paths, each with the package that provides it, so a missing input gets an install
    // hint; only the KenLM model is listed.
    for (const auto &[path, package] : {std::pair{args.kenlm, "libime-data-language-model"}}) {
        if (!fs::is_regular_file(path)) {
            std::fprintf(stderr, "mirvek_build_lm: error: %s not found: install the Debian package %s (apt-get install %s)\n",
                         path.c_str(), package, package);
            return 1;
        }
    }
    // Reads the whole model into memory; an unreadable file yields an empty vector, which
    // read_trie rejects as having no header.
    std::ifstream in(args.kenlm, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto source = lm::kenlm::read_trie(file);
    if (!source) {
        std::fprintf(stderr, "mirvek_build_lm: error: %s: %s\n", args.kenlm.c_str(), source.error().c_str());
        return 1;
    }
    auto words = dictionary_words(args.dict);
    if (!words) {
        std::fprintf(stderr, "mirvek_build_lm: error: %s\n", words.error().c_str());
        return 1;
    }
    // The predicate copies each word into a std::string because the set is keyed by std::string.
    const lm::NGrams kept =
        lm::restrict_words(*source, [&](std::string_view w) { return words->count(std::string(w)) != 0; });
    auto image = lm::serialise(kept);
    if (!image) {
        std::fprintf(stderr, "mirvek_build_lm: error: %s\n", image.error().c_str());
        return 1;
    }
    auto model = lm::Model::from_bytes(*image);
    // The bytes are parsed as the engine would load them; a parse failure and a verification
    // failure are reported through the same message.
    Status checked = model ? verify(kept, *model) : Status(model.failure());
    if (!checked) {
        std::fprintf(stderr, "mirvek_build_lm: error: the written model does not read back: %s\n", checked.error().c_str());
        return 1;
    }

    const fs::path target(args.output);
    // A hidden name in the target's own directory, so the rename stays on one filesystem and the
    // target is either the old file or the complete new one.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(image->data(), static_cast<std::streamsize>(image->size()));
        // Flushing also reports an earlier failed write, since the stream's error state persists;
        // the partial temporary is then removed.
        if (!out.flush()) {
            std::fprintf(stderr, "mirvek_build_lm: error: cannot write %s\n", temporary.c_str());
            std::error_code ec;
            fs::remove(temporary, ec);
            return 1;
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "mirvek_build_lm: error: cannot rename %s: %s\n", temporary.c_str(), ec.message().c_str());
        // Removes the temporary after the failed rename; this reuses ec, whose message has already
        // been printed.
        fs::remove(temporary, ec);
        return 1;
    }
    // Reports the kept counts against the source's, along with the size and the time taken.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("ciku.lm: %s\n", args.output.c_str());
    std::printf("  words    %8zu of %zu (the dictionary's)\n", kept.words.size(), source->words.size());
    std::printf("  bigrams  %8zu of %zu\n", kept.bigrams.size(), source->bigrams.size());
    std::printf("  trigrams %8zu of %zu\n", kept.trigrams.size(), source->trigrams.size());
    std::printf("  size     %8.1f MB (%zu bytes)\n", static_cast<double>(image->size()) / 1e6, image->size());
    std::printf("  time     %8.1f s\n", seconds);
    std::printf("  check    every kept n-gram reads back exactly; sampled back-offs agree\n");
    return 0;
}

} // namespace

// Takes the flags as flag-value pairs; a later repeat of a flag replaces the earlier value, and an
// unknown flag prints usage.
int main(int argc, char **argv) {
    Args args;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--kenlm") {
            args.kenlm = argv[i + 1];
        } else if (flag == "--dict") {
            args.dict = argv[i + 1];
        } else if (flag == "-o" || flag == "--output") {
            args.output = argv[i + 1];
        } else {
            return usage();
        }
    }
    // An even argc means an odd number of arguments, that is, a flag left without its value, which
    // the loop skipped: "prog --kenlm a --dict" gives argc 4 and prints usage.
    if (argc % 2 == 0 || args.kenlm.empty() || args.dict.empty() || args.output.empty()) {
        return usage();
    }
    return build(args);
}
