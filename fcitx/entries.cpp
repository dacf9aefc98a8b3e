/*
 * Maps an entry's name to how it reads keys; any other name means pinyin without shuangpin.
 */
#include "entries.h"

namespace mirvek {

frontend::Options entryOptions(const std::string &entry, frontend::Options shared) {
    // This always overwrites shuangpin, whatever the shared settings held.
    shared.shuangpin = entry == kShuangpinEntry;
    return shared;
}

frontend::Method entryMethod(const std::string &entry) {
    return entry == kWubiEntry ? frontend::Method::Wubi : frontend::Method::Pinyin;
}

} // namespace mirvek
