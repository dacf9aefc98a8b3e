#pragma once
// `mirvek --shuangpin SCHEME`: typing shuangpin, in a session or a pipe.
#include <mirvek_ime.h>

#include <optional>
#include <string>

#include "frontend/composer.h"

namespace mirvek::cli {

// Reads keys in `scheme` from now on and turns shuangpin on in `options`:
// a built-in id (ziranma, xiaohe, ...), "settings" for the scheme the
// settings choose, or a scheme file's path. A file the engine refuses leaves
// Ziranma in force, with a warning saying why; an unknown id is an error,
// whose message is returned.
std::optional<std::string> use_shuangpin(mirvek_ime *e, const std::string &scheme, frontend::Options &options);

// The pinyin the keys read as in the scheme in effect ("zhong'guo").
std::string shuangpin_pinyin(mirvek_ime *e, const std::string &keys);

} // namespace mirvek::cli
