#pragma once
// Composing a whole input keystroke by keystroke: its sentence reading, the
// words that read all of it and the words that read a leading part, and what
// one handle keeps between keystrokes so that the next one costs little.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/ciku_db.h"
#include "lattice/decoder.h"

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
    // What a letter position is to the lattice.
    enum Mark : std::uint8_t { Inside = 0, Boundary = 1, Apostrophe = 2, IncompleteEnd = 3 };

    bool syllables = false;
    std::string letters;                 // the input without its apostrophes
    std::vector<std::size_t> offsets;    // input byte offset of each letter position
    std::vector<std::uint8_t> marks;     // one Mark per letter position
    std::vector<std::size_t> ends_before; // syllables ending at or before each position
};

// One handle's memory of earlier keystrokes. Its answers hold only while the
// dictionary and the user database stay as they were, which the data stamp
// tells.
struct ComposeMemory {
    // The decoder keeps the beams of every position of an input this long.
    static constexpr std::size_t kMaxLetters = 1024;
    // Remembered lookups: cleared when they would grow past this many.
    static constexpr std::size_t kMaxEntries = 4096;

    struct Reading {
        std::vector<Candidate> words;      // the query's list for these letters, without its last resort
        std::vector<std::string> taught;   // words the user taught under exactly these letters
    };

    CikuDb::DataStamp stamp;
    ComposePlan plan;                       // the plan of the last decoded input
    Decoder decoder{kMaxLetters + 1};
    std::unordered_map<std::string, std::vector<Candidate>> spans;
    std::unordered_map<std::string, Reading> readings;
};

} // namespace mirvek
