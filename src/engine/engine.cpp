/*
 * Builds an engine from the main dictionary path, finding the emoji table and the script mode file
 * in the same directory, and keeps the compositions it owns for separate input fields. Script mode
 * text maps to 1, 2, or 0 for no conversion, and sentence reading counts are clamped in the
 * settings every composition shares.
 */
#include "engine/engine.h"

#include <algorithm>
#include <filesystem>

#include "db/log.h"
#include "util/text_file.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

// After trimming, only ASCII letters are lowercased, so " Trad " becomes "trad" and yields 1; any
// word not listed yields 0.
std::uint8_t parse_script_mode(std::string_view text) {
    std::string word(utf8::trim(text));
    for (char &c : word) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const char *on : {"1", "on", "yes", "s2t", "true", "trad", "traditional"}) {
        if (word == on) {
            return 1;
        }
    }
    for (const char *simplified : {"2", "t2s", "simp", "simplified"}) {
        if (word == simplified) {
            return 2;
        }
    }
    return 0;
}

} // namespace

Result<std::unique_ptr<Engine>> Engine::create(const std::string &main_path) {
    auto lexicon = Lexicon::create(main_path);
    if (!lexicon) {
        return lexicon.failure();
    }
    std::unique_ptr<Engine> engine(
        new Engine(std::move(lexicon.value()), std::filesystem::path(main_path).replace_filename("emoji.tsv")));
    const std::filesystem::path mode_path = std::filesystem::path(main_path).replace_filename("traditional.txt");
    // When no text is read, the mode keeps its default of 0.
    if (const auto text = read_text_file(mode_path)) {
        engine->script_mode_ = parse_script_mode(*text);
        log_line("script mode = " + std::to_string(engine->script_mode_) + " (from " +
                 utf8::quoted(mode_path.string()) + ")");
    }
    return engine;
}

Composition &Engine::add_composition() {
    return *compositions_.emplace_back(std::make_unique<Composition>(*lexicon_, settings_));
}

// Matches by address, so the default composition, which is never stored in this list, gives false.
bool Engine::remove_composition(const Composition *composition) {
    const auto found = std::find_if(compositions_.begin(), compositions_.end(),
                                    [&](const auto &owned) { return owned.get() == composition; });
    if (found == compositions_.end()) {
        return false;
    }
    compositions_.erase(found);
    return true;
}

std::size_t Engine::set_sentence_readings(std::size_t count) {
    // A request of 0 becomes 1.
    settings_.sentence_readings = std::clamp<std::size_t>(count, 1, ComposeSettings::kMaxSentenceReadings);
    return settings_.sentence_readings;
}

} // namespace mirvek
