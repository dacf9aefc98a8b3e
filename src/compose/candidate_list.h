#pragma once
// The candidates composing offers, and the list that collects them.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace mirvek {

struct ComposeCandidate {
    enum class Kind { Sentence, Word, Prefix };
    Kind kind = Kind::Word;
    std::size_t len = 0; // bytes of the input, from its start, the candidate stands for
    std::string word;
    bool operator==(const ComposeCandidate &) const = default;
};

const char *kind_name(ComposeCandidate::Kind kind);

// Collects candidates in order, each text once per length, never an empty
// or a blacklisted one.
class CandidateList {
public:
    explicit CandidateList(const std::unordered_set<std::string> &blacklist) : blacklist_(blacklist) {}

    void add(ComposeCandidate::Kind kind, std::size_t len, const std::string &word) {
        if (!word.empty() && !blacklist_.count(word) && seen_.insert(seen_key(len, word)).second) {
            list_.push_back({kind, len, word});
        }
    }
    bool has(std::size_t len, const std::string &word) const { return seen_.count(seen_key(len, word)) > 0; }
    bool empty() const { return list_.empty(); }
    std::vector<ComposeCandidate> take() { return std::move(list_); }

private:
    static std::string seen_key(std::size_t len, const std::string &word) {
        return std::to_string(len).append(1, '\0').append(word);
    }

    const std::unordered_set<std::string> &blacklist_;
    std::vector<ComposeCandidate> list_;
    std::unordered_set<std::string> seen_;
};

} // namespace mirvek
