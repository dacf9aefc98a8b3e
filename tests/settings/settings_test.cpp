// The per-user settings against the engine's public names.
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcitx-config/rawconfig.h>

#include <mirvek_ime.h>

#include "settings/mirvekconfig.h"

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A switch per rule, saved under the rule's own name, so the file and the
// engine's fuzzy.txt speak of the same rules.
TEST(FuzzySwitches, OneForEachRuleTheEngineNames) {
    std::istringstream published(MIRVEK_IME_FUZZY_RULES);
    const auto rules = sorted({std::istream_iterator<std::string>(published), std::istream_iterator<std::string>()});
    ASSERT_FALSE(rules.empty());

    mirvek::FuzzyConfig fuzzy;
    std::vector<std::string> switches;
    for (const auto *rule : fuzzy.rules()) {
        switches.push_back(rule->path());
    }
    EXPECT_EQ(sorted(switches), rules);

    fcitx::RawConfig saved;
    fuzzy.save(saved);
    EXPECT_EQ(sorted(saved.subItems()), rules);
}

// The composer sees keys as the characters they type: a character key with
// a modifier could never reach it as one, so it is left out.
TEST(CharacterOfWordKeys, TheKeysThatTypeACharacter) {
    const struct {
        const char *keys;
        std::u32string characters;
    } cases[] = {
        {"bracketleft", U"["},
        {"comma semicolon", U",;"},
        {"Control+bracketleft", U""},
        {"", U""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        mirvek::MirvekConfig config;
        EXPECT_EQ(mirvek::composerOptions(config).firstCharacterKeys, U"[");
        EXPECT_EQ(mirvek::composerOptions(config).lastCharacterKeys, U"]");
        ASSERT_EQ(mirvek::setSetting(config, "FirstCharacterHotkey", c.keys), "");
        EXPECT_EQ(mirvek::composerOptions(config).firstCharacterKeys, c.characters);
    }
}

} // namespace
