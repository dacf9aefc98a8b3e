#pragma once
// What one C handle holds: the lexicon its compositions share, the settings
// they follow, the compositions themselves (one for the exports that take
// the handle alone, and those the front ends make per input field), the
// script conversion and the punctuation state. Used by one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/composition.h"
#include "lexicon/lexicon.h"
#include "phrases/custom_phrases.h"
#include "phrases/emoji.h"
#include "punct/punct.h"
#include "wubi/wubi_typing.h"
#include "util/result.h"

namespace mirvek {

class Engine {
public:
    // The lexicon of the main dictionary at `main_path`, with the script
    // mode read from traditional.txt beside it.
    static Result<std::unique_ptr<Engine>> create(const std::string &main_path);

    Lexicon &lexicon() { return *lexicon_; }
    const Lexicon &lexicon() const { return *lexicon_; }
    // The composition of the exports that name no composition.
    Composition &composition() { return default_composition_; }
    WubiTyping &wubi() { return wubi_; }

    // A composition of its own for one input field, owned by the engine.
    Composition &add_composition();
    // Destroys a composition made by add_composition; false, with nothing
    // done, for any other.
    bool remove_composition(const Composition *composition);

    // Clamped to [1, ComposeSettings::kMaxSentenceReadings]; returns the
    // count now in effect, for every composition.
    std::size_t set_sentence_readings(std::size_t count);

    std::string to_script(std::string_view text) const;
    std::uint8_t current_script() const { return script_mode_; }
    // Any mode but 1 and 2 means no conversion.
    void set_script(int mode);
    std::uint8_t cycle_script();

    std::optional<std::string> punct_map(char32_t code_point, bool reset) { return punct_.map(code_point, reset); }
    void punct_reset() { punct_.reset(); }

    // Emoji after words, from emoji.tsv beside the dictionary.
    phrases::EmojiTable &emoji() { return emoji_; }
    phrases::CustomPhrases &custom_phrases() { return custom_phrases_; }

private:
    Engine(std::unique_ptr<Lexicon> lexicon, std::filesystem::path emoji_path)
        : lexicon_(std::move(lexicon)), default_composition_(*lexicon_, settings_), wubi_(*lexicon_),
          emoji_(std::move(emoji_path)) {}

    std::unique_ptr<Lexicon> lexicon_;
    ComposeSettings settings_;
    Composition default_composition_;
    std::vector<std::unique_ptr<Composition>> compositions_;
    WubiTyping wubi_;
    PunctState punct_;
    std::uint8_t script_mode_ = 0;
    phrases::EmojiTable emoji_;
    phrases::CustomPhrases custom_phrases_;
};

} // namespace mirvek
