#include "engine/ime_engine.h"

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

std::vector<std::string> parse_fuzzy_rules(std::string_view text) {
    std::vector<std::string> rules;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // A carriage return before the line feed is white space and goes with the trim.
        const std::string_view line = utf8::trim(text.substr(pos, end - pos));
        if (!line.empty() && line.front() != '#') {
            rules.emplace_back(line);
        }
        pos = end + 1;
    }
    return rules;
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
        fuzzy_rules = parse_fuzzy_rules(*text);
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
