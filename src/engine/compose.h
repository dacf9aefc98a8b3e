#pragma once
// Composing a whole input keystroke by keystroke: its sentence reading, the
// words that read all of it and the words that read a leading part, and what
// one handle keeps between keystrokes so that the next one costs little.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/ciku_db.h"
#include "lattice/decoder.h"
#include "lattice/model_scorer.h"
#include "syllable/syllables.h"

namespace mirvek {

struct ComposeCandidate {
    enum class Kind { Sentence, Word, Prefix };
    Kind kind = Kind::Word;
    std::size_t len = 0; // bytes of the input, from its start, the candidate stands for
    std::string word;
    bool operator==(const ComposeCandidate &) const = default;
};

const char *kind_name(ComposeCandidate::Kind kind);

// How composing reads the letters of one input: as whole syllables (the last
// perhaps incomplete) or, failing that, as initials and syllables mixed.
struct ComposePlan {
    // What a letter position is to the lattice. An Alternative boundary ends
    // a syllable of another split of the letters than the one read first.
    enum Mark : std::uint8_t { Inside = 0, Boundary = 1, Apostrophe = 2, IncompleteEnd = 3, Alternative = 4 };

    bool syllables = false;
    std::string letters;                 // the input without its apostrophes
    std::vector<std::size_t> offsets;    // input byte offset of each letter position
    std::vector<std::uint8_t> marks;     // one Mark per letter position
    std::vector<std::size_t> ends_before; // syllables of the first split ending at or before each position

    // The syllables of letters [begin, end) when both positions are
    // boundaries; nothing when no split of those letters reads them all.
    std::optional<std::size_t> syllable_count(const Syllables &syllables, std::size_t begin, std::size_t end) const;
};

// Answers remembered by text, at most twice `kGeneration` of them: when the
// newer half fills up, it becomes the older half and the older one is
// dropped; an answer used again moves back to the newer half. What the user
// is typing and often types stays, and no keystroke finds everything gone.
// A reference to an answer holds until the next `add`.
template <class Value>
class RecentAnswers {
public:
    static constexpr std::size_t kGeneration = 2048;

    const Value *find(const std::string &key) {
        if (const auto found = newer_.find(key); found != newer_.end()) {
            return &found->second;
        }
        auto node = older_.extract(key);
        if (node.empty()) {
            return nullptr;
        }
        // Nodes move between the halves in place: the answer keeps its address.
        return &newer_.insert(std::move(node)).position->second;
    }
    const Value &add(std::string key, Value value) {
        if (newer_.size() >= kGeneration) {
            older_ = std::move(newer_);
            newer_.clear();
        }
        return newer_.insert_or_assign(std::move(key), std::move(value)).first->second;
    }
    void clear() {
        newer_.clear();
        older_.clear();
    }

private:
    std::unordered_map<std::string, Value> newer_;
    std::unordered_map<std::string, Value> older_;
};

// The word pairs of the user's committed sentences, as the sentence reading's
// bonus: a reading that places the user's own neighbours side by side.
class UserPairs final : public PairBonus {
public:
    static constexpr double kBonus = 4.0;

    explicit UserPairs(const std::vector<WordPair> &pairs);
    bool may_follow(std::string_view word) const override;
    double bonus(std::string_view before, std::string_view word) const override;

private:
    // Looked up by views on every path the decoder extends, without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string> pairs_;   // first, NUL, second
    std::unordered_set<std::string, TextHash, std::equal_to<>> seconds_;
};

// One handle's memory of earlier keystrokes. Its answers hold only while the
// dictionary and the user database stay as they were, which the data stamp
// tells.
struct ComposeMemory {
    // The decoder keeps the beams of every position of an input this long.
    static constexpr std::size_t kMaxLetters = 1024;

    // The words of one span: those reading its letters as typed, best
    // first, then those reading them only through fuzzy rules, best first.
    struct SpanWords {
        std::vector<Candidate> words;
        std::size_t exact = 0; // how many of `words` read the letters as typed
    };

    struct Reading {
        std::vector<Candidate> words;      // the query's list for these letters, without its last resort
        std::vector<std::string> taught;   // words the user taught under exactly these letters
        bool dictionary_hit = false;       // the dictionary holds a word under them or their abbreviation
    };

    CikuDb::DataStamp stamp;
    ComposePlan plan;                       // the plan of the last decoded input
    Decoder decoder{kMaxLetters + 1};
    RecentAnswers<SpanWords> spans;
    RecentAnswers<Reading> readings;
    // The fuzzy variants of each syllable met, under the handle's rules.
    std::unordered_map<std::string, std::vector<std::string>> variants;
    // The language model's ids of the words met, dropped with the model and
    // whenever they grow past kMaxModelIds.
    static constexpr std::size_t kMaxModelIds = 8192;
    ModelScorer::WordIds model_ids;
    std::optional<UserPairs> pairs; // read from the user database when first needed
    // The words the user never wants offered, read when first needed.
    std::optional<std::unordered_set<std::string>> blacklist;

    // Forgets every remembered answer, for when what they were found under changes.
    void clear() {
        spans.clear();
        readings.clear();
        variants.clear();
        model_ids.clear();
        pairs.reset();
        blacklist.reset();
        decoder.reset();
    }
};

} // namespace mirvek
