#pragma once
// One engine handle's whole state and its operations. A handle is used by one
// thread at a time; only the punctuation state has a lock of its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/ciku_db.h"
#include "engine/candidates.h"
#include "engine/compose.h"
#include "lattice/lattice.h"
#include "lm/model.h"
#include "punct/punct.h"
#include "syllable/syllables.h"
#include "util/result.h"

namespace mirvek {

class ImeEngine {
public:
    // Opens the store for the main dictionary at `main_path`; the fuzzy rules
    // and the script mode are read separately from the files beside it.
    static Result<std::unique_ptr<ImeEngine>> create(const std::string &main_path);

    // Reads fuzzy.txt and traditional.txt beside the main dictionary.
    void load_config(const std::string &main_path);

    // Pinyin candidates for typed letters, ranked for display.
    std::vector<Candidate> query(std::string_view input) const;
    // The same list without its last resort: empty, not the first syllable's
    // characters, when nothing reads the whole input.
    std::vector<Candidate> query_words(std::string_view input) const;
    std::int32_t classify_input(std::string_view text) const;

    // Words typed as abbreviations, mixed readings or reading prefixes.
    std::vector<Candidate> query_phrase_mixed(std::string_view input) const;
    // Words that can cover input[start, end), for sentence decoding.
    std::vector<Candidate> span_hits(std::string_view input, std::size_t start, std::size_t end) const;
    // Words that can cover `span`, read as `syllable_count` whole syllables
    // or, without a count, as initials and syllables mixed.
    std::vector<Candidate> span_words(std::string_view span, std::optional<std::size_t> syllable_count) const;
    std::vector<Decoded> decode(std::string_view input, int n) const;
    // Candidates for a whole input typed so far, best first: the sentence
    // reading, words reading all of it, words reading a leading part. Reuses
    // what the previous call on this handle looked up and decoded.
    std::vector<ComposeCandidate> compose(std::string_view input);

    std::vector<Candidate> query_t9(std::string_view digits) const;
    std::vector<Candidate> query_wubi(std::string_view code) const;

    Status user_add(std::string_view key, std::string_view word) const;
    Result<std::int64_t> user_remove(std::string_view key, std::string_view word) const;
    Status user_clear() const;
    // Drops blacklisted texts and lifts whitelisted ones.
    CandidateMap apply_blacklist_whitelist(CandidateMap map) const;

    std::string to_script(std::string_view text) const;
    std::optional<std::string> punct_map(char32_t code_point, bool reset) { return punct.map(code_point, reset); }

    Syllables syllables;
    std::vector<std::string> fuzzy_rules;
    CikuDb db;
    // Absent: sentences are scored by word weights alone.
    const std::optional<lm::Model> &language_model() const { return language_model_; }
    // Replaces the model; what compose decoded with the old one is dropped.
    void set_language_model(std::optional<lm::Model> model);
    PunctState punct;
    std::uint8_t script_mode = 0;

private:
    explicit ImeEngine(CikuDb store) : db(std::move(store)) {}
    // The query's words and the taught words for `letters`, remembered.
    const ComposeMemory::Reading &reading_of(std::string_view letters);

    std::optional<lm::Model> language_model_;
    ComposeMemory compose_memory_;
};

} // namespace mirvek
