#pragma once
// The word trigram model with back-off, used in place from a read-only
// memory map of the file the builder writes (see format.h). Opening checks
// the header and the section bounds only, so it costs a few system calls;
// every lookup clamps what it reads to the sections, so a file damaged past
// its header gives wrong scores, never a read outside the mapping.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lm/format.h"
#include "util/result.h"

namespace mirvek::lm {

using WordId = std::uint32_t;
inline constexpr WordId kNoWord = UINT32_MAX;
// What a lookup gives when the file holds no finite value there (damage).
inline constexpr float kDamagedScore = -99.0f;

// What a next word's probability depends on: up to the two words before it,
// `last` the nearer. A word the model can never extend is left out, so states
// that predict alike compare equal.
struct State {
    WordId last = kNoWord;
    WordId before_last = kNoWord;
    bool operator==(const State &) const = default;
};

class Model {
public:
    static Result<Model> open(const std::string &path);
    // A copy of `bytes`, checked as open() checks a file (tests and fuzzing).
    static Result<Model> from_bytes(std::string_view bytes);

    std::optional<WordId> find(std::string_view word) const;
    std::string_view word(WordId id) const;
    std::uint32_t words() const { return header_.words; }
    std::uint32_t bigrams() const { return header_.bigrams; }
    std::uint32_t trigrams() const { return header_.trigrams; }
    WordId unknown() const { return header_.unknown; }
    // Whether `id` is one of <unk>, <s> and </s>, which are never typed.
    bool is_marker(WordId id) const {
        return id == header_.unknown || id == header_.sentence_begin || id == header_.sentence_end;
    }
    // The words the model holds a pair (before, word) for, rising by id.
    std::span<const WordId> followers(WordId before) const;
    // Tells vocabularies apart: a checksum of the header and of every word's
    // text, so it reads them all (about a megabyte for the built model).
    std::uint32_t identity() const;
    // Tells files apart cheaply: the header's checksum, which covers every
    // count and section offset but not the words.
    std::uint32_t header_checksum() const { return header_.checksum; }

    // The state before the first word of a sentence (empty when the model
    // has no <s>).
    State sentence_begin() const { return State{header_.sentence_begin, kNoWord}; }
    // log10 p(word | state), backing off to shorter contexts as a back-off
    // model does; `next` is the state after `word`.
    float score(const State &state, WordId word, State &next) const;
    float score(const State &state, WordId word) const {
        State ignored;
        return score(state, word, ignored);
    }

    std::size_t file_bytes() const { return size_; }
    // Bytes of the mapping resident in this process's memory.
    std::size_t resident_bytes() const;

private:
    struct Mapping;
    Model(std::shared_ptr<const Mapping> mapping, const unsigned char *data, std::size_t size);
    static Result<Model> check(std::shared_ptr<const Mapping> mapping, const unsigned char *data, std::size_t size);

    template <class T>
    const T *section(format::Section s) const {
        return reinterpret_cast<const T *>(data_ + header_.sections[s].offset);
    }
    float lookup(const State &state, WordId word, State &next) const;
    // Index of the bigram (before, word), if the model has it.
    std::optional<std::uint32_t> bigram(WordId before, WordId word) const;

    std::shared_ptr<const Mapping> mapping_;
    const unsigned char *data_ = nullptr;
    std::size_t size_ = 0;
    format::Header header_{};
};

// The model beside a main dictionary, named after it (ciku.db -> ciku.lm).
// A missing or unusable file gives nothing; either way the load log says so.
std::optional<Model> open_beside(const std::string &dictionary_path);

} // namespace mirvek::lm
