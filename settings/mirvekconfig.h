// The input method's per-user settings, as Fcitx5 describes, shows and saves
// them (conf/mirvek.conf in the user's Fcitx5 configuration directory). The
// addon and the mirvek command share this one description and the file.
#ifndef MIRVEK_SETTINGS_MIRVEKCONFIG_H
#define MIRVEK_SETTINGS_MIRVEKCONFIG_H

#ifndef FCITX_GETTEXT_DOMAIN
#define FCITX_GETTEXT_DOMAIN "fcitx5-mirvek"
#endif

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fcitx-config/configuration.h>
#include <fcitx-config/enum.h>
#include <fcitx-config/option.h>
#include <fcitx-utils/i18n.h>
#include <fcitx-utils/key.h>

#include <mirvek_ime.h>

#include "frontend/composer.h"

namespace mirvek {

// The engine's script modes; Fcitx names them in the order of their values.
enum class ScriptMode {
    None = MIRVEK_IME_SCRIPT_NONE,
    Traditional = MIRVEK_IME_SCRIPT_TRADITIONAL,
    Simplified = MIRVEK_IME_SCRIPT_SIMPLIFIED
};
FCITX_CONFIG_ENUM_NAME_WITH_I18N(ScriptMode, N_("None"), N_("Traditional"), N_("Simplified"));

// The engine's built-in shuangpin schemes in the order of
// mirvek_ime_shuangpin_schemes, then the user's own file.
enum class ShuangpinScheme { Ziranma, Xiaohe, Microsoft, Sogou, Abc, Jiajia, Ziguang, Gbt34947, Custom };
FCITX_CONFIG_ENUM_NAME_WITH_I18N(ShuangpinScheme, N_("Ziranma"), N_("Xiaohe"), N_("Microsoft"), N_("Sogou"),
                                 N_("Zhineng ABC"), N_("Pinyin Jiajia"), N_("Ziguang"), N_("GB/T 34947"),
                                 N_("Custom"));

// One switch per fuzzy rule, named as MIRVEK_IME_FUZZY_RULES names the rule.
FCITX_CONFIGURATION(
    FuzzyConfig,
    fcitx::Option<bool> z_zh{this, "z_zh", "z ⇄ zh", true};
    fcitx::Option<bool> c_ch{this, "c_ch", "c ⇄ ch", true};
    fcitx::Option<bool> s_sh{this, "s_sh", "s ⇄ sh", true};
    fcitx::Option<bool> l_n{this, "l_n", "l ⇄ n", false};
    fcitx::Option<bool> f_h{this, "f_h", "f ⇄ h", false};
    fcitx::Option<bool> r_l{this, "r_l", "r ⇄ l", false};
    fcitx::Option<bool> k_g{this, "k_g", "k ⇄ g", false};
    fcitx::Option<bool> an_ang{this, "an_ang", "an ⇄ ang", false};
    fcitx::Option<bool> en_eng{this, "en_eng", "en ⇄ eng", false};
    fcitx::Option<bool> in_ing{this, "in_ing", "in ⇄ ing", false};
    fcitx::Option<bool> un_ong{this, "un_ong", "un ⇄ ong", false};
    fcitx::Option<bool> ai_an{this, "ai_an", "ai ⇄ an", false};
    fcitx::Option<bool> ian_iang{this, "ian_iang", "ian ⇄ iang", false};
    fcitx::Option<bool> uan_uang{this, "uan_uang", "uan ⇄ uang", false};

    std::array<fcitx::Option<bool> *, 14> rules() {
        return {&z_zh, &c_ch, &s_sh, &l_n, &f_h, &r_l, &k_g,
                &an_ang, &en_eng, &in_ing, &un_ong, &ai_an, &ian_iang, &uan_uang};
    })

FCITX_CONFIGURATION(
    MirvekConfig,
    fcitx::Option<int, fcitx::IntConstrain> pageSize{this, "PageSize", _("Candidates per page"), 5, {3, 10}};
    fcitx::Option<bool> sentenceFirst{this, "SentenceFirst", _("Offer the whole input as a sentence first"), true};
    fcitx::Option<int, fcitx::IntConstrain> sentences{this, "Sentences", _("Sentence readings of the whole input"), 2,
                                                      {1, 3}};
    fcitx::Option<bool> chinesePunctuation{this, "ChinesePunctuation", _("Chinese punctuation"), true};
    fcitx::KeyListOption punctuationHotkey{this, "PunctuationHotkey", _("Toggle Chinese punctuation"),
                                           {fcitx::Key("Control+period")}, fcitx::KeyListConstrain()};
    fcitx::KeyListOption scriptHotkey{this, "ScriptHotkey", _("Switch simplified/traditional output"),
                                      {fcitx::Key("Control+Shift+F")}, fcitx::KeyListConstrain()};
    fcitx::OptionWithAnnotation<ScriptMode, ScriptModeI18NAnnotation> scriptMode{
        this, "ScriptMode", _("Output conversion at start"), ScriptMode::None};
    fcitx::KeyListOption removeHotkey{this, "RemoveCandidateHotkey",
                                      _("Remove the highlighted candidate"),
                                      {fcitx::Key("Control+Delete")}, fcitx::KeyListConstrain()};
    fcitx::Option<bool> wubiAutoCommit{this, "WubiAutoCommit", _("Wubi: commit the only candidate of a full code"),
                                       true};
    fcitx::Option<bool> emoji{this, "Emoji", _("Emoji after the words that name them"), true};
    fcitx::Option<bool> customPhrases{this, "CustomPhrase", _("Custom phrases"), true};
    fcitx::Option<bool> showPinyin{this, "ShowPinyin", _("Show the pinyin of each candidate"), false};
    fcitx::KeyListOption firstCharacterHotkey{this, "FirstCharacterHotkey",
                                              _("Commit the first character of the highlighted word"),
                                              {fcitx::Key("bracketleft")},
                                              fcitx::KeyListConstrain({fcitx::KeyConstrainFlag::AllowModifierLess})};
    fcitx::KeyListOption lastCharacterHotkey{this, "LastCharacterHotkey",
                                             _("Commit the last character of the highlighted word"),
                                             {fcitx::Key("bracketright")},
                                             fcitx::KeyListConstrain({fcitx::KeyConstrainFlag::AllowModifierLess})};
    fcitx::Option<bool> prediction{this, "Prediction", _("Predict the next word after a commit"), false};
    fcitx::Option<int, fcitx::IntConstrain> predictionSize{this, "PredictionSize", _("Predicted words"), 10, {1, 20}};
    fcitx::Option<FuzzyConfig> fuzzy{this, "Fuzzy", _("Fuzzy pinyin")};
    fcitx::OptionWithAnnotation<ShuangpinScheme, ShuangpinSchemeI18NAnnotation> shuangpinScheme{
        this, "ShuangpinScheme", _("Shuangpin scheme"), ShuangpinScheme::Ziranma};
    fcitx::Option<bool> shuangpinShowsKeys{this, "ShuangpinShowKeys",
                                           _("Shuangpin: show the keys typed, not the pinyin"), false};)

// Where Fcitx5 keeps the file, relative to its configuration directories.
inline constexpr const char *kConfigFile = "conf/mirvek.conf";

// Makes what the engine read beside its dictionary (fuzzy.txt, traditional.txt)
// the defaults: what a setting is when the user's file does not say.
// Call it on a fresh configuration, before reading the user's file; without
// rules from the engine the built-in ones stay.
void useEngineDefaults(MirvekConfig &config, const std::optional<std::vector<std::string>> &fuzzyRules,
                       int scriptMode);

// Reads the user's file over the defaults. A missing file, lines that do not
// parse, unknown keys and values out of range leave those settings at their
// defaults; the file itself is never written here.
void readUserFile(MirvekConfig &config);
// Writes the whole configuration to the user's file, atomically; false when
// it cannot be written (the settings still hold in memory).
bool saveUserFile(const MirvekConfig &config);

// What the composition takes of the settings.
frontend::Options composerOptions(const MirvekConfig &config);

// The enabled fuzzy rules as the engine takes them: "z_zh c_ch s_sh".
std::string enabledFuzzyRules(const MirvekConfig &config);

// Settings by their path in the file ("PageSize", "Fuzzy/l_n"), as text.
std::vector<std::pair<std::string, std::string>> settingValues(const MirvekConfig &config);
// Sets one setting from text: booleans as true/false (or on/off, yes/no, 1/0),
// key lists as key names separated by blanks ("" for none). Returns an error
// message, empty on success; on error nothing changes.
std::string setSetting(MirvekConfig &config, const std::string &path, const std::string &value);

} // namespace mirvek

#endif
