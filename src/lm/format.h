#pragma once
// The language model file: one header, then sections of fixed-width arrays,
// each starting on an 8-byte boundary, all little-endian. Everything is used
// in place from a read-only mapping; nothing is parsed at load.
//
//   string_offsets u32[words + 1]   where each word's UTF-8 text starts in `strings`
//   strings        bytes            the words, sorted bytewise; a word's id is its rank
//   unigrams       {f32 prob, f32 backoff}[words]     log10, exact
//   bigram_begin   u32[words + 1]   bigrams with `before` = w are [begin[w], begin[w+1])
//   bigram_words   u32[bigrams]     the predicted word, rising within one `before`
//   bigram_probs   u8[bigrams]      index into tables.bigram_prob
//   bigram_backoffs u8[bigrams]     index into tables.bigram_backoff
//   trigram_keys   u64[trigrams]    (index of the bigram (first, before) << 32) | word, rising
//   trigram_probs  u8[trigrams]     index into tables.trigram_prob
//   tables         f32[3][256]      bigram prob, bigram back-off and trigram prob levels
#include <cstdint>

namespace mirvek::lm::format {

inline constexpr char kMagic[8] = {'M', 'V', 'K', 'L', 'M', '\r', '\n', '\x1a'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kLevels = 256;

enum Section : std::uint32_t {
    kStringOffsets,
    kStrings,
    kUnigrams,
    kBigramBegin,
    kBigramWords,
    kBigramProbs,
    kBigramBackoffs,
    kTrigramKeys,
    kTrigramProbs,
    kTables,
    kSectionCount
};

struct SectionRef {
    std::uint64_t offset;
    std::uint64_t bytes;
};

struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t header_bytes;
    std::uint64_t file_bytes;
    std::uint32_t words;
    std::uint32_t bigrams;
    std::uint32_t trigrams;
    std::uint32_t string_bytes;
    std::uint32_t unknown;         // ids of <unk>, <s> and </s>; UINT32_MAX when absent
    std::uint32_t sentence_begin;
    std::uint32_t sentence_end;
    std::uint32_t levels;          // kLevels
    SectionRef sections[kSectionCount];
    std::uint32_t reserved;
    std::uint32_t checksum;        // FNV-1a of the header bytes before it
};
static_assert(sizeof(Header) == 224);

struct Unigram {
    float prob;
    float backoff;
};

struct Tables {
    float bigram_prob[kLevels];
    float bigram_backoff[kLevels];
    float trigram_prob[kLevels];
};

inline std::uint32_t fnv1a(const unsigned char *data, std::uint64_t size) {
    std::uint32_t h = 2166136261U;
    for (std::uint64_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619U;
    }
    return h;
}

} // namespace mirvek::lm::format
