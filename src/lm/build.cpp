/*
 * Turns in-memory n-gram lists into the bytes of the mapped model file. restrict_words is a
 * separate filter that drops words and the n-grams that use them. serialise renumbers words by
 * their bytewise rank and checks and sorts the bigrams by (before, word). It keys each trigram by
 * the index of its context bigram and quantises the three kinds of float through Levels. It then
 * writes the sections after a zeroed header, which is filled in and copied over the front last,
 * once its offsets and checksum are known.
 */
#include "lm/build.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <optional>
#include <tuple>

#include "lm/format.h"
#include "lm/model.h"

namespace mirvek::lm {
namespace {

// The three markers are kept by restrict_words whatever `keep` says.
bool is_marker(std::string_view word) {
    return word == kUnknownWord || word == kSentenceBegin || word == kSentenceEnd;
}

// Up to 256 sorted values standing for `values`.
class Levels {
public:
    // The values are sorted first, so each equal-count bin holds neighbouring values and the bin
    // means rise; encode's lower_bound depends on centers_ being sorted. The bin branch runs only
    // when there are more than 256 distinct values, so every bin holds at least one value and no
    // division is by zero. For example, with 1000 values bin 0 covers [0, 3) and bin 1 covers [3,
    // 7), so bins hold 3 or 4 values each.
    explicit Levels(std::vector<float> values) {
        std::sort(values.begin(), values.end());
        std::vector<float> distinct(values);
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        if (distinct.size() <= format::kLevels) {
            centers_ = std::move(distinct);
        } else {
            for (std::size_t bin = 0; bin < format::kLevels; ++bin) {
                const std::size_t begin = values.size() * bin / format::kLevels;
                const std::size_t end = values.size() * (bin + 1) / format::kLevels;
                const double sum = std::accumulate(values.begin() + begin, values.begin() + end, 0.0);
                centers_.push_back(static_cast<float>(sum / static_cast<double>(end - begin)));
            }
        }
        // With no values, as when a model has no trigrams, one center of 0 still gives fill and
        // encode a level to use.
        if (centers_.empty()) {
            centers_.push_back(0.0f);
        }
    }

    // Returns the index of the nearest center, and the upper one on a tie. With centers {1, 3},
    // the value 2 gives lower_bound at 3; 2 - 1 is not less than 3 - 2, so the index is 1. The
    // value 1.5 gives index 0, and a value above every center gets the last index.
    std::uint8_t encode(float value) const {
        const auto above = std::lower_bound(centers_.begin(), centers_.end(), value);
        if (above == centers_.begin()) {
            return 0;
        }
        if (above == centers_.end() || value - *(above - 1) < *above - value) {
            return static_cast<std::uint8_t>(above - centers_.begin() - 1);
        }
        return static_cast<std::uint8_t>(above - centers_.begin());
    }

    // Unused slots repeat the last center, so any u8 index in the file reads a real level.
    void fill(float (&table)[format::kLevels]) const {
        for (std::size_t i = 0; i < format::kLevels; ++i) {
            table[i] = centers_[std::min(i, centers_.size() - 1)];
        }
    }

private:
    std::vector<float> centers_;
};

// Copies the objects' raw bytes in host order; the reader asserts a little-endian host.
template <class T>
void append(std::string &out, const T *data, std::size_t count) {
    out.append(reinterpret_cast<const char *>(data), sizeof(T) * count);
}

} // namespace

// Kept words get dense new ids in their old order. The `kept` check also rejects an id past the
// source's word list, so an n-gram naming such an id is left out rather than failing.
NGrams restrict_words(const NGrams &model, const std::function<bool(std::string_view)> &keep) {
    constexpr std::uint32_t kDropped = UINT32_MAX;
    NGrams out;
    std::vector<std::uint32_t> id(model.words.size(), kDropped);
    for (std::size_t i = 0; i < model.words.size(); ++i) {
        if (is_marker(model.words[i]) || keep(model.words[i])) {
            id[i] = static_cast<std::uint32_t>(out.words.size());
            out.words.push_back(model.words[i]);
            out.unigrams.push_back(model.unigrams[i]);
        }
    }
    const auto kept = [&](std::uint32_t w) { return w < id.size() && id[w] != kDropped; };
    for (const BigramEntry &b : model.bigrams) {
        if (kept(b.before) && kept(b.word)) {
            out.bigrams.push_back({id[b.before], id[b.word], b.prob, b.backoff});
        }
    }
    for (const TrigramEntry &t : model.trigrams) {
        if (kept(t.first) && kept(t.before) && kept(t.word)) {
            out.trigrams.push_back({id[t.first], id[t.before], id[t.word], t.prob});
        }
    }
    return out;
}

// Only the unigram count is checked against the words here; bigram and trigram ids are
// range-checked as each entry is remapped.
Result<std::string> serialise(const NGrams &model) {
    const std::size_t n = model.words.size();
    if (model.unigrams.size() != n || n >= UINT32_MAX || model.bigrams.size() >= UINT32_MAX ||
        model.trigrams.size() >= UINT32_MAX) {
        return Failure{"model too large or its unigrams do not match its words"};
    }
    // Ids in the file are ranks in bytewise order, so a word is found by bisection.
    std::vector<std::uint32_t> by_text(n);
    std::iota(by_text.begin(), by_text.end(), 0U);
    // std::string's operator< compares chars as unsigned, which gives the bytewise order that
    // Model::find bisects.
    std::sort(by_text.begin(), by_text.end(), [&](std::uint32_t a, std::uint32_t b) { return model.words[a] < model.words[b]; });
    std::vector<std::uint32_t> rank(n);
    // rank inverts by_text. After the sort, equal words sit next to each other, so one comparison
    // with the previous word finds every duplicate.
    for (std::uint32_t r = 0; r < n; ++r) {
        rank[by_text[r]] = r;
        if (r > 0 && model.words[by_text[r]] == model.words[by_text[r - 1]]) {
            return Failure{"the word " + model.words[by_text[r]] + " appears twice"};
        }
    }
    // Finds a marker's rank by bisecting by_text, the same order the file uses.
    const auto marker = [&](std::string_view text) -> std::optional<std::uint32_t> {
        const auto at = std::lower_bound(by_text.begin(), by_text.end(), text,
                                         [&](std::uint32_t id, std::string_view t) { return model.words[id] < t; });
        if (at == by_text.end() || model.words[*at] != text) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(at - by_text.begin());
    };
    // Only <unk> is required; a missing <s> or </s> becomes kNoWord in the header.
    const auto unknown = marker(kUnknownWord), begin = marker(kSentenceBegin), end = marker(kSentenceEnd);
    if (!unknown) {
        return Failure{"the model lacks <unk>"};
    }

    std::vector<BigramEntry> bigrams;
    bigrams.reserve(model.bigrams.size());
    for (const BigramEntry &b : model.bigrams) {
        if (b.before >= n || b.word >= n) {
            return Failure{"a bigram names a word the model lacks"};
        }
        bigrams.push_back({rank[b.before], rank[b.word], b.prob, b.backoff});
    }
    const auto pair_less = [](const BigramEntry &a, const BigramEntry &b) {
        return std::tie(a.before, a.word) < std::tie(b.before, b.word);
    };
    // Sorting by (before, word) groups each word's bigrams with rising predicted words, which is
    // the layout bigram_begin describes and Model::bigram bisects. After the sort, a pair that is
    // not less than its successor is equal to it.
    std::sort(bigrams.begin(), bigrams.end(), pair_less);
    if (std::adjacent_find(bigrams.begin(), bigrams.end(), [&](const BigramEntry &a, const BigramEntry &b) {
            return !pair_less(a, b);
        }) != bigrams.end()) {
        return Failure{"a bigram appears twice"};
    }

    struct Keyed {
        std::uint64_t key;
        float prob;
    };
    std::vector<Keyed> trigrams;
    trigrams.reserve(model.trigrams.size());
    for (const TrigramEntry &t : model.trigrams) {
        if (t.first >= n || t.before >= n || t.word >= n) {
            return Failure{"a trigram names a word the model lacks"};
        }
        // A probe carrying only the context pair; lower_bound gives the context bigram's index in
        // the sorted list. If the context bigram sits at index 5 and the word has rank 9, the key
        // is 5 << 32 | 9 = 21474836489.
        const BigramEntry context{rank[t.first], rank[t.before], 0, 0};
        const auto at = std::lower_bound(bigrams.begin(), bigrams.end(), context, pair_less);
        if (at == bigrams.end() || pair_less(context, *at)) {
            return Failure{"a trigram's context " + model.words[t.first] + " " + model.words[t.before] +
                           " is not a bigram"};
        }
        trigrams.push_back({(static_cast<std::uint64_t>(at - bigrams.begin()) << 32) | rank[t.word], t.prob});
    }
    // Sorting by key orders trigrams by context and then by word, matching the reader's
    // lower_bound over trigram_keys.
    std::sort(trigrams.begin(), trigrams.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
    if (std::adjacent_find(trigrams.begin(), trigrams.end(),
                           [](const Keyed &a, const Keyed &b) { return a.key == b.key; }) != trigrams.end()) {
        return Failure{"a trigram appears twice"};
    }

    // Each kind gets its own 256-level table, built from that kind's values alone.
    std::vector<float> values;
    for (const BigramEntry &b : bigrams) {
        values.push_back(b.prob);
    }
    const Levels bigram_prob(values);
    values.clear();
    for (const BigramEntry &b : bigrams) {
        values.push_back(b.backoff);
    }
    const Levels bigram_backoff(values);
    values.clear();
    for (const Keyed &t : trigrams) {
        values.push_back(t.prob);
    }
    const Levels trigram_prob(values);

    // Texts are joined in rank order behind a leading 0 offset, so word r spans [offsets[r],
    // offsets[r+1]).
    std::vector<std::uint32_t> string_offsets{0};
    std::string strings;
    std::vector<format::Unigram> unigrams;
    for (const std::uint32_t id : by_text) {
        strings += model.words[id];
        string_offsets.push_back(static_cast<std::uint32_t>(strings.size()));
        unigrams.push_back({model.unigrams[id].prob, model.unigrams[id].backoff});
    }
    if (strings.size() >= UINT32_MAX) {
        return Failure{"the words' text is too long"};
    }
    // Counts each bigram at before + 1, then prefix sums turn the counts into starts. For n = 3
    // and bigrams with befores 0, 0 and 2, the counts [0,2,0,1] become [0,2,2,3], so word 1 gets
    // the empty range [2,2). This works because the bigrams are already sorted by before.
    std::vector<std::uint32_t> bigram_begin(n + 1, 0), bigram_words;
    std::vector<std::uint8_t> bigram_probs, bigram_backoffs;
    for (const BigramEntry &b : bigrams) {
        ++bigram_begin[b.before + 1];
        bigram_words.push_back(b.word);
        bigram_probs.push_back(bigram_prob.encode(b.prob));
        bigram_backoffs.push_back(bigram_backoff.encode(b.backoff));
    }
    std::partial_sum(bigram_begin.begin(), bigram_begin.end(), bigram_begin.begin());
    std::vector<std::uint64_t> trigram_keys;
    std::vector<std::uint8_t> trigram_probs;
    for (const Keyed &t : trigrams) {
        trigram_keys.push_back(t.key);
        trigram_probs.push_back(trigram_prob.encode(t.prob));
    }
    format::Tables tables{};
    bigram_prob.fill(tables.bigram_prob);
    bigram_backoff.fill(tables.bigram_backoff);
    trigram_prob.fill(tables.trigram_prob);

    // The header is value-initialised, so `reserved` is written as zero.
    format::Header h{};
    std::memcpy(h.magic, format::kMagic, sizeof h.magic);
    h.version = format::kVersion;
    h.header_bytes = sizeof h;
    h.words = static_cast<std::uint32_t>(n);
    h.bigrams = static_cast<std::uint32_t>(bigrams.size());
    h.trigrams = static_cast<std::uint32_t>(trigrams.size());
    h.string_bytes = static_cast<std::uint32_t>(strings.size());
    h.unknown = *unknown;
    h.sentence_begin = begin.value_or(kNoWord);
    h.sentence_end = end.value_or(kNoWord);
    h.levels = format::kLevels;

    // Reserves the header's bytes as zeros; the finished header is copied over them at the end.
    std::string out(sizeof h, '\0');
    // Pads to the next multiple of 8 before each section, as Model::check requires, then records
    // the section's offset and length. The header is 224 bytes, so the first section starts at 224
    // with no padding.
    const auto section = [&](format::Section s, const auto &bytes_of) {
        out.resize((out.size() + 7) / 8 * 8, '\0');
        h.sections[s].offset = out.size();
        bytes_of();
        h.sections[s].bytes = out.size() - h.sections[s].offset;
    };
    section(format::kStringOffsets, [&] { append(out, string_offsets.data(), string_offsets.size()); });
    section(format::kStrings, [&] { out += strings; });
    section(format::kUnigrams, [&] { append(out, unigrams.data(), unigrams.size()); });
    section(format::kBigramBegin, [&] { append(out, bigram_begin.data(), bigram_begin.size()); });
    section(format::kBigramWords, [&] { append(out, bigram_words.data(), bigram_words.size()); });
    section(format::kBigramProbs, [&] { append(out, bigram_probs.data(), bigram_probs.size()); });
    section(format::kBigramBackoffs, [&] { append(out, bigram_backoffs.data(), bigram_backoffs.size()); });
    section(format::kTrigramKeys, [&] { append(out, trigram_keys.data(), trigram_keys.size()); });
    section(format::kTrigramProbs, [&] { append(out, trigram_probs.data(), trigram_probs.size()); });
    section(format::kTables, [&] { append(out, &tables, 1); });
    // file_bytes must be set before the checksum, which covers every header byte before the
    // checksum field, including the section table.
    h.file_bytes = out.size();
    h.checksum = format::fnv1a(reinterpret_cast<const unsigned char *>(&h), offsetof(format::Header, checksum));
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

} // namespace mirvek::lm
