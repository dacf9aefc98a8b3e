// Sentence decoding of whole inputs for the sentence exports: the words of
// each span come from the dictionary as the letters read on their own, and
// each word is scored alone.
#include <algorithm>
#include <optional>

#include "lattice/decoder.h"
#include "lexicon/lexicon.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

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

// Full pinyin places words only between the syllables of its split; other
// input anywhere a run of whole syllables and initials can start.
class WholeInputSource final : public WordSource {
public:
    WholeInputSource(const Lexicon &lexicon, const Syllables &syllables, const CikuDb &db, std::string_view letters)
        : lexicon_(lexicon), syllables_(syllables), snapshot_(db.main()), letters_(letters) {
        if (const auto split = syllables.segment_full(letters)) {
            boundary_.assign(letters.size() + 1, 0);
            std::size_t pos = 0;
            boundary_[0] = 1;
            for (const std::string &syllable : *split) {
                pos += syllable.size();
                boundary_[pos] = 1;
            }
        }
    }
    bool full_pinyin() const { return !boundary_.empty(); }

    bool open_end(std::size_t end) override {
        // One read transaction per stretch of positions: the lock is taken
        // once for hundreds of lookups, yet a very long input never keeps
        // writers of other processes waiting for long.
        constexpr std::size_t kPositionsPerSnapshot = 64;
        if (end % kPositionsPerSnapshot == 0) {
            snapshot_.renew();
        }
        if (full_pinyin()) {
            return boundary_[end] != 0;
        }
        // Whole syllables and initials: this also admits every span that
        // splits into whole syllables alone.
        starts_ = MixedStarts(syllables_, letters_, end);
        return true;
    }

    const std::vector<Candidate> &words(std::size_t begin, std::size_t end) override {
        hits_.clear();
        // A run of whole syllables of the full split always splits itself,
        // so full pinyin needs no check.
        if (full_pinyin() ? boundary_[begin] != 0 : starts_.admits(begin)) {
            hits_ = lexicon_.span_hits(letters_, begin, end);
        }
        return hits_;
    }

private:
    const Lexicon &lexicon_;
    const Syllables &syllables_;
    db::ReadTransaction snapshot_;
    std::string_view letters_;
    std::vector<char> boundary_;
    MixedStarts starts_;
    std::vector<Candidate> hits_;
};

} // namespace

std::vector<Decoded> Lexicon::decode(std::string_view input, int n) const {
    const std::optional<std::string> normalised = normalise(input);
    if (!normalised) {
        return {};
    }
    WholeInputSource source(*this, syllables, db, *normalised);
    const WordWeightScorer scorer(source.full_pinyin());
    // Only the beams a span can reach back to are kept: memory stays bounded
    // however long the input is.
    Decoder decoder(kMaxSpan + 1);
    return decoder.decode(normalised->size(), 0, source, scorer, static_cast<std::size_t>(std::max(n, 1)));
}

} // namespace mirvek
