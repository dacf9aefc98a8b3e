/*
 * Chooses the shuangpin scheme the engine reads keys with, and reads key strings as pinyin under
 * the scheme in effect. The scheme argument is one of three things: "settings", a file path (any
 * string containing '/'), or a built-in id. Only an unknown id is an error.
 */
#include "shuangpin.h"

#include <iostream>

#include "engine.h"
#include "frontend/shuangpin_input.h"
#include "settings/shuangpin_scheme.h"

namespace mirvek::cli {

std::optional<std::string> use_shuangpin(mirvek_ime *e, const std::string &scheme, frontend::Options &options) {
    const frontend::Engine engine(frontend::linkedApi(), e);
    std::string refused;
    if (scheme == "settings") {
        MirvekConfig config;
        readUserFile(config);
        refused = applyShuangpinScheme(engine, *config.shuangpinScheme);
    } else if (scheme.find('/') != std::string::npos) {
        refused = applyShuangpinSource(engine, scheme);
    } else if (const auto unknown = engine.setShuangpin(scheme)) {
        return *unknown + " (schemes: ziranma xiaohe microsoft sogou abc jiajia ziguang gbt34947, settings, or a "
                          "file's path)";
    }
    // A refused scheme from settings or a file is only a warning; shuangpin is still turned on
    // below.
    if (!refused.empty()) {
        std::cerr << "mirvek: " << refused << "; typing Ziranma instead\n";
    }
    options.shuangpin = true;
    return std::nullopt;
}

std::string shuangpin_pinyin(mirvek_ime *e, const std::string &keys) {
    return frontend::ShuangpinReading::read(frontend::Engine(frontend::linkedApi(), e), keys).pinyin();
}

} // namespace mirvek::cli
