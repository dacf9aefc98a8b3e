#pragma once
// The words that may come next, listed once when the dictionary is built so
// that a prediction reads a few short rows instead of ranking a word's
// pairs while the user waits. The file (<stem>.predict beside the model) is
// made from one model file and refuses any other:
//
//   header         Header below
//   row_begin      u32[2 * words + 2]   row r holds ids [begin[r], begin[r + 1])
//   ids            u32[entries]         model word ids
//
// Rows 0 .. words-1: the words most likely after word w, by the model's
// pair probability; row `words`: the most likely words after anything; rows
// words+1+w: the longer words that begin with word w's text, most likely
// first. Every row is best first, ties by id.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lm/model.h"
#include "util/result.h"

namespace mirvek::predict {

struct SuccessorLimits {
    std::size_t followers = 24;   // per word
    std::size_t common = 16;      // after any word
    std::size_t extensions = 6;   // longer words per word
};

class Successors {
public:
    struct Header {
        char magic[8];
        std::uint32_t version;
        std::uint32_t words;           // of the model
        std::uint32_t model_identity;  // lm::Model::identity() of that model
        std::uint32_t entries;
        std::uint64_t reserved;
    };
    static_assert(sizeof(Header) == 32);

    // The file's bytes for `model`; the same model always gives the same bytes.
    static std::string build(const lm::Model &model, const SuccessorLimits &limits = {});
    // Reads and checks a file, or bytes, made for `model`: a file made from
    // a model of other words, cut short or with rows out of order is
    // refused. Lists made from the same words with other probabilities are
    // taken: the ranking is the model's own at every prediction.
    static Result<Successors> open(const std::string &path, const lm::Model &model);
    static Result<Successors> from_bytes(std::string_view bytes, const lm::Model &model);

    std::span<const lm::WordId> followers(lm::WordId word) const { return row(word); }
    std::span<const lm::WordId> common() const { return row(words_); }
    std::span<const lm::WordId> extensions(lm::WordId word) const {
        return word < words_ ? row(words_ + 1 + word) : std::span<const lm::WordId>{};
    }
    std::size_t bytes() const { return 4 * data_.size() + sizeof(Header); }

private:
    std::span<const lm::WordId> row(std::uint32_t r) const;

    std::uint32_t words_ = 0;
    // row_begin then ids, as in the file.
    std::vector<std::uint32_t> data_;
};

// The successors file beside a main dictionary, named after it
// (ciku.db -> ciku.predict), read when first asked for: most sessions never
// predict.
class SuccessorsBeside {
public:
    SuccessorsBeside() = default;
    explicit SuccessorsBeside(const std::string &dictionary_path);

    // The lists made for `model`; null without a model or a usable file (the
    // load log says why once). Read again when the model changes.
    const Successors *get(const lm::Model *model);

private:
    std::string path_;
    std::optional<std::uint32_t> tried_for_; // the header checksum of the model last read for
    std::optional<Successors> successors_;
};

} // namespace mirvek::predict
