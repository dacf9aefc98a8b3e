/*
 * Reads the user's settings on top of the engine's defaults, then either pushes them into the
 * engine handle or prints or changes them for the CLI. Each entry point fills a fresh MirvekConfig
 * through read_settings, so every command sees the defaults overridden by the user's file.
 */
#include "settings.h"

#include <fcitx-utils/standardpath.h>
#include <nlohmann/json.hpp>

#include <iostream>

#include "engine.h"
#include "settings/mirvekconfig.h"

namespace mirvek::cli {
namespace {

// The user's settings over the defaults the handle read beside its dictionary.
void read_settings(mirvek_ime *e, MirvekConfig &config) {
    const frontend::Engine engine(frontend::linkedApi(), e);
    // Defaults go in first and the user's file second; the other order would let the engine's
    // defaults overwrite the user's choices.
    useEngineDefaults(config, engine.fuzzyRules(), engine.scriptMode());
    readUserFile(config);
}

std::string settings_file() {
    return fcitx::StandardPath::global().userDirectory(fcitx::StandardPath::Type::PkgConfig) + "/" + kConfigFile;
}

} // namespace

frontend::Options apply_settings(mirvek_ime *e) {
    MirvekConfig config;
    read_settings(e, config);
    // The fuzzy rules, the script mode (as the int the C API takes) and the custom phrase switch
    // all go to the same handle before the composer options are returned.
    mirvek_ime_set_fuzzy(e, enabledFuzzyRules(config).c_str());
    mirvek_ime_set_script(e, static_cast<int>(*config.scriptMode));
    frontend::Engine(frontend::linkedApi(), e).useCustomPhrases(*config.customPhrases);
    return composerOptions(config);
}

int config_show(mirvek_ime *e, const Args &a) {
    MirvekConfig config;
    read_settings(e, config);
    const auto values = settingValues(config);
    if (a.json) {
        // In JSON form each setting name becomes a key, with its value as shown in the text form.
        nlohmann::json object = nlohmann::json::object();
        for (const auto &[name, value] : values) {
            object[name] = value;
        }
        std::cout << object.dump() << '\n';
        return 0;
    }
    // The file's path is printed as a "#" line ahead of the name=value lines.
    std::cout << "# " << settings_file() << '\n';
    for (const auto &[name, value] : values) {
        std::cout << name << '=' << value << '\n';
    }
    return 0;
}

int config_set(mirvek_ime *e, const Args &a) {
    MirvekConfig config;
    read_settings(e, config);
    // A non-empty message means the key or value was refused; nothing is written in that case.
    if (const std::string error = setSetting(config, a.key, a.text); !error.empty()) {
        return fail(error + " (mirvek config lists the settings)");
    }
    if (!saveUserFile(config)) {
        return fail("cannot write " + settings_file());
    }
    // Only the changed setting is echoed, in the same name=value form that config show uses.
    for (const auto &[name, value] : settingValues(config)) {
        if (name == a.key) {
            std::cout << name << '=' << value << '\n';
        }
    }
    return 0;
}

} // namespace mirvek::cli
