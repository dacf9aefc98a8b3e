/*
 * Bridges the Fcitx5 option tree of MirvekConfig to the engine, the user's file and a plain-text
 * interface. useEngineDefaults makes engine-supplied values the defaults; readUserFile then loads
 * the file over them and restores, rule by rule, any fuzzy switch the file omits or spoils;
 * saveUserFile writes the whole tree back. composerOptions and enabledFuzzyRules turn the loaded
 * values into what the composer and engine take. settingValues and setSetting show and change
 * single options by their file path as text, normalising booleans and key names into the raw form
 * the options unmarshall.
 */
#include "settings/mirvekconfig.h"

#include <algorithm>
#include <sstream>

#include <fcitx-config/iniparser.h>
#include <fcitx-config/rawconfig.h>
#include <fcitx-utils/standardpath.h>

namespace mirvek {
namespace {

constexpr const char *kFuzzyPrefix = "Fuzzy/";

bool contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The spellings of a switch people type, as the file writes them.
std::string booleanText(std::string value) {
    // Lower-cases byte by byte, so "YES" and "On" match; any other text passes on lowered, for the
    // Boolean option's unmarshall to accept or refuse.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char *on : {"true", "on", "yes", "1"}) {
        if (value == on) {
            return "True";
        }
    }
    for (const char *off : {"false", "off", "no", "0"}) {
        if (value == off) {
            return "False";
        }
    }
    return value;
}

size_t parts(const std::string &key) { return std::count(key.begin(), key.end(), '+') + 1; }

// A key list as the file holds it (0=Control+period, 1=...), normalised as
// the configuration tool writes keys; false when a name is not a key. The
// framework skips modifiers it does not know, so a key that loses a part
// on the way through is no key either.
bool keyListConfig(const std::string &text, fcitx::RawConfig &raw) {
    std::istringstream words(text);
    int index = 0;
    for (std::string word; words >> word; ++index) {
        if (word.rfind("Ctrl+", 0) == 0) {
            word.replace(0, 4, "Control");
        }
        const fcitx::Key key = fcitx::Key(word).normalize();
        // A name that loses a part, such as a modifier the parser drops, changes the count and
        // rejects the whole list.
        if (key.sym() == FcitxKey_None || parts(key.toString()) != parts(word)) {
            return false;
        }
        // Entries are numbered from 0 in input order; blank text yields no entries, which
        // unmarshalls as an empty list.
        raw.setValueByPath(std::to_string(index), key.toString());
    }
    return true;
}

// The characters of the keys that type one without a modifier: the
// composer sees those keys as the characters they type.
std::u32string keyCharacters(const fcitx::KeyList &keys) {
    std::u32string characters;
    for (const fcitx::Key &key : keys) {
        const auto character = fcitx::Key::keySymToUnicode(key.normalize().sym());
        // A key qualifies only when it has no modifier state after normalising and a character
        // above space, so "bracketleft" adds '[' while "Control+bracketleft" adds nothing.
        if (key.normalize().states() == fcitx::KeyStates() && character > ' ') {
            characters += static_cast<char32_t>(character);
        }
    }
    return characters;
}

bool isNumber(const std::string &text) {
    // Digits are searched from after a leading minus: "-12" and "7" pass, while "", "-" and "1-2"
    // do not.
    const size_t digits = text.find_first_not_of("0123456789", text.rfind('-', 0) == 0 ? 1 : 0);
    return !text.empty() && text != "-" && digits == std::string::npos;
}

// Every setting by its path in the file; the fuzzy switches are those of `fuzzy`.
std::vector<std::pair<std::string, fcitx::OptionBase *>> optionsByPath(MirvekConfig &config, FuzzyConfig &fuzzy) {
    std::vector<std::pair<std::string, fcitx::OptionBase *>> options;
    for (fcitx::OptionBase *option :
         std::initializer_list<fcitx::OptionBase *>{&config.pageSize, &config.sentenceFirst, &config.sentences, &config.chinesePunctuation,
                                                    &config.punctuationHotkey, &config.scriptHotkey, &config.scriptMode,
                                                    &config.removeHotkey, &config.shuangpinScheme,
                                                    &config.shuangpinShowsKeys}) {
        // Only options collected here can be found by setSetting; any other path is answered with
        // "no setting named".
        options.emplace_back(option->path(), option);
    }
    for (fcitx::OptionBase *option : std::initializer_list<fcitx::OptionBase *>{
             &config.emoji, &config.customPhrases, &config.showPinyin, &config.firstCharacterHotkey,
             &config.lastCharacterHotkey}) {
        options.emplace_back(option->path(), option);
    }
    for (fcitx::OptionBase *rule : fuzzy.rules()) {
        // Fuzzy rules are keyed by "Fuzzy/" plus the rule name and point into the caller's copy,
        // which must outlive the list.
        options.emplace_back(kFuzzyPrefix + rule->path(), rule);
    }
    return options;
}

} // namespace

void useEngineDefaults(MirvekConfig &config, const std::optional<std::vector<std::string>> &fuzzyRules,
                       int scriptMode) {
    if (fuzzyRules) {
        FuzzyConfig fuzzy;
        for (auto *rule : fuzzy.rules()) {
            rule->setValue(contains(*fuzzyRules, rule->path()));
        }
        config.fuzzy.setValue(fuzzy);
    }
    if (scriptMode >= MIRVEK_IME_SCRIPT_NONE && scriptMode <= MIRVEK_IME_SCRIPT_SIMPLIFIED) {
        config.scriptMode.setValue(static_cast<ScriptMode>(scriptMode));
    }
    // Making the current values the defaults is what lets readUserFile fall back to the engine's
    // values rather than the built-in ones.
    config.syncDefaultValueToCurrent();
}

void readUserFile(MirvekConfig &config) {
    fcitx::RawConfig raw;
    fcitx::readAsIni(raw, fcitx::StandardPath::Type::PkgConfig, kConfigFile);
    config.load(raw);
    // Loading rebuilds the fuzzy group from the built-in defaults: a rule the
    // file leaves out or spoils takes the engine's default instead.
    FuzzyConfig fuzzy = *config.fuzzy;
    FuzzyConfig defaults = config.fuzzy.defaultValue();
    const auto rules = fuzzy.rules();
    const auto defaultRules = defaults.rules();
    for (size_t i = 0; i < rules.size(); ++i) {
        const auto value = raw.get(kFuzzyPrefix + rules[i]->path());
        bool on = false;
        // A rule counts as given only if its key exists and parses as a boolean; otherwise it
        // takes the default at the same index of the aligned rule arrays.
        if (!value || !fcitx::unmarshallOption(on, *value, false)) {
            rules[i]->setValue(defaultRules[i]->value());
        }
    }
    config.fuzzy.setValue(fuzzy);
}

bool saveUserFile(const MirvekConfig &config) {
    return fcitx::safeSaveAsIni(config, fcitx::StandardPath::Type::PkgConfig, kConfigFile);
}

frontend::Options composerOptions(const MirvekConfig &config) {
    frontend::Options options;
    options.pageSize = static_cast<std::size_t>(*config.pageSize);
    options.chinesePunctuation = *config.chinesePunctuation;
    options.sentenceFirst = *config.sentenceFirst;
    options.sentences = static_cast<std::size_t>(*config.sentences);
    options.shuangpinShowsKeys = *config.shuangpinShowsKeys;
    options.wubiAutoCommit = *config.wubiAutoCommit;
    options.emoji = *config.emoji;
    options.customPhrases = *config.customPhrases;
    options.showPinyin = *config.showPinyin;
    options.firstCharacterKeys = keyCharacters(*config.firstCharacterHotkey);
    options.lastCharacterKeys = keyCharacters(*config.lastCharacterHotkey);
    options.prediction = *config.prediction;
    options.predictionSize = static_cast<std::size_t>(*config.predictionSize);
    return options;
}

std::string enabledFuzzyRules(const MirvekConfig &config) {
    FuzzyConfig fuzzy = *config.fuzzy;
    std::string names;
    for (const auto *rule : fuzzy.rules()) {
        if (rule->value()) {
            names += (names.empty() ? "" : " ") + rule->path();
        }
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> settingValues(const MirvekConfig &config) {
    fcitx::RawConfig raw;
    config.save(raw);
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto &name : raw.subItems()) {
        const auto item = raw.get(name);
        // The fuzzy group is flattened into one entry per rule, such as "Fuzzy/l_n" with its
        // stored text.
        if (name + "/" == kFuzzyPrefix) {
            for (const auto &rule : item->subItems()) {
                values.emplace_back(kFuzzyPrefix + rule, item->get(rule)->value());
            }
            continue;
        }
        std::string text = item->value();
        // Key lists are stored as numbered sub-items, so their values join with spaces into one
        // line, "Control+period Control+comma" for two keys.
        for (const auto &index : item->subItems()) {
            text += (text.empty() ? "" : " ") + item->get(index)->value();
        }
        values.emplace_back(name, text);
    }
    return values;
}

std::string setSetting(MirvekConfig &config, const std::string &path, const std::string &value) {
    // Works on a copy of the fuzzy group: a fuzzy target changes in the copy, which is written
    // back only after unmarshall succeeds, and every error returns before that write.
    FuzzyConfig fuzzy = *config.fuzzy;
    const auto options = optionsByPath(config, fuzzy);
    const auto found = std::find_if(options.begin(), options.end(), [&](const auto &o) { return o.first == path; });
    if (found == options.end()) {
        return "no setting named " + path;
    }
    fcitx::OptionBase *target = found->second;
    fcitx::RawConfig raw;
    const std::string type = target->typeString();
    if (type == "Boolean") {
        raw.setValue(booleanText(value));
    } else if (type == "List|Key") {
        if (!keyListConfig(value, raw)) {
            return path + ": not a key name in \"" + value + "\" (for example Control+Shift+F)";
        }
    } else if (type == "Integer" && !isNumber(value)) {
        return path + ": \"" + value + "\" is not a number";
    } else {
        raw.setValue(value);
    }
    // Unmarshalls non-partially, so the option's own constraint has the last word: a page size of
    // 42 passes isNumber but is refused here.
    if (!target->unmarshall(raw, false)) {
        return "\"" + value + "\" is not a valid value for " + path;
    }
    // Written back on every success; for a setting outside the fuzzy group this stores the
    // unchanged copy.
    config.fuzzy.setValue(fuzzy);
    return {};
}

} // namespace mirvek
