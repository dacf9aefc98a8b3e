// The beam search shared by every sentence reading: the beam kept per letter
// position, the words-alone scoring, and decoding that resumes where the
// input changed.
#include "lattice/decoder.h"

#include <algorithm>
#include <cmath>

#include "util/utf8.h"

namespace mirvek {
namespace {

constexpr double kWordPenaltyFull = 18.0;
constexpr double kWordPenaltyOther = 15.0;
constexpr double kRewardPerChar = 1.5;
constexpr double kExactLengthBonus = 2.0;

// A full beam takes nothing that does not beat its last entry (an equal score
// offered later stays behind), so such offers need no sentence built.
bool may_enter(const std::vector<Hyp> &beam, double score, std::size_t width) {
    return beam.size() < width || score > beam.back().score;
}

} // namespace

void push_beam(std::vector<Hyp> &beam, Hyp hyp, std::size_t width) {
    const auto same = std::find_if(beam.begin(), beam.end(), [&](const Hyp &held) {
        return held.history == hyp.history && held.sentence == hyp.sentence;
    });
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
    if (beam.size() > width) {
        beam.resize(width);
    }
}

double WordWeightScorer::score(const History &before, const Candidate &word, std::size_t letters,
                               History &after) const {
    after = before;
    const std::size_t chars = std::max<std::size_t>(utf8::char_count(word.text), 1);
    const double weight = word.weight >= 2 ? static_cast<double>(word.weight) : 1.0;
    double score = kRewardPerChar * static_cast<double>(chars) + std::log(weight) -
                   (full_pinyin_ ? kWordPenaltyFull : kWordPenaltyOther);
    if (!full_pinyin_ && chars == letters) {
        score += kExactLengthBonus;
    }
    return score;
}

Decoder::Decoder(std::size_t kept_positions, std::size_t beam_width)
    : ring_(std::max(kept_positions, kMaxSpan + 1)), beam_width_(std::max<std::size_t>(beam_width, 1)) {}

std::vector<Decoded> Decoder::decode(std::size_t length, std::size_t unchanged, WordSource &source,
                                     const WordScorer &scorer, std::size_t want, const PairBonus *pairs) {
    // Resuming needs the beams every span into the first changed position
    // starts from, and they must still be in the ring.
    std::size_t resume = 0;
    if (decoded_ != kNothing) {
        const std::size_t keep = std::min({unchanged, decoded_, length});
        const std::size_t oldest_needed = length == keep ? keep : keep >= kMaxSpan ? keep + 1 - kMaxSpan : 0;
        if (oldest_needed >= oldest_kept_) {
            resume = keep;
        }
    }
    const std::size_t pushed_out = length + 1 > ring_.size() ? length + 1 - ring_.size() : 0;
    const std::size_t oldest_kept = resume == 0 ? pushed_out : std::max(oldest_kept_, pushed_out);
    if (resume == 0) {
        beam_at(0).assign(1, Hyp("", 0.0, 0, scorer.start()));
    }
    // Half-computed beams (a lookup that threw) must never be resumed from.
    decoded_ = kNothing;

    for (std::size_t e = resume + 1; e <= length; ++e) {
        std::vector<Hyp> &target = beam_at(e);
        target.clear();
        if (!source.open_end(e)) {
            continue;
        }
        for (std::size_t b = e > kMaxSpan ? e - kMaxSpan : 0; b < e; ++b) {
            const std::vector<Hyp> &from = beam_at(b);
            if (from.empty()) {
                continue;
            }
            const std::vector<Candidate> &words = source.words(b, e);
            for (std::size_t i = 0; i < words.size(); ++i) {
                const Candidate &word = words[i];
                const double cost = source.cost(b, e, i);
                const bool may_follow = pairs != nullptr && pairs->may_follow(word.text);
                for (const Hyp &h : from) {
                    Hyp next;
                    next.score = h.score + scorer.score(h.history, word, e - b, next.history) - cost;
                    if (may_follow) {
                        next.score += pairs->bonus(std::string_view(h.sentence).substr(h.last_word), word, h.history);
                    }
                    if (!may_enter(target, next.score, beam_width_)) {
                        continue;
                    }
                    next.last_word = h.sentence.size();
                    next.sentence.reserve(h.sentence.size() + word.text.size());
                    next.sentence.append(h.sentence).append(word.text);
                    next.nwords = h.nwords + 1;
                    push_beam(target, std::move(next), beam_width_);
                }
            }
        }
    }

    decoded_ = length;
    oldest_kept_ = oldest_kept;

    std::vector<Decoded> out;
    for (const Hyp &h : beam_at(length)) {
        out.push_back(Decoded{h.sentence, h.score, h.nwords});
    }
    std::stable_sort(out.begin(), out.end(), [](const Decoded &a, const Decoded &b) { return a.score > b.score; });
    // Readings with different histories may spell the same text; the best stays.
    std::vector<Decoded> distinct;
    for (Decoded &d : out) {
        if (distinct.size() == want) {
            break;
        }
        if (std::none_of(distinct.begin(), distinct.end(),
                         [&](const Decoded &held) { return held.sentence == d.sentence; })) {
            distinct.push_back(std::move(d));
        }
    }
    return distinct;
}

} // namespace mirvek
