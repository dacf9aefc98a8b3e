/*
 * Lists, adds and removes custom phrases in the file whose path the engine reports. Each command
 * asks for that path first and fails with a hint about HOME and XDG_CONFIG_HOME when there is
 * none. Engine answers are copied out with take, and failures add the engine's last error when
 * there is one. Phrases spanning several lines are printed with each newline written as the two
 * characters \n.
 */
#include "phrases.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <optional>

#include "engine.h"

namespace mirvek::cli {
namespace {

std::optional<std::string> phrase_file() { return take(mirvek_ime_custom_phrase_path()); }

int no_file() { return fail("no folder for the custom phrases: set HOME or XDG_CONFIG_HOME"); }

int engine_failure(mirvek_ime *e, const std::string &what) {
    const auto why = take(mirvek_ime_last_error(e));
    return fail(why && !why->empty() ? what + ": " + *why : what);
}

// A phrase of several lines on one line of the listing.
std::string one_line(std::string text) {
    // Stepping past the two inserted characters keeps the search from finding the same spot again:
    // "a\nb" becomes "a\\nb" with one replacement.
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) {
        text.replace(at, 1, "\\n");
    }
    return text;
}

} // namespace

int phrase_list(mirvek_ime *e, const Args &a) {
    const auto path = phrase_file();
    if (!path) {
        return no_file();
    }
    const auto phrases = take(mirvek_ime_custom_phrase_list(e, path->c_str()));
    const auto problems = take(mirvek_ime_custom_phrase_problems(e, path->c_str()));
    // If either answer is missing, the command fails before anything is printed.
    if (!phrases || !problems) {
        return engine_failure(e, "cannot read " + *path);
    }
    // Lines the engine skipped are reported on standard error, even under --json, so standard
    // output holds only the phrases.
    for (const auto &problem : nlohmann::json::parse(*problems)) {
        std::cerr << "mirvek: " << *path << ":" << problem.at("line").get<std::size_t>() << ": "
                  << problem.at("problem").get<std::string>() << " (skipped)\n";
    }
    if (a.json) {
        std::cout << *phrases << '\n';
        return 0;
    }
    for (const auto &phrase : nlohmann::json::parse(*phrases)) {
        std::cout << phrase.at("key").get<std::string>() << '\t' << phrase.at("order").get<int>() << '\t'
                  << one_line(phrase.at("phrase").get<std::string>()) << '\n';
    }
    return 0;
}

int phrase_add(mirvek_ime *e, const Args &a) {
    const auto path = phrase_file();
    if (!path) {
        return no_file();
    }
    // Only a return of 1 counts as success.
    if (mirvek_ime_custom_phrase_add(e, path->c_str(), a.key.c_str(), a.order, a.text.c_str()) != 1) {
        return engine_failure(e, "could not add the phrase");
    }
    std::cout << (a.json ? "1" : "added " + a.key + "," + std::to_string(a.order) + "=" + one_line(a.text)) << '\n';
    return 0;
}

int phrase_remove(mirvek_ime *e, const Args &a) {
    const auto path = phrase_file();
    if (!path) {
        return no_file();
    }
    const std::int32_t removed = mirvek_ime_custom_phrase_remove(e, path->c_str(), a.key.c_str(), a.text.c_str());
    // A negative count is an engine failure, 0 means no phrase matched, and a positive count is
    // how many were removed.
    if (removed < 0) {
        return engine_failure(e, "could not remove the phrase");
    }
    if (removed == 0) {
        return fail("no phrase " + one_line(a.text) + " under " + a.key + " in " + *path);
    }
    std::cout << (a.json ? std::to_string(removed) : "removed " + std::to_string(removed)) << '\n';
    return 0;
}

} // namespace mirvek::cli
