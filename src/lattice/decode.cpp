// Sentence decoding: a beam search over the words that cover spans of the
// typed letters, and the beam it keeps per letter position.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/ime_engine.h"
#include "lattice/lattice.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

constexpr std::size_t kBeamWidth = 4;
constexpr std::size_t kMaxSpan = 24;
constexpr double kWordPenaltyFull = 18.0;
constexpr double kWordPenaltyOther = 15.0;
constexpr double kRewardPerChar = 1.5;
constexpr double kExactLengthBonus = 2.0;

// Trimmed and lower-cased letters, or nullopt when anything else is left.
std::optional<std::string> normalise(std::string_view input) {
    std::string s(utf8::trim(input));
    for (char &c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c < 'a' || c > 'z') {
            return std::nullopt;
        }
    }
    if (s.empty()) {
        return std::nullopt;
    }
    return s;
}

double word_score(const Candidate &word, std::size_t letters, bool full_pinyin) {
    const std::size_t chars = std::max<std::size_t>(utf8::char_count(word.text), 1);
    const double weight = word.weight >= 2 ? static_cast<double>(word.weight) : 1.0;
    double score = kRewardPerChar * static_cast<double>(chars) + std::log(weight) -
                   (full_pinyin ? kWordPenaltyFull : kWordPenaltyOther);
    if (!full_pinyin && chars == letters) {
        score += kExactLengthBonus;
    }
    return score;
}

// A full beam takes nothing that does not beat its last entry (an equal score
// offered later stays behind), so such offers need no sentence built.
bool may_enter(const std::vector<Hyp> &beam, double score) {
    return beam.size() < kBeamWidth || score > beam.back().score;
}

} // namespace

void push_beam(std::vector<Hyp> &beam, Hyp hyp) {
    const auto same = std::find_if(beam.begin(), beam.end(),
                                   [&](const Hyp &held) { return held.sentence == hyp.sentence; });
    if (same != beam.end()) {
        if (hyp.score <= same->score) {
            return;
        }
        *same = std::move(hyp);
    } else {
        beam.push_back(std::move(hyp));
    }
    // Stable, so that of two equal scores the one offered first stays ahead.
    std::stable_sort(beam.begin(), beam.end(), [](const Hyp &a, const Hyp &b) { return a.score > b.score; });
    if (beam.size() > kBeamWidth) {
        beam.resize(kBeamWidth);
    }
}

std::vector<Decoded> ImeEngine::decode(std::string_view input, int n) const {
    const std::optional<std::string> normalised = normalise(input);
    if (!normalised) {
        return {};
    }
    const std::string &s = *normalised;
    // One read transaction per stretch of positions: the lock is taken once
    // for hundreds of lookups, yet a very long input never keeps writers of
    // other processes waiting for long.
    constexpr std::size_t kPositionsPerSnapshot = 64;
    db::ReadTransaction snapshot(db.main());
    const std::size_t len = s.size();
    const std::size_t want = static_cast<std::size_t>(std::max(n, 1));

    // Full pinyin places words only between the syllables of its split.
    std::vector<char> boundary;
    if (const auto split = syllables.segment_full(s)) {
        boundary.assign(len + 1, 0);
        std::size_t pos = 0;
        boundary[0] = 1;
        for (const std::string &syllable : *split) {
            pos += syllable.size();
            boundary[pos] = 1;
        }
    }
    const bool full_pinyin = !boundary.empty();

    // No span reaches back more than kMaxSpan letters, so the beams of the
    // last kMaxSpan + 1 positions are all that is ever needed: memory stays
    // bounded however long the input is.
    std::vector<std::vector<Hyp>> ring(kMaxSpan + 1);
    const auto beam_at = [&](std::size_t pos) -> std::vector<Hyp> & { return ring[pos % ring.size()]; };
    beam_at(0).push_back(Hyp{});

    for (std::size_t e = 1; e <= len; ++e) {
        if (e % kPositionsPerSnapshot == 0) {
            snapshot.renew();
        }
        std::vector<Hyp> &target = beam_at(e);
        target.clear();
        if (full_pinyin && !boundary[e]) {
            continue;
        }
        const std::size_t first = e > kMaxSpan ? e - kMaxSpan : 0;
        // Whole syllables and initials: this also admits every span that
        // splits into whole syllables alone. A run of whole syllables of the
        // full split always splits itself, so full pinyin needs no check.
        const std::vector<char> viable =
            full_pinyin ? std::vector<char>() : syllables.mixed_viable_starts(std::string_view(s).substr(first, e - first));
        for (std::size_t b = first; b < e; ++b) {
            const std::vector<Hyp> &source = beam_at(b);
            if (source.empty()) {
                continue;
            }
            if (full_pinyin ? !boundary[b] : !viable[b - first]) {
                continue;
            }
            for (const Candidate &word : span_hits(s, b, e)) {
                const double score = word_score(word, e - b, full_pinyin);
                for (const Hyp &h : source) {
                    const double total = h.score + score;
                    if (!may_enter(target, total)) {
                        continue;
                    }
                    Hyp next;
                    next.sentence.reserve(h.sentence.size() + word.text.size());
                    next.sentence.append(h.sentence).append(word.text);
                    next.score = total;
                    next.nwords = h.nwords + 1;
                    push_beam(target, std::move(next));
                }
            }
        }
    }

    std::vector<Decoded> out;
    for (Hyp &h : beam_at(len)) {
        out.push_back(Decoded{std::move(h.sentence), h.score, h.nwords});
    }
    std::stable_sort(out.begin(), out.end(), [](const Decoded &a, const Decoded &b) { return a.score > b.score; });
    if (out.size() > want) {
        out.resize(want);
    }
    return out;
}

} // namespace mirvek
