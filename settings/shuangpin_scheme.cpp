/*
 * Maps a ShuangpinScheme to what the engine's setShuangpin takes, a built-in id or the user's
 * file, and applies it, falling back to Ziranma on refusal.
 */
#include "settings/shuangpin_scheme.h"

#include <fcitx-utils/standardpath.h>

namespace mirvek {

std::string userShuangpinFile() {
    return fcitx::StandardPath::global().userDirectory(fcitx::StandardPath::Type::Config) + "/mirvek/shuangpin.txt";
}

std::string shuangpinSource(ShuangpinScheme scheme) {
    static constexpr const char *kIds[] = {"ziranma", "xiaohe",  "microsoft", "sogou",
                                           "abc",     "jiajia",  "ziguang",   "gbt34947"};
    const auto index = static_cast<std::size_t>(scheme);
    // Ids follow the enum order; Custom, at index 8, falls past the table and yields the user's
    // file.
    return index < std::size(kIds) ? kIds[index] : userShuangpinFile();
}

std::string applyShuangpinSource(const frontend::Engine &engine, const std::string &source) {
    const auto refused = engine.setShuangpin(source);
    if (!refused) {
        return {};
    }
    // The fallback's own answer is not checked; the caller gets the first refusal.
    engine.setShuangpin(shuangpinSource(ShuangpinScheme::Ziranma));
    return *refused;
}

std::string applyShuangpinScheme(const frontend::Engine &engine, ShuangpinScheme scheme) {
    return applyShuangpinSource(engine, shuangpinSource(scheme));
}

} // namespace mirvek
