#include "engine/ime_engine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "db/log.h"
#include "util/utf8.h"

namespace mirvek {
namespace {

std::optional<std::string> read_text_file(const std::filesystem::path &path) {
    // A read error (say, a directory in the file's place) makes the file
    // unreadable rather than empty: an empty rules file would turn the
    // default fuzzy rules off.
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char chunk[1 << 14];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, n);
    }
    if (std::ferror(file.get())) {
        return std::nullopt;
    }
    if (!utf8::is_valid(text)) {
        return std::nullopt;
    }
    return text;
}

// fuzzy.txt lists rule names as mirvek_ime_set_fuzzy takes them, a '#'
// beginning a comment that runs to the end of its line.
std::string without_comments(std::string_view text) {
    std::string kept;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        kept.append(line.substr(0, line.find('#'))).push_back('\n');
        pos = end + 1;
    }
    return kept;
}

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

Result<std::unique_ptr<ImeEngine>> ImeEngine::create(const std::string &main_path) {
    auto store = CikuDb::open(main_path);
    if (!store) {
        return store.failure();
    }
    std::unique_ptr<ImeEngine> engine(new ImeEngine(std::move(store.value())));
    engine->load_config(main_path);
    engine->set_language_model(lm::open_beside(main_path));
    return engine;
}

void ImeEngine::load_config(const std::string &main_path) {
    namespace fs = std::filesystem;
    const fs::path fuzzy_path = fs::path(main_path).replace_filename("fuzzy.txt");
    if (const auto text = read_text_file(fuzzy_path)) {
        set_fuzzy_rules(without_comments(*text));
        // The rules in effect, so a misspelt name shows by its absence.
        std::string list = "[";
        for (std::size_t i = 0; i < fuzzy_rules.size(); ++i) {
            list += (i ? ", " : "") + utf8::quoted(fuzzy_rules[i]);
        }
        list += "]";
        log_line("fuzzy rules from " + utf8::quoted(fuzzy_path.string()) + ": " + list);
    } else {
        fuzzy_rules = {"z_zh", "c_ch", "s_sh"};
    }

    const fs::path mode_path = fs::path(main_path).replace_filename("traditional.txt");
    if (const auto text = read_text_file(mode_path)) {
        script_mode = parse_script_mode(*text);
        log_line("script mode = " + std::to_string(script_mode) + " (from " + utf8::quoted(mode_path.string()) + ")");
    }
}

} // namespace mirvek
