#include "db/jianpin.h"

#include "db/ciku_db.h"
#include "util/utf8.h"

namespace mirvek {

std::string to_jianpin(const std::vector<std::string> &syllables) {
    std::string out;
    for (const std::string &syllable : syllables) {
        if (!syllable.empty()) {
            out += syllable.front();
        }
    }
    return out;
}

std::string CikuDb::to_jianpin(std::string_view key) {
    const std::vector<std::string> split = Syllables().segment(key);
    if (!split.empty()) {
        return mirvek::to_jianpin(split);
    }
    // Nothing splits (zg, 123): the key's first character stands in, so the
    // word is still found under something.
    return std::string(key.substr(0, utf8::prefix_bytes(key, 1)));
}

} // namespace mirvek
