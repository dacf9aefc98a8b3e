/*
 * Builds, checks and serves the prediction lists file. build ranks each row with append_best and
 * writes the fixed header, the row begin offsets and the ids as raw bytes. from_bytes checks the
 * magic, the version, the model's word count and identity, the total size, the row offsets and the
 * id range. It then copies everything into data_, which row slices. SuccessorsBeside opens the
 * file beside the dictionary only when asked, and opens it again only when the model's header
 * checksum changes.
 */
#include "predict/successors.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "db/log.h"

namespace mirvek::predict {

// The header and arrays are copied byte for byte with memcpy, so the file's layout equals the
// memory layout only on little-endian hosts.
static_assert(std::endian::native == std::endian::little, "the successors file is little-endian");

namespace {

constexpr char kMagic[8] = {'M', 'V', 'K', 'P', 'R', 'D', '\r', '\n'};
constexpr std::uint32_t kVersion = 1;

struct Scored {
    float score;
    lm::WordId id;
};

// The best `limit` of `ids`, scored by `score`, best first, ties by id so
// that the file depends on the model alone.
template <class Ids, class Score>
void append_best(std::vector<std::uint32_t> &out, const Ids &ids, std::size_t limit, Score &&score) {
    std::vector<Scored> scored;
    for (const lm::WordId id : ids) {
        scored.push_back({score(id), id});
    }
    const auto better = [](const Scored &a, const Scored &b) { return a.score > b.score || (a.score == b.score && a.id < b.id); };
    const std::size_t kept = std::min(limit, scored.size());
    // Only the first `kept` entries are put in order; the rest stay unsorted and are dropped. With
    // a limit of 24 and 100 candidates, exactly 24 ids are appended.
    std::partial_sort(scored.begin(), scored.begin() + static_cast<std::ptrdiff_t>(kept), scored.end(), better);
    for (std::size_t i = 0; i < kept; ++i) {
        out.push_back(scored[i].id);
    }
}

Failure refuse(const std::string &why) { return Failure{"prediction lists refused: " + why}; }

} // namespace

std::string Successors::build(const lm::Model &model, const SuccessorLimits &limits) {
    const std::uint32_t words = model.words();
    const auto typed = [&](lm::WordId id) { return !model.is_marker(id); };
    const auto unigram = [&](lm::WordId id) { return model.score({}, id); };
    // begin starts at 0, and end_row pushes the running id count after each row, so row r spans
    // begin[r] to begin[r+1]. The 2*words+1 rows give 2*words+2 offsets.
    std::vector<std::uint32_t> begin{0};
    std::vector<std::uint32_t> ids;
    std::vector<lm::WordId> candidates;
    const auto end_row = [&] { begin.push_back(static_cast<std::uint32_t>(ids.size())); };

    for (lm::WordId w = 0; w < words; ++w) {
        candidates.clear();
        // A marker word gets an empty row but still pushes its offset, so row w stays at index w.
        if (typed(w)) {
            std::ranges::copy_if(model.followers(w), std::back_inserter(candidates), typed);
        }
        append_best(ids, candidates, limits.followers, [&](lm::WordId id) { return model.score({w}, id); });
        end_row();
    }
    candidates.clear();
    for (lm::WordId w = 0; w < words; ++w) {
        if (typed(w)) {
            candidates.push_back(w);
        }
    }
    append_best(ids, candidates, limits.common, unigram);
    end_row();
    // Words are sorted bytewise, so those beginning with a word's text come
    // right after it.
    for (lm::WordId w = 0; w < words; ++w) {
        candidates.clear();
        const std::string_view text = model.word(w);
        // Starting from 共产, the scan takes 共产主义 and stops at the first later word that does not
        // begin with 共产. A marker word, or one with empty text, gets an empty extension row.
        for (lm::WordId longer = w + 1; typed(w) && !text.empty() && longer < words && model.word(longer).starts_with(text);
             ++longer) {
            if (typed(longer)) {
                candidates.push_back(longer);
            }
        }
        append_best(ids, candidates, limits.extensions, unigram);
        end_row();
    }

    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.words = words;
    header.model_identity = model.identity();
    // entries counts the ids across all rows; from_bytes compares it with the last row offset.
    header.entries = static_cast<std::uint32_t>(ids.size());
    std::string bytes(reinterpret_cast<const char *>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char *>(begin.data()), 4 * begin.size());
    bytes.append(reinterpret_cast<const char *>(ids.data()), 4 * ids.size());
    return bytes;
}

Result<Successors> Successors::from_bytes(std::string_view bytes, const lm::Model &model) {
    Header header;
    if (bytes.size() < sizeof header) {
        return refuse("shorter than its header");
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion) {
        return refuse("not a prediction file of this version");
    }
    if (header.words != model.words() || header.model_identity != model.identity()) {
        return refuse("made from another language model");
    }
    // For example, a model of 3 words has 7 rows and 8 offsets, so with 10 entries the file must
    // be 32 + 4*(8+10) = 104 bytes. The 64-bit arithmetic keeps this from overflowing.
    const std::uint64_t rows = 2ULL * header.words + 1;
    if (bytes.size() != sizeof header + 4 * (rows + 1 + header.entries)) {
        return refuse("its size does not match its header");
    }
    Successors successors;
    successors.words_ = header.words;
    successors.data_.resize((bytes.size() - sizeof header) / 4);
    std::memcpy(successors.data_.data(), bytes.data() + sizeof header, 4 * successors.data_.size());
    const std::span<const std::uint32_t> begin(successors.data_.data(), rows + 1);
    // The offsets must start at 0, end at entries and never decrease, which keeps every slice
    // taken in row inside the ids.
    if (begin.front() != 0 || begin.back() != header.entries || !std::ranges::is_sorted(begin)) {
        return refuse("rows out of order");
    }
    const auto ids = std::span<const std::uint32_t>(successors.data_).subspan(rows + 1);
    if (std::ranges::any_of(ids, [&](std::uint32_t id) { return id >= header.words; })) {
        return refuse("a word id out of range");
    }
    return successors;
}

Result<Successors> Successors::open(const std::string &path, const lm::Model &model) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return refuse("cannot read " + path);
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return refuse("cannot read " + path);
    }
    return from_bytes(bytes, model);
}

std::span<const lm::WordId> Successors::row(std::uint32_t r) const {
    // A row number past the last row gives an empty span instead of reading beyond the offsets.
    if (r >= 2 * words_ + 1) {
        return {};
    }
    const std::size_t rows = 2 * std::size_t{words_} + 1;
    // The offsets count from the start of the ids, which sit after the rows + 1 offsets in data_.
    return std::span<const std::uint32_t>(data_).subspan(rows + 1 + data_[r], data_[r + 1] - data_[r]);
}

SuccessorsBeside::SuccessorsBeside(const std::string &dictionary_path)
    : path_(std::filesystem::path(dictionary_path).replace_extension(".predict").string()) {}

const Successors *SuccessorsBeside::get(const lm::Model *model) {
    if (model == nullptr || path_.empty()) {
        return nullptr;
    }
    // tried_for_ records the checksum even when opening fails, so a missing or unusable file is
    // not tried again until the model changes.
    if (tried_for_ != model->header_checksum()) {
        tried_for_ = model->header_checksum();
        successors_.reset();
        // No file beside the dictionary (a user's own, a test's) just means
        // no predictions; only a file that is there but unusable is noted.
        std::error_code missing;
        if (std::filesystem::exists(path_, missing)) {
            auto opened = Successors::open(path_, *model);
            if (opened) {
                successors_ = std::move(opened.value());
            } else {
                log_line(opened.error());
            }
        }
    }
    return successors_ ? &*successors_ : nullptr;
}

} // namespace mirvek::predict
