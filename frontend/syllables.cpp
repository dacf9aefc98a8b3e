/*
 * Splits typed pinyin letters into syllables for display. The first call to `inventory()` builds,
 * from the table of initials and finals, a set of complete syllables and a set of their proper
 * prefixes. `spellSyllables` cuts the input at each typed apostrophe and hands each stretch to
 * `spellStretch`. That function finds a split by dynamic programming over units of up to six
 * letters, with fewer units winning first and then fewer incomplete ones. The stretches' results
 * are appended to one `Spelling`, and its `complete` flag stays true only if every stretch is
 * complete.
 */
#include "frontend/syllables.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace mirvek::frontend {

namespace {

// Each initial ("-" for none) with the finals it takes.
constexpr const char *kTable[] = {
    "- a ai an ang ao e ei en eng er o ou",
    "b a ai an ang ao ei en eng i ian iao ie in ing o u",
    "p a ai an ang ao ei en eng i ian iao ie in ing o ou u",
    "m a ai an ang ao e ei en eng i ian iao ie in ing iu o ou u",
    "f a an ang ei en eng o ou u",
    "d a ai an ang ao e ei en eng i ia ian iao ie ing iu ong ou u uan ui un uo",
    "t a ai an ang ao e eng i ian iao ie ing ong ou u uan ui un uo",
    "n a ai an ang ao e ei en eng i ian iang iao ie in ing iu ong ou u uan un uo v ve",
    "l a ai an ang ao e ei eng i ia ian iang iao ie in ing iu ong ou u uan un uo v ve",
    "g a ai an ang ao e ei en eng ong ou u ua uai uan uang ui un uo",
    "k a ai an ang ao e ei en eng ong ou u ua uai uan uang ui un uo",
    "h a ai an ang ao e ei en eng ong ou u ua uai uan uang ui un uo",
    "j i ia ian iang iao ie in ing iong iu u uan ue un",
    "q i ia ian iang iao ie in ing iong iu u uan ue un",
    "x i ia ian iang iao ie in ing iong iu u uan ue un",
    "zh a ai an ang ao e ei en eng i ong ou u ua uai uan uang ui un uo",
    "ch a ai an ang ao e en eng i ong ou u ua uai uan uang ui un uo",
    "sh a ai an ang ao e ei en eng i ou u ua uai uan uang ui un uo",
    "r an ang ao e en eng i ong ou u uan ui un uo",
    "z a ai an ang ao e ei en eng i ong ou u uan ui un uo",
    "c a ai an ang ao e en eng i ong ou u uan ui un uo",
    "s a ai an ang ao e en eng i ong ou u uan ui un uo",
    "y a an ang ao e i in ing o ong ou u uan ue un",
    "w a ai an ang ei en eng o u",
};

// A unit longer than this can never be in either set, so the split never tries one.
constexpr std::size_t kLongest = 6; // zhuang

struct Inventory {
    std::unordered_set<std::string> complete;
    std::unordered_set<std::string> incomplete; // proper beginnings of a syllable

    Inventory() {
        for (std::string_view row : kTable) {
            const auto space = row.find(' ');
            // In the "-" row the finals stand alone as syllables, such as "ai" or "er".
            const std::string initial(row.substr(0, space) == "-" ? "" : row.substr(0, space));
            // Each step takes the text between one space and the next; for the last final, next is
            // npos and the substr count of npos runs it to the row's end.
            for (auto pos = space; pos != std::string_view::npos;) {
                const auto next = row.find(' ', pos + 1);
                const auto final = row.substr(pos + 1, next == std::string_view::npos ? next : next - pos - 1);
                complete.insert(initial + std::string(final));
                pos = next;
            }
        }
        // Prefixes have lengths 1 to size-1, so "zhuang" adds z, zh, zhu, zhua and zhuan; a prefix
        // that is also a syllable sits in both sets, and the complete set is checked first.
        for (const auto &syllable : complete) {
            for (std::size_t n = 1; n < syllable.size(); ++n) {
                incomplete.insert(syllable.substr(0, n));
            }
        }
    }
};

// A function-local static, built once on first use and shared by every later call.
const Inventory &inventory() {
    static const Inventory instance;
    return instance;
}

// The split of one stretch without apostrophes, or false when none exists.
bool spellStretch(std::string_view stretch, Spelling &out) {
    const auto &syllables = inventory();
    struct Best {
        // SIZE_MAX marks a prefix length that no sequence of units reaches yet.
        std::size_t units = SIZE_MAX;
        std::size_t incomplete = 0;
        std::size_t from = 0;
    };
    // best[i]: the best split of the first i letters.
    std::vector<Best> best(stretch.size() + 1);
    // An empty stretch is reachable at once and adds no text, so "a''b" keeps both typed
    // apostrophes.
    best[0].units = 0;
    for (std::size_t i = 0; i < stretch.size(); ++i) {
        if (best[i].units == SIZE_MAX) {
            continue;
        }
        // From each reachable position, every unit of up to six letters that is a syllable or the
        // start of one extends the split.
        for (std::size_t n = 1; n <= kLongest && i + n <= stretch.size(); ++n) {
            const std::string unit(stretch.substr(i, n));
            const bool complete = syllables.complete.count(unit) > 0;
            if (!complete && syllables.incomplete.count(unit) == 0) {
                continue;
            }
            const Best candidate{best[i].units + 1, best[i].incomplete + (complete ? 0 : 1), i};
            Best &slot = best[i + n];
            // For "xian" the single unit beats "xi'an" on count; on a full tie the earlier start,
            // found first, is kept.
            if (candidate.units < slot.units ||
                (candidate.units == slot.units && candidate.incomplete < slot.incomplete)) {
                slot = candidate;
            }
        }
    }
    // For example, a stretch starting with "i" or "v" fails, since no syllable in the table begins
    // with either letter.
    if (best.back().units == SIZE_MAX) {
        return false;
    }
    // The flag is combined with an AND, so an incomplete stretch clears it for the whole spelling.
    out.complete = out.complete && best.back().incomplete == 0;
    std::vector<std::string_view> units;
    // The from links run backward from the end, so the units are collected last first and then
    // written in reverse.
    for (std::size_t end = stretch.size(); end > 0; end = best[end].from) {
        units.push_back(stretch.substr(best[end].from, end - best[end].from));
    }
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        out.text += *unit;
        if (unit + 1 != units.rend()) {
            out.text += '\'';
        }
    }
    return true;
}

} // namespace

// Empty input gives empty text that counts as complete.
std::optional<Spelling> spellSyllables(std::string_view letters) {
    Spelling out;
    std::size_t start = 0;
    while (true) {
        const auto apostrophe = letters.find('\'', start);
        const auto stretch = letters.substr(start, apostrophe == std::string_view::npos ? apostrophe
                                                                                         : apostrophe - start);
        if (!spellStretch(stretch, out)) {
            return std::nullopt;
        }
        if (apostrophe == std::string_view::npos) {
            return out;
        }
        out.text += '\'';
        start = apostrophe + 1;
    }
}

} // namespace mirvek::frontend
