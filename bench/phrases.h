#pragma once
// The development sets the benchmarks measure on: lines of a phrase or word,
// a tab, its pinyin syllables separated by blanks, and perhaps a tab and more.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mirvek::bench {

struct Phrase {
    std::string hanzi;
    std::vector<std::string> syllables;
};

// Lines without a tab or without syllables are skipped; a missing file reads
// as no phrases, which each benchmark reports.
inline std::vector<Phrase> read_phrases(const std::string &path) {
    std::vector<Phrase> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        const auto end = line.find('\t', tab + 1);
        Phrase p{line.substr(0, tab), {}};
        std::istringstream pinyin(line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1));
        for (std::string s; pinyin >> s;) {
            p.syllables.push_back(s);
        }
        if (!p.syllables.empty()) {
            out.push_back(std::move(p));
        }
    }
    return out;
}

// How the phrase is typed: in full, as initials, or mixed, every other
// syllable from the second typed as its initial.
enum class Typing { Full, Initials, Mixed };

inline std::string typed(const Phrase &p, Typing how) {
    std::string out;
    for (std::size_t i = 0; i < p.syllables.size(); ++i) {
        const bool whole = how == Typing::Full || (how == Typing::Mixed && i % 2 == 0);
        out += whole ? p.syllables[i] : p.syllables[i].substr(0, 1);
    }
    return out;
}

inline std::string full_pinyin(const Phrase &p) { return typed(p, Typing::Full); }
inline std::string initials(const Phrase &p) { return typed(p, Typing::Initials); }
inline std::string mixed(const Phrase &p) { return typed(p, Typing::Mixed); }

} // namespace mirvek::bench
