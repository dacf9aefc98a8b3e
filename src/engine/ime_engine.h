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

    // Replaces the fuzzy rules with the known rule names of a list separated
    // by commas or white space, in list order; returns how many were taken.
    std::size_t set_fuzzy_rules(std::string_view names);

    // Pinyin candidates for typed letters, ranked for display.
    std::vector<Candidate> query(std::string_view input) const;
    std::int32_t classify_input(std::string_view text) const;

    // Words typed as abbreviations, mixed readings or reading prefixes.
    std::vector<Candidate> query_phrase_mixed(std::string_view input) const;
    // Words that can cover input[start, end), for sentence decoding.
    std::vector<Candidate> span_hits(std::string_view input, std::size_t start, std::size_t end) const;
    std::vector<Decoded> decode(std::string_view input, int n) const;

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
    std::optional<lm::Model> language_model;  // absent: sentences are scored by word weights alone
    PunctState punct;
    std::uint8_t script_mode = 0;

private:
    explicit ImeEngine(CikuDb store) : db(std::move(store)) {}
};

} // namespace mirvek
