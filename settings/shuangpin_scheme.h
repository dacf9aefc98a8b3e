// The shuangpin scheme the settings choose, as the engine takes it, for the
// Fcitx5 addon and the mirvek command alike.
#ifndef MIRVEK_SETTINGS_SHUANGPIN_SCHEME_H
#define MIRVEK_SETTINGS_SHUANGPIN_SCHEME_H

#include <string>

#include "frontend/engine.h"
#include "settings/mirvekconfig.h"

namespace mirvek {

// The user's own scheme: shuangpin.txt in mirvek's folder of the user's
// configuration directory ($XDG_CONFIG_HOME/mirvek/shuangpin.txt).
std::string userShuangpinFile();

// A built-in scheme's id ("ziranma"), or the user's file for Custom.
std::string shuangpinSource(ShuangpinScheme scheme);

// Sets a scheme (a built-in id or a file) in the engine. One the engine
// refuses (a broken file) leaves Ziranma in force; the answer is then why,
// naming the file and the line, and empty otherwise.
std::string applyShuangpinSource(const frontend::Engine &engine, const std::string &source);
// The same for the scheme the settings choose.
std::string applyShuangpinScheme(const frontend::Engine &engine, ShuangpinScheme scheme);

} // namespace mirvek

#endif
