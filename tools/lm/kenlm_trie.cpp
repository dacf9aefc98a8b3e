/*
 * Reads a KenLM binary trie model, held whole in memory, into plain unigram, bigram and trigram
 * lists. read_trie checks the fixed header and the per-order counts, then walks the file front to
 * back: vocabulary hashes, optional quantiser tables, the unigram table, each middle order, the
 * longest order, and last the vocabulary strings, which must match their hashes. Each order is
 * decoded into a Level whose next pointers mark every entry's children, and check_children
 * confirms those ranges before the trie paths are turned round into n-grams. Orders above three
 * are decoded and checked, but only the first three reach the result.
 */
#include "kenlm_trie.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mirvek::lm::kenlm {
namespace {

// The fixed header: a magic text padded to 56 bytes, test values that pin the
// byte order and type sizes, then the model's parameters and n-gram counts.
constexpr std::string_view kMagic("mmap lm http://kheafield.com/code format version 5\n\0", 52);
// The magic text is shorter than this; the bytes after it, up to the 56th, must be zero.
constexpr std::size_t kMagicBytes = 56;
// Byte offsets in the fixed header of the order byte, the model type, the vocabulary flag, the
// search version and the first of the per-order counts.
constexpr std::size_t kOrderAt = 0x58;
constexpr std::size_t kModelTypeAt = 0x60;
constexpr std::size_t kHasVocabularyAt = 0x64;
constexpr std::size_t kSearchVersionAt = 0x68;
constexpr std::size_t kCountsAt = 0x6c;
// Orders above this are refused.
constexpr unsigned kMaxOrder = 6;
constexpr std::uint32_t kTrieSearchVersion = 1;
// Version bytes that must open the quantiser block and the pointer-compression block.
constexpr unsigned char kQuantiserVersion = 2;
constexpr unsigned char kArrayPointersVersion = 0;
// read_trie rejects any count at or above a 64th of this, keeping the counts and their bit offsets
// small.
constexpr std::uint64_t kMaxBitIndex = 1ULL << 57;

// Stored model types that are tries: 3 and 5 carry quantised weights, and 4 and 5 compress the
// child pointers.
enum ModelType : std::int32_t { kTrie = 2, kQuantTrie = 3, kArrayTrie = 4, kQuantArrayTrie = 5 };

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
std::uint64_t align8(std::uint64_t n) { return (n + 7) & ~std::uint64_t{7}; }

// Bits needed to write every integer up to `max_value`.
unsigned required_bits(std::uint64_t max_value) {
    // Counts the shifts until the value reaches zero: 0 needs 0 bits, 5 needs 3, and 8 needs 4.
    unsigned bits = 0;
    for (; max_value != 0; max_value >>= 1) {
        ++bits;
    }
    return bits;
}

// MurmurHash64A with seed 0, used to match each vocabulary string to its stored hash. Blocks and
// the tail are loaded in host byte order, which the header check has already tied to the file's.
std::uint64_t murmur_hash64a(std::string_view text) {
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
    constexpr int r = 47;
    std::uint64_t h = text.size() * m;
    const std::size_t whole = text.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        std::uint64_t k = 0;
        std::memcpy(&k, text.data() + i, 8);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    if (whole < text.size()) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, text.data() + whole, text.size() - whole);
        h ^= tail;
        h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

// A read-only view of the file bytes. get, byte and bits do no bounds checks, so callers first
// call holds, which tests at and n against the size without forming at + n; huge values therefore
// cannot wrap.
class Image {
public:
    explicit Image(const std::vector<unsigned char> &bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool holds(std::uint64_t at, std::uint64_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }

    template <class T>
    T get(std::uint64_t at) const {
        T value{};
        std::memcpy(&value, bytes_.data() + at, sizeof value);
        return value;
    }
    unsigned char byte(std::uint64_t at) const { return bytes_[at]; }
    const unsigned char *data() const { return bytes_.data(); }

    // `length` (at most 57) bits, least significant first, from bit `bit` of
    // the region at byte `base`; the region was checked to hold them.
    std::uint64_t bits(std::uint64_t base, std::uint64_t bit, unsigned length) const {
        const std::uint64_t at = base + bit / 8;
        std::uint64_t word = 0;
        // Near the end of the file fewer than 8 bytes are copied and the rest read as zero. A
        // shift of up to 7 plus a length of up to 57 fits the 64-bit word. For example, bit 13
        // with length 5 reads from byte base + 1, shifts by 5 and masks with 0x1f.
        std::memcpy(&word, bytes_.data() + at, std::min<std::uint64_t>(8, bytes_.size() - at));
        return (word >> (bit % 8)) & ((1ULL << length) - 1);
    }

private:
    // Only a reference: the vector must outlive the Image.
    const std::vector<unsigned char> &bytes_;
};

float float_from_bits(std::uint32_t bits) {
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Lookup tables for quantised weights, each indexed by a bit code. on is set only for the
// quantised types. middle_prob and middle_backoff hold one table per middle order, at index n - 2
// for order n.
struct Quantiser {
    bool on = false;
    unsigned prob_bits = 0, backoff_bits = 0;
    std::vector<std::vector<float>> middle_prob, middle_backoff;  // per middle order
    std::vector<float> longest_prob;
};

// One order of the trie: words, weights and, below the longest order, where
// each entry's children start (with one sentinel past the end).
struct Level {
    std::vector<std::uint32_t> word;
    std::vector<float> prob, backoff;
    // next has one more element than word; the longest order leaves next and backoff empty.
    std::vector<std::uint64_t> next;
};

struct Layout {
    unsigned order = 0;
    std::vector<std::uint64_t> counts;
    bool array_pointers = false;
    unsigned pointer_bits = 0;  // the array-compression parameter stored in the file
    // Bits per word id, enough for the unigram count.
    unsigned word_bits = 0;
};

Failure fail(const std::string &why) { return Failure{"not a readable KenLM trie model: " + why}; }

// How many high bits of each child pointer the offsets array holds: the
// choice that minimises the table plus the inline bits, as the writer made it.
unsigned chopped_bits(std::uint64_t max_offset, std::uint64_t max_next, unsigned pointer_bits) {
    // The cost of each chop is the offset-table entries times 64 bits, minus chop bits saved on
    // every entry, and the first lowest cost wins. With max_next 1000 (10 bits), 100 entries and a
    // limit of 3: chop 0 costs 0, chop 1 costs 64 - 100 = -36, chop 2 costs 192 - 200 = -8 and
    // chop 3 costs 448 - 300 = 148, so 1 is chosen.
    const unsigned required = required_bits(max_next);
    unsigned best = 0;
    std::int64_t lowest = INT64_MAX;
    for (unsigned chop = 0; chop <= std::min(required, pointer_bits); ++chop) {
        const std::int64_t change = static_cast<std::int64_t>(max_next >> (required - chop)) * 64 -
                                    static_cast<std::int64_t>(max_offset) * chop;
        if (change < lowest) {
            lowest = change;
            best = chop;
        }
    }
    return best;
}

// Decodes a middle order (one with back-off weights and child pointers) at
// `at`, moving `at` past it.
Result<Level> read_middle(const Image &image, const Layout &layout, const Quantiser &quant, unsigned n,
                          std::uint64_t &at) {
    // Order n has counts[n - 1] entries, whose pointers index the counts[n] entries of the order
    // above.
    const std::uint64_t entries = layout.counts[n - 1];
    const std::uint64_t max_next = layout.counts[n];
    unsigned inline_bits = required_bits(max_next);
    std::uint64_t offsets_at = 0, offsets_count = 0, table_bytes = 0;
    // With compressed pointers, the table of high bits comes first, after rounding at up to 8 and
    // skipping one 8-byte word. table_bytes covers the padding, that word and the offsets, and
    // each entry keeps only its low bits inline.
    if (layout.array_pointers) {
        const unsigned chop = chopped_bits(entries + 1, max_next, layout.pointer_bits);
        offsets_count = (max_next >> (inline_bits - chop)) + 1;
        table_bytes = 8 * (1 + offsets_count) + 7;
        offsets_at = align8(at) + 8;
        inline_bits -= chop;
    }
    // Unquantised weights take 63 bits: a 31-bit probability without its sign, then a 32-bit
    // back-off.
    const unsigned quant_bits = quant.on ? quant.prob_bits + quant.backoff_bits : 63;
    const std::uint64_t total_bits = layout.word_bits + quant_bits + inline_bits;
    const std::uint64_t base = at + table_bytes;
    // One extra entry for the sentinel pointer, rounded up to whole bytes, plus 8 bytes so the
    // 8-byte reads in bits stay inside the table.
    const std::uint64_t bytes = ((1 + entries) * total_bits + 7) / 8 + 8;
    // Checked before any decoding, so every bits call below reads within the file.
    if (!image.holds(at, table_bytes + bytes)) {
        return fail("the " + std::to_string(n) + "-gram table runs past the end of the file");
    }
    at = base + bytes;

    Level level;
    level.word.resize(entries);
    level.prob.resize(entries);
    level.backoff.resize(entries);
    level.next.resize(entries + 1);
    std::uint64_t high = 0;  // the pointers' high bits, from the offsets array
    // Runs once past the last entry, which holds only the sentinel pointer.
    for (std::uint64_t i = 0; i <= entries; ++i) {
        const std::uint64_t bit = i * total_bits;
        if (i < entries) {
            level.word[i] = static_cast<std::uint32_t>(image.bits(base, bit, layout.word_bits));
            const std::uint64_t weights = bit + layout.word_bits;
            if (quant.on) {
                // Quantised codes store the back-off before the probability.
                level.backoff[i] = quant.middle_backoff[n - 2][image.bits(base, weights, quant.backoff_bits)];
                level.prob[i] = quant.middle_prob[n - 2][image.bits(base, weights + quant.backoff_bits, quant.prob_bits)];
            } else {
                // The sign bit is set back in, so each unquantised probability comes out negative,
                // or as negative zero.
                level.prob[i] = float_from_bits(static_cast<std::uint32_t>(image.bits(base, weights, 31)) | 0x80000000U);
                level.backoff[i] = float_from_bits(static_cast<std::uint32_t>(image.bits(base, weights + 31, 32)));
            }
        }
        const std::uint64_t low = image.bits(base, bit + layout.word_bits + quant_bits, inline_bits);
        if (layout.array_pointers) {
            // offsets[k] is the first entry whose pointer's high part is k or more.
            while (high + 1 < offsets_count && image.get<std::uint64_t>(offsets_at + 8 * (high + 1)) <= i) {
                ++high;
            }
        }
        level.next[i] = (high << inline_bits) | low;
        // Pointers must rise and stay within the next order, so the child ranges used later index
        // only real entries.
        if (level.next[i] > max_next || (i > 0 && level.next[i] < level.next[i - 1])) {
            return fail("the " + std::to_string(n) + "-gram pointers are out of order");
        }
    }
    // The sentinel must reach the next order's count, so the ranges cover every child.
    if (level.next[entries] != max_next) {
        return fail("the " + std::to_string(n) + "-gram pointers do not end at the next order's count");
    }
    return level;
}

// The caller checks the bounds. The longest order has no back-offs or pointers, only a word and
// either a 31-bit probability or a quantiser code.
Level read_longest(const Image &image, const Layout &layout, const Quantiser &quant, std::uint64_t base) {
    const std::uint64_t entries = layout.counts.back();
    const unsigned prob_bits = quant.on ? quant.prob_bits : 31;
    const std::uint64_t total_bits = layout.word_bits + prob_bits;
    Level level;
    level.word.resize(entries);
    level.prob.resize(entries);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t bit = i * total_bits;
        level.word[i] = static_cast<std::uint32_t>(image.bits(base, bit, layout.word_bits));
        const std::uint64_t raw = image.bits(base, bit + layout.word_bits, prob_bits);
        level.prob[i] = quant.on ? quant.longest_prob[raw] : float_from_bits(static_cast<std::uint32_t>(raw) | 0x80000000U);
    }
    return level;
}

Result<Quantiser> read_quantiser(const Image &image, unsigned order, std::uint64_t &at) {
    Quantiser quant;
    quant.on = true;
    // The block opens with an 8-byte header: the version, the probability bits and the back-off
    // bits.
    if (!image.holds(at, 8) || image.byte(at) != kQuantiserVersion) {
        return fail("unknown quantiser version");
    }
    quant.prob_bits = image.byte(at + 1);
    quant.backoff_bits = image.byte(at + 2);
    // Limiting codes to 25 bits bounds each table at 2^25 floats.
    if (quant.prob_bits == 0 || quant.prob_bits > 25 || quant.backoff_bits == 0 || quant.backoff_bits > 25) {
        return fail("quantiser bit counts out of range");
    }
    at += 8;
    const auto table = [&](unsigned bits) {
        std::vector<float> values(std::size_t{1} << bits);
        // A table that would run past the end is left as zeros, but at still advances, so the
        // check after the loop fails. With order 3 and 8-bit codes, three 256-entry tables take
        // 3072 bytes after the header.
        if (image.holds(at, 4 * values.size())) {
            std::memcpy(values.data(), image.data() + at, 4 * values.size());
        }
        at += 4 * values.size();
        return values;
    };
    for (unsigned n = 2; n < order; ++n) {
        quant.middle_prob.push_back(table(quant.prob_bits));
        quant.middle_backoff.push_back(table(quant.backoff_bits));
    }
    quant.longest_prob = table(quant.prob_bits);
    if (!image.holds(0, at)) {
        return fail("the quantiser tables run past the end of the file");
    }
    return quant;
}

// Children of `level` entries [0, parents) as [next[i], next[i+1]): each
// child's word must be a word, strictly rising within one parent.
Status check_children(const std::vector<std::uint64_t> &next, const Level &children, std::uint64_t words, unsigned n) {
    // The parent ranges come from pointers already checked to rise and to end at the child count,
    // so c stays within children.
    for (std::size_t parent = 0; parent + 1 < next.size(); ++parent) {
        for (std::uint64_t c = next[parent]; c < next[parent + 1]; ++c) {
            if (children.word[c] >= words || (c > next[parent] && children.word[c] <= children.word[c - 1])) {
                return fail("the " + std::to_string(n) + "-gram words are out of order");
            }
        }
    }
    return success();
}

} // namespace

Result<NGrams> read_trie(const std::vector<unsigned char> &file) {
    const Image image(file);
    // Requiring the header up to the counts also covers the bytes memcmp reads.
    if (!image.holds(0, kCountsAt) || std::memcmp(file.data(), kMagic.data(), kMagic.size()) != 0) {
        return fail("no KenLM format-5 header");
    }
    for (std::size_t i = kMagic.size(); i < kMagicBytes; ++i) {
        if (file[i] != 0) {
            return fail("no KenLM format-5 header");
        }
    }
    // Fixed values written as floats and integers: any difference in byte order or type size
    // changes their bytes.
    if (image.get<float>(0x38) != 0.0f || image.get<float>(0x3c) != 1.0f || image.get<float>(0x40) != -0.5f ||
        image.get<std::uint32_t>(0x44) != 1 || image.get<std::uint32_t>(0x48) != UINT32_MAX ||
        image.get<std::uint64_t>(0x50) != 1) {
        return fail("written on a machine of another byte order or word size");
    }
    Layout layout;
    layout.order = image.byte(kOrderAt);
    const auto type = image.get<std::int32_t>(kModelTypeAt);
    if (layout.order < 2 || layout.order > kMaxOrder) {
        return fail("order " + std::to_string(layout.order) + " is not supported");
    }
    if (type < kTrie || type > kQuantArrayTrie) {
        return fail("model type " + std::to_string(type) + " is not a trie (build it with `trie`)");
    }
    if (image.byte(kHasVocabularyAt) != 1) {
        return fail("the vocabulary was left out of the file");
    }
    if (image.get<std::uint32_t>(kSearchVersionAt) != kTrieSearchVersion) {
        return fail("unknown trie version");
    }
    if (!image.holds(kCountsAt, 8 * layout.order)) {
        return fail("truncated header");
    }
    for (unsigned n = 0; n < layout.order; ++n) {
        layout.counts.push_back(image.get<std::uint64_t>(kCountsAt + 8 * n));
    }
    const std::uint64_t words = layout.counts[0];
    // Word ids must fit in 32 bits. Every entry takes at least one bit of the file, so a count
    // above eight times the file's byte size cannot be real; this also bounds the vectors resized
    // below by the file's size.
    if (words < 1 || words >= UINT32_MAX ||
        std::any_of(layout.counts.begin(), layout.counts.end(), [&](std::uint64_t c) { return c >= kMaxBitIndex / 64; }) ||
        std::any_of(layout.counts.begin(), layout.counts.end(),
                    [&](std::uint64_t c) { return c > 8 * file.size(); })) {
        return fail("implausible n-gram counts");
    }
    layout.array_pointers = type == kArrayTrie || type == kQuantArrayTrie;
    layout.word_bits = required_bits(words);

    std::uint64_t at = align8(kCountsAt + 8 * layout.order);
    // The vocabulary's sorted word hashes; word id i > 0 has hash i - 1.
    const std::uint64_t hashes_at = at + 8;
    // The block opens with a count that excludes <unk>, hence the + 1; the hashes follow it.
    if (!image.holds(at, 8 + 8 * words) || image.get<std::uint64_t>(at) + 1 != words) {
        return fail("the vocabulary size does not match the unigram count");
    }
    at += align8(8 + 8 * words);

    Quantiser quant;
    if (type == kQuantTrie || type == kQuantArrayTrie) {
        auto read = read_quantiser(image, layout.order, at);
        if (!read) {
            return read.failure();
        }
        quant = std::move(read.value());
    }

    NGrams out;
    const std::uint64_t unigram_at = at;
    // 16 bytes per unigram: the probability, the back-off, then the 8-byte pointer to its first
    // bigram child.
    if (!image.holds(unigram_at, 16 * (words + 2))) {
        return fail("the unigram table runs past the end of the file");
    }
    std::vector<std::uint64_t> unigram_next(words + 1);
    out.unigrams.resize(words);
    for (std::uint64_t i = 0; i <= words; ++i) {
        if (i < words) {
            out.unigrams[i] = UnigramWeights{image.get<float>(unigram_at + 16 * i), image.get<float>(unigram_at + 16 * i + 4)};
        }
        unigram_next[i] = image.get<std::uint64_t>(unigram_at + 16 * i + 8);
        // Pointers must rise and end at the bigram count, so each unigram's children form a valid
        // range.
        if (unigram_next[i] > layout.counts[1] || (i > 0 && unigram_next[i] < unigram_next[i - 1])) {
            return fail("the unigram pointers are out of order");
        }
    }
    if (unigram_next[words] != layout.counts[1]) {
        return fail("the unigram pointers do not end at the bigram count");
    }
    at += 16 * (words + 2);  // room for an <unk> the model lacked, and the sentinel

    // The pointer-compression parameter is stored only when a middle order exists.
    if (layout.array_pointers && layout.order > 2) {
        if (!image.holds(at, 2) || image.byte(at) != kArrayPointersVersion) {
            return fail("unknown pointer compression version");
        }
        layout.pointer_bits = image.byte(at + 1);
    }
    std::vector<Level> levels;  // orders 2 .. order
    for (unsigned n = 2; n < layout.order; ++n) {
        auto level = read_middle(image, layout, quant, n, at);
        if (!level) {
            return level.failure();
        }
        levels.push_back(std::move(level.value()));
    }
    // The longest table is sized as in read_middle, with no back-off or pointer bits.
    const std::uint64_t longest_bytes =
        ((1 + layout.counts.back()) * (layout.word_bits + (quant.on ? quant.prob_bits : 31)) + 7) / 8 + 8;
    if (!image.holds(at, longest_bytes)) {
        return fail("the " + std::to_string(layout.order) + "-gram table runs past the end of the file");
    }
    levels.push_back(read_longest(image, layout, quant, at));
    at += longest_bytes;

    // Bigrams are checked as children of unigrams, then each order as children of the one below
    // it.
    if (auto ok = check_children(unigram_next, levels[0], words, 2); !ok) {
        return ok.failure();
    }
    for (std::size_t l = 0; l + 1 < levels.size(); ++l) {
        if (auto ok = check_children(levels[l].next, levels[l + 1], words, static_cast<unsigned>(l + 3)); !ok) {
            return ok.failure();
        }
    }

    // The vocabulary strings follow the n-grams, NUL-terminated, in id order.
    out.words.reserve(words);
    for (std::uint64_t id = 0; id < words; ++id) {
        // Clamping keeps begin inside the file; at the very end memchr searches zero bytes, and
        // the strings count as cut short.
        const auto *begin = file.data() + std::min<std::uint64_t>(at, file.size());
        const auto *end = static_cast<const unsigned char *>(std::memchr(begin, 0, file.data() + file.size() - begin));
        if (end == nullptr) {
            return fail("the vocabulary strings are cut short");
        }
        std::string word(reinterpret_cast<const char *>(begin), reinterpret_cast<const char *>(end));
        // Id 0 must be <unk>, and every other word must hash to entry id - 1, which ties each
        // string to its id.
        if (id == 0 ? word != "<unk>" : murmur_hash64a(word) != image.get<std::uint64_t>(hashes_at + 8 * (id - 1))) {
            return fail("the vocabulary strings do not match their hashes");
        }
        at += word.size() + 1;
        out.words.push_back(std::move(word));
    }

    // The trie holds each n-gram backwards, the predicted word first: the
    // path (a, b, c) is the n-gram "c b a".
    const Level &second = levels[0];
    out.bigrams.reserve(second.word.size());
    // Entries are appended in second-order index order, and the trigram loop below reads
    // out.bigrams[b] as entry b. Only a model with a third order stores bigram back-offs.
    for (std::uint32_t a = 0; a < words; ++a) {
        for (std::uint64_t i = unigram_next[a]; i < unigram_next[a + 1]; ++i) {
            out.bigrams.push_back(BigramEntry{second.word[i], a, second.prob[i], layout.order > 2 ? second.backoff[i] : 0.0f});
        }
    }
    if (layout.order > 2) {
        const Level &third = levels[1];
        out.trigrams.reserve(third.word.size());
        for (std::size_t b = 0; b < second.word.size(); ++b) {
            // A child word x of the pair (before, word) gives the trigram x before word: the path
            // (计划, 制定, 他们) is the trigram 他们 制定 计划.
            const BigramEntry &pair = out.bigrams[b];
            for (std::uint64_t i = second.next[b]; i < second.next[b + 1]; ++i) {
                out.trigrams.push_back(TrigramEntry{third.word[i], pair.before, pair.word, third.prob[i]});
            }
        }
    }
    return out;
}

} // namespace mirvek::lm::kenlm
