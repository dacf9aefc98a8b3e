/*
 * Loads the model file and answers word lookups and back-off scores straight from its sections.
 * The bytes come from a read-only mmap of the file (open) or from a copy in an 8-byte-aligned
 * buffer (from_bytes). Both paths pass a Mapping to check, which checks the magic, version, header
 * checksum, file size and each section's offset and length against the header's counts before it
 * builds a Model. The Model copies the header and holds the Mapping through a shared pointer, so
 * the mapped memory is released when its last owner goes. Lookups clamp the range ends read from
 * the file, and score replaces non-finite results.
 */
#include "lm/model.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "db/log.h"

namespace mirvek::lm {

// The sections are read in place as native integers and floats, so the host byte order must match
// the file's.
static_assert(std::endian::native == std::endian::little, "the model file is little-endian");

struct Model::Mapping {
    void *address = nullptr;  // from mmap, or null for `owned`
    std::size_t size = 0;
    // Using u64 elements makes the buffer 8-byte aligned, which the widest section type needs.
    std::vector<std::uint64_t> owned;  // 8-byte aligned, as the sections need

    Mapping() = default;
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;
    // Unmaps only memory that came from mmap; an owned buffer frees itself.
    ~Mapping() {
        if (address != nullptr) {
            ::munmap(address, size);
        }
    }
};

namespace {

using format::Header;
using format::Section;

Failure refuse(const std::string &why) { return Failure{"language model refused: " + why}; }

// The bytes each section must hold, from the header's counts.
std::uint64_t expected_bytes(const Header &h, Section s) {
    const std::uint64_t words = h.words;
    // Each length follows from the header's counts; for 10 words, string_offsets must hold 4 × 11
    // = 44 bytes.
    switch (s) {
    case format::kStringOffsets:
    case format::kBigramBegin: return 4 * (words + 1);
    case format::kStrings: return h.string_bytes;
    case format::kUnigrams: return sizeof(format::Unigram) * words;
    case format::kBigramWords: return 4ULL * h.bigrams;
    case format::kBigramProbs:
    case format::kBigramBackoffs: return h.bigrams;
    case format::kTrigramKeys: return 8ULL * h.trigrams;
    case format::kTrigramProbs: return h.trigrams;
    case format::kTables: return sizeof(format::Tables);
    case format::kSectionCount: break;
    }
    return 0;
}

// [begin, end) of a range whose ends are stored in the file, clamped so that
// damaged data can only shorten it.
std::pair<std::uint32_t, std::uint32_t> clamped(const std::uint32_t *ends, std::uint32_t i, std::uint32_t limit) {
    // The begin is capped at limit, and the end is kept between begin and limit. With limit 100
    // and stored ends 50 and 40 the range is [50,50); with 50 and 200 it is [50,100). Callers pass
    // i < words, and both arrays of ends hold words + 1 entries.
    const std::uint32_t begin = std::min(ends[i], limit);
    return {begin, std::clamp(ends[i + 1], begin, limit)};
}

} // namespace

Model::Model(std::shared_ptr<const Mapping> mapping, const unsigned char *data, std::size_t size)
    : mapping_(std::move(mapping)), data_(data), size_(size) {
    // Copies the header so its counts are read as a struct instead of through the mapped bytes.
    std::memcpy(&header_, data_, sizeof header_);
}

Result<Model> Model::check(std::shared_ptr<const Mapping> mapping, const unsigned char *data, std::size_t size) {
    // The checks run in order, each needing the bytes the one before it guaranteed: the magic
    // needs 8 bytes, and the checksum needs a whole header.
    if (size == 0) {
        return refuse("the file is empty");
    }
    if (size < sizeof format::kMagic || std::memcmp(data, format::kMagic, sizeof format::kMagic) != 0) {
        return refuse("not a language model file of this engine");
    }
    if (size < sizeof(Header)) {
        return refuse("the header is cut short");
    }
    Header h;
    std::memcpy(&h, data, sizeof h);
    if (h.version != format::kVersion) {
        return refuse("format version " + std::to_string(h.version) + ", this engine reads version " +
                      std::to_string(format::kVersion));
    }
    // The checksum covers the header bytes before the checksum field, the same span serialise
    // hashes.
    if (h.header_bytes != sizeof(Header) || h.checksum != format::fnv1a(data, offsetof(Header, checksum))) {
        return refuse("the header is damaged");
    }
    if (h.file_bytes != size) {
        return refuse("the file has " + std::to_string(size) + " bytes, its header says " + std::to_string(h.file_bytes) +
                      " (truncated or overwritten)");
    }
    // <s> and </s> may be kNoWord, but <unk> must be a real word, because lookup maps unknown ids
    // to it.
    const auto marker = [&](std::uint32_t id) { return id < h.words || id == kNoWord; };
    if (h.words == 0 || h.unknown >= h.words || !marker(h.sentence_begin) || !marker(h.sentence_end) ||
        h.levels != format::kLevels) {
        return refuse("the header's counts are inconsistent");
    }
    for (std::uint32_t s = 0; s < format::kSectionCount; ++s) {
        const format::SectionRef &ref = h.sections[s];
        // Checking offset > size first keeps size - offset from underflowing. Because each length
        // must equal what the counts require, every index that later code derives from those
        // counts falls inside its section.
        if (ref.offset % 8 != 0 || ref.offset < sizeof(Header) || ref.offset > size || ref.bytes > size - ref.offset ||
            ref.bytes != expected_bytes(h, static_cast<Section>(s))) {
            return refuse("section " + std::to_string(s) + " does not fit its counts or the file");
        }
    }
    // The Model is built before the tables are checked because section<> needs it; the tables hold
    // 768 floats.
    Model model(std::move(mapping), data, size);
    const auto *tables = model.section<float>(format::kTables);
    if (!std::all_of(tables, tables + sizeof(format::Tables) / sizeof(float), [](float v) { return std::isfinite(v); })) {
        return refuse("the probability tables are damaged");
    }
    return model;
}

Result<Model> Model::open(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Failure{"cannot open " + path + ": " + std::strerror(errno)};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(path + " is not a regular file");
    }
    // An empty file is refused here because mmap cannot map zero bytes.
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        return refuse(path + " is empty");
    }
    void *address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // errno is saved before close can change it.
    const int mmap_errno = errno;
    ::close(fd);
    if (address == MAP_FAILED) {
        return Failure{"cannot map " + path + ": " + std::strerror(mmap_errno)};
    }
    // Lookups jump around the file: read ahead nothing, so only touched pages stay resident.
    ::madvise(address, size, MADV_RANDOM);
    auto mapping = std::make_shared<Mapping>();
    mapping->address = address;
    mapping->size = size;
    return check(std::move(mapping), static_cast<const unsigned char *>(address), size);
}

Result<Model> Model::from_bytes(std::string_view bytes) {
    auto mapping = std::make_shared<Mapping>();
    // Rounds up to whole u64s: 225 bytes take 29 elements (232 bytes), and the tail stays zero.
    mapping->owned.resize((bytes.size() + 7) / 8);
    if (!bytes.empty()) {  // an empty vector's data() may be null, which memcpy must not see
        std::memcpy(mapping->owned.data(), bytes.data(), bytes.size());
    }
    const auto *data = reinterpret_cast<const unsigned char *>(mapping->owned.data());
    // check gets the true byte count, not the padded one, so file_bytes must match it exactly.
    return check(std::move(mapping), data, bytes.size());
}

// An out-of-range id gives an empty view; clamped keeps the view inside the strings section.
std::string_view Model::word(WordId id) const {
    if (id >= header_.words) {
        return {};
    }
    const auto [begin, end] = clamped(section<std::uint32_t>(format::kStringOffsets), id, header_.string_bytes);
    return {reinterpret_cast<const char *>(section<char>(format::kStrings)) + begin, end - begin};
}

// Words are stored sorted bytewise, so bisecting over ranks finds a text in about log2(words)
// comparisons.
std::optional<WordId> Model::find(std::string_view text) const {
    WordId low = 0, high = header_.words;
    while (low < high) {
        const WordId mid = low + (high - low) / 2;
        const int order = word(mid).compare(text);
        if (order == 0) {
            return mid;
        }
        if (order < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return std::nullopt;
}

// Changes whenever the words' text or the header changes.
std::uint32_t Model::identity() const {
    const auto *strings = section<unsigned char>(format::kStrings);
    return format::fnv1a(strings, header_.string_bytes) ^ header_.checksum;
}

// Returns the words that have a bigram after `before`, in rising id order.
std::span<const WordId> Model::followers(WordId before) const {
    if (before >= header_.words) {
        return {};
    }
    const auto [begin, end] = clamped(section<std::uint32_t>(format::kBigramBegin), before, header_.bigrams);
    return {section<std::uint32_t>(format::kBigramWords) + begin, end - begin};
}

// Returns the bigram's global index, which selects its prob and back-off bytes and forms the high
// half of a trigram key.
std::optional<std::uint32_t> Model::bigram(WordId before, WordId word) const {
    if (before >= header_.words) {
        return std::nullopt;
    }
    const auto [begin, end] = clamped(section<std::uint32_t>(format::kBigramBegin), before, header_.bigrams);
    const std::uint32_t *words = section<std::uint32_t>(format::kBigramWords);
    const std::uint32_t *at = std::lower_bound(words + begin, words + end, word);
    if (at == words + end || *at != word) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(at - words);
}

// All lookups go through here, so any non-finite result is replaced by kDamagedScore.
float Model::score(const State &state, WordId word, State &next) const {
    const float value = lookup(state, word, next);
    // Only a file damaged past its header holds values that are not finite.
    return std::isfinite(value) ? value : kDamagedScore;
}

// Falls back from trigram to bigram to unigram, summing log10 back-offs along the way. A history
// with no usable last word gets the unigram prob alone. next.before_last is set only when (last,
// word) is a bigram, so the next call tries only trigram contexts that exist. For example, with a
// context back-off of -0.3, no bigram, a back-off of -0.5 for the last word and a word prob of -4,
// the result is -4.8.
float Model::lookup(const State &state, WordId word, State &next) const {
    if (word >= header_.words) {
        word = header_.unknown;
    }
    const auto *unigrams = section<format::Unigram>(format::kUnigrams);
    const auto *tables = section<format::Tables>(format::kTables);
    next = State{word, kNoWord};
    if (state.last >= header_.words) {
        return unigrams[word].prob;
    }
    const std::optional<std::uint32_t> pair = bigram(state.last, word);
    if (pair) {
        next.before_last = state.last;
    }
    float backoff = 0;
    // A before_last of kNoWord is past the word count, so bigram returns nothing and no trigram is
    // tried.
    if (const auto context = bigram(state.before_last, state.last)) {
        const std::uint64_t key = (std::uint64_t{*context} << 32) | word;
        const std::uint64_t *keys = section<std::uint64_t>(format::kTrigramKeys);
        const std::uint64_t *at = std::lower_bound(keys, keys + header_.trigrams, key);
        if (at != keys + header_.trigrams && *at == key) {
            return tables->trigram_prob[section<std::uint8_t>(format::kTrigramProbs)[at - keys]];
        }
        // No trigram under an existing context, so that context's back-off is added before the
        // shorter history is tried.
        backoff += tables->bigram_backoff[section<std::uint8_t>(format::kBigramBackoffs)[*context]];
    }
    if (pair) {
        return backoff + tables->bigram_prob[section<std::uint8_t>(format::kBigramProbs)[*pair]];
    }
    return backoff + unigrams[state.last].backoff + unigrams[word].prob;
}

// For an owned buffer this is the buffer's size. For a mapping it scans /proc/self/smaps for the
// block that starts at the mapping's address and returns that block's Rss. It returns 0 if the
// file cannot be read or the block is not found.
std::size_t Model::resident_bytes() const {
    if (mapping_->address == nullptr) {
        return mapping_->owned.size() * sizeof(std::uint64_t);
    }
    // The mapping's own block in smaps starts with its address range.
    const auto start = reinterpret_cast<std::uintptr_t>(mapping_->address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        const std::size_t dash = line.find('-');
        // A block header looks like "start-end perms ...": a hex digit first, and a dash before
        // the first space. Field lines such as "Rss:" fail these tests.
        if (dash != std::string::npos && dash > 0 && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find(' ') > dash) {
            // Each block header resets `inside`, so only the Rss line of the matching block is
            // read.
            inside = std::strtoull(line.c_str(), nullptr, 16) == start;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            // smaps reports Rss in kB.
            return std::strtoull(line.c_str() + 4, nullptr, 10) * 1024;
        }
    }
    return 0;
}

std::optional<Model> open_beside(const std::string &dictionary_path) {
    // Replaces the extension, so "dict/main.db" becomes "dict/main.lm".
    const std::string path = std::filesystem::path(dictionary_path).replace_extension(".lm").string();
    // A dictionary without a model beside it (a user's own, a test's) is an
    // ordinary setup and keeps the load log as it always was; only a model
    // that is there but unusable is worth a note.
    std::error_code missing;
    // The error_code overload does not throw; if the check fails, it returns false and the model
    // is treated as absent.
    if (!std::filesystem::exists(path, missing)) {
        return std::nullopt;
    }
    auto model = Model::open(path);
    if (!model) {
        log_line("sentences are scored without a language model: " + model.error());
        return std::nullopt;
    }
    return std::move(model.value());
}

} // namespace mirvek::lm
