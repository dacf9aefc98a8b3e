// The input methods this addon serves: one entry each, told apart by the
// unique name of its description file, sharing the engine, the settings and
// the composition code.
#ifndef MIRVEK_FCITX_ENTRIES_H
#define MIRVEK_FCITX_ENTRIES_H

#include <string>

#include "frontend/composer.h"

namespace mirvek {

inline constexpr const char *kShuangpinEntry = "mirvek-shuangpin";
inline constexpr const char *kWubiEntry = "mirvek-wubi";

// The composer's options for typing in the entry named `entry`: the shared
// settings, and how the entry reads the keys.
frontend::Options entryOptions(const std::string &entry, frontend::Options shared);
// How the entry named `entry` reads letters: as Wubi codes or as pinyin.
frontend::Method entryMethod(const std::string &entry);

} // namespace mirvek

#endif
