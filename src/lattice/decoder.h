#pragma once
// The sentence decoder as a component: it walks the letter positions and
// keeps a beam of readings at each, taking the words of every span from a
// WordSource and their scores from a WordScorer. Nothing here touches the
// dictionary, so other word lookups and other scoring models plug in.
#include <cstddef>
#include <string_view>
#include <vector>

#include "db/candidate.h"
#include "lattice/lattice.h"

namespace mirvek {

// The words that may cover spans of the letters being decoded.
class WordSource {
public:
    virtual ~WordSource() = default;
    // Called once per end position, in ascending order, before the spans
    // ending there are asked for; false when no word can end at `end`.
    virtual bool open_end(std::size_t end) = 0;
    // The words that can cover letters [begin, end), best first; empty when
    // the span cannot be one word. `end - begin` is at most kMaxSpan.
    virtual const std::vector<Candidate> &words(std::size_t begin, std::size_t end) = 0;
    // What the `index`-th of those words pays on top of its score: a word
    // that reads the letters only through a fuzzy rule pays, so exact words
    // win where both exist. Called after words(begin, end).
    virtual double cost(std::size_t /*begin*/, std::size_t /*end*/, std::size_t /*index*/) { return 0.0; }
};

// Scores one word placed after the readings summed up by a history.
class WordScorer {
public:
    virtual ~WordScorer() = default;
    // The log-score of `word` covering `letters` letters after `before`;
    // sets `after` to the history the reading has with the word added.
    virtual double score(const History &before, const Candidate &word, std::size_t letters,
                         History &after) const = 0;
    // The history of the empty reading, before the first word (an n-gram
    // model's sentence start).
    virtual History start() const { return {}; }
};

// Word pairs that earn a reading a bonus when it places them side by side:
// the user's own sentences, whatever the scorer makes of them.
class PairBonus {
public:
    virtual ~PairBonus() = default;
    // False for a word that follows nothing, so most words skip the check.
    virtual bool may_follow(std::string_view word) const = 0;
    // The bonus of `word` right after `before`, which is empty for the
    // first word of a reading; 0 for a pair never seen. `context` is the
    // scorer's history of the reading so far, for a bonus that weighs the
    // pair against the scorer's own probability of the word there.
    virtual double bonus(std::string_view before, const Candidate &word, const History &context) const = 0;
};

// Each word on its own: a reward per character and the log of its
// dictionary weight, less a cost per word. Full pinyin pays more per word;
// other input (initials, mixed) earns a bonus for a word with one character
// per letter, which is what an abbreviation is.
class WordWeightScorer final : public WordScorer {
public:
    explicit WordWeightScorer(bool full_pinyin) : full_pinyin_(full_pinyin) {}
    double score(const History &before, const Candidate &word, std::size_t letters, History &after) const override;

private:
    bool full_pinyin_;
};

// Decodes letters position by position. It keeps the beams of the last
// `kept_positions` positions, so a caller whose input changed only after
// some position can decode again from there: the work per call is the
// positions after the change times the spans ending at each (at most
// kMaxSpan), and memory is `kept_positions` beams.
class Decoder {
public:
    // `kept_positions` is raised to kMaxSpan + 1, the fewest a span needs.
    explicit Decoder(std::size_t kept_positions, std::size_t beam_width = kBeamWidth);

    // The best readings of letters [0, length), at most `want`, best first,
    // one per sentence text. The beams of positions up to `unchanged` are
    // taken from the previous call when it kept them: the caller vouches that
    // every span ending there has the same words and scores as then.
    // `pairs`, when given, adds its bonus to each pair of neighbouring words.
    std::vector<Decoded> decode(std::size_t length, std::size_t unchanged, WordSource &source, const WordScorer &scorer,
                                std::size_t want, const PairBonus *pairs = nullptr);

    // Forgets the kept beams: the next call decodes from the start.
    void reset() { decoded_ = kNothing; }

private:
    static constexpr std::size_t kNothing = static_cast<std::size_t>(-1);
    std::vector<Hyp> &beam_at(std::size_t pos) { return ring_[pos % ring_.size()]; }

    std::vector<std::vector<Hyp>> ring_;
    std::size_t beam_width_;
    // The ring holds the beams of positions [oldest_kept_, decoded_] of the
    // last call's input.
    std::size_t decoded_ = kNothing;
    std::size_t oldest_kept_ = 0;
};

} // namespace mirvek
