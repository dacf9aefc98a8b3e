// The input methods this addon serves: one entry each, told apart by the
// unique name of its description file, sharing the engine, the settings and
// the composition code.
#ifndef MIRVEK_FCITX_ENTRIES_H
#define MIRVEK_FCITX_ENTRIES_H

#include <string>

#include "frontend/composer.h"

namespace mirvek {

inline constexpr const char *kShuangpinEntry = "mirvek-shuangpin";

// The composer's options for typing in the entry named `entry`: the shared
// settings, and how the entry reads the keys.
frontend::Options entryOptions(const std::string &entry, frontend::Options shared);

} // namespace mirvek

#endif
