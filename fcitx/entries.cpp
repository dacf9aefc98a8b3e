#include "entries.h"

namespace mirvek {

frontend::Options entryOptions(const std::string &entry, frontend::Options shared) {
    shared.shuangpin = entry == kShuangpinEntry;
    return shared;
}

} // namespace mirvek
