#include "mirvek.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include <fcitx-utils/key.h>
#include <fcitx-utils/keysym.h>
#include <fcitx-utils/log.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/statusarea.h>
#include <fcitx/text.h>

#include "entries.h"
#include "launchhelper.h"
#include "frontend/shuangpin_input.h"
#include "settings/shuangpin_scheme.h"

namespace mirvek {

namespace {

constexpr const char *kDefaultHome = "/usr/lib/fcitx5/mirvek";

bool hasCommandModifier(const fcitx::Key &key) {
    return key.states().testAny(fcitx::KeyStates{
        fcitx::KeyState::Ctrl, fcitx::KeyState::Alt, fcitx::KeyState::Super});
}

// Shift, Control, Caps Lock, Meta, Alt, Super and Hyper; AltGr
// (ISO_Level3_Shift) and the other level and group keys; Num Lock.
bool isModifierKey(fcitx::KeySym sym) {
    return (sym >= FcitxKey_Shift_L && sym <= FcitxKey_Hyper_R) ||
           (sym >= FcitxKey_ISO_Lock && sym <= FcitxKey_ISO_Level5_Lock) ||
           sym == FcitxKey_Mode_switch || sym == FcitxKey_Num_Lock;
}

// Keys as the settings hold them may be written by hand (Control+Alt+t);
// the framework delivers them normalised (Control+Alt+T).
bool matchesAny(const fcitx::Key &key, const fcitx::KeyList &keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const fcitx::Key &k) {
        return key.check(k.normalize());
    });
}

// The composer's view of a key press; the hotkeys are the user's.
frontend::Key translate(const fcitx::KeyEvent &keyEvent,
                        const MirvekConfig &config) {
    using Kind = frontend::Key::Kind;
    const fcitx::Key key = keyEvent.key();
    const struct {
        const fcitx::KeyList &keys;
        Kind kind;
    } hotkeys[] = {
        {*config.scriptHotkey, Kind::CycleScript},
        {*config.punctuationHotkey, Kind::TogglePunctuation},
        {*config.removeHotkey, Kind::RemoveCandidate},
    };
    for (const auto &hotkey : hotkeys) {
        if (matchesAny(key, hotkey.keys)) {
            return {hotkey.kind, 0};
        }
    }
    // Before the command modifiers: Shift pressed while Ctrl is held carries
    // Ctrl too.
    if (isModifierKey(key.sym())) {
        return {Kind::Modifier, 0};
    }
    if (hasCommandModifier(key)) {
        return {Kind::Command, 0};
    }
    const struct {
        fcitx::KeySym sym;
        Kind kind;
    } named[] = {
        {FcitxKey_space, Kind::Space},         {FcitxKey_Return, Kind::Return},
        {FcitxKey_BackSpace, Kind::BackSpace}, {FcitxKey_Escape, Kind::Escape},
        {FcitxKey_Page_Up, Kind::PageUp},      {FcitxKey_Page_Down, Kind::PageDown},
        {FcitxKey_Up, Kind::Up},               {FcitxKey_Down, Kind::Down},
    };
    for (const auto &entry : named) {
        if (key.check(entry.sym)) {
            return {entry.kind, 0};
        }
    }
    if (!key.isSimple()) {
        return {Kind::Other, 0};
    }
    char32_t chr = fcitx::Key::keySymToUnicode(key.sym());
    const bool lower = chr >= 'a' && chr <= 'z';
    const bool upper = chr >= 'A' && chr <= 'Z';
    // The framework folds Shift into the key symbol (Shift+a arrives as A
    // or a, without Shift), so a held Shift only shows in the raw key. An
    // upper-case letter without it (Caps Lock) is not one the user shifted.
    if (lower || upper) {
        if (keyEvent.rawKey().states().test(fcitx::KeyState::Shift)) {
            return {Kind::Character, lower ? chr - 'a' + 'A' : chr};
        }
        if (upper) {
            return {Kind::Other, 0};
        }
    }
    return {Kind::Character, chr};
}

// The word, then its comment set apart (Fcitx5 5.0 candidates have no
// comment of their own).
fcitx::Text candidateText(const frontend::Choice &choice) {
    fcitx::Text text(choice.word);
    if (!choice.comment.empty()) {
        text.append(" " + choice.comment, fcitx::TextFormatFlag::DontCommit);
    }
    return text;
}

} // namespace

MirvekCandidateWord::MirvekCandidateWord(MirvekEngineAddon *addon,
                                         const frontend::Choice &choice,
                                         size_t index)
    : fcitx::CandidateWord(candidateText(choice)), addon_(addon),
      index_(index) {}

void MirvekCandidateWord::select(fcitx::InputContext *inputContext) const {
    addon_->selectCandidate(inputContext, index_);
}

MirvekEngineAddon::MirvekEngineAddon(fcitx::Instance *instance)
    : instance_(instance) {
    instance_->inputContextManager().registerProperty("mirvekState",
                                                      &factory_);

    // An empty MIRVEK_IME_HOME is honoured too: the files are then looked up
    // in the root directory.
    const char *home = std::getenv("MIRVEK_IME_HOME");
    const std::string engineHome = home ? home : kDefaultHome;
    engine_.open(engineHome + "/libmirvek_ime.so", engineHome + "/ciku.db");
    useEngineDefaults(config_, engine_.engine().fuzzyRules(),
                      engine_.engine().scriptMode());
    readUserFile(config_);
    applyConfig(true);

    auto &ui = instance_->userInterfaceManager();
    setupAction(ui, dictAction_, "mirvek-dict", "词库管理", "mirvek_dict");
    setupAction(ui, symbolsAction_, "mirvek-sym", "符号大全",
                "mirvek_symbols");
    setupAction(ui, voiceAction_, "mirvek-voice", "语音听写", "mirvek_voice");
    setupAction(ui, aboutAction_, "mirvek-about", "关于 / 反馈",
                "mirvek_about");
    setupAction(ui, openApiAction_, "mirvek-openapi", "开放 API",
                "mirvek_openapi_ui");
    // Companions that run in the background ship on their own, if at all.
    for (const char *companion : {"mirvek_voice", "mirvek_openapi"}) {
        if (helperInstalled(companion)) {
            launchHelper(companion, "--start");
        }
    }

    scriptAction_ = std::make_unique<fcitx::SimpleAction>();
    scriptAction_->setShortText("简繁输出");
    scriptAction_->connect<fcitx::SimpleAction::Activated>(
        [this](fcitx::InputContext *ic) { cycleScriptAction(ic); });
    ui.registerAction("mirvek-script", scriptAction_.get());

    shuangpinAction_ = std::make_unique<fcitx::SimpleAction>();
    ui.registerAction("mirvek-shuangpin", shuangpinAction_.get());
    useShuangpinScheme();
}

// Members go in reverse order: the actions, the state factory, then the
// engine, which frees its handle and unloads the library.
MirvekEngineAddon::~MirvekEngineAddon() = default;

void MirvekEngineAddon::setupAction(
    fcitx::UserInterfaceManager &uiManager,
    std::unique_ptr<fcitx::SimpleAction> &actionSlot, const std::string &name,
    const std::string &label, const std::string &program) {
    actionPrograms_.erase(actionSlot.get());
    actionSlot = std::make_unique<fcitx::SimpleAction>();
    actionPrograms_[actionSlot.get()] = program;
    actionSlot->setShortText(label);
    actionSlot->connect<fcitx::SimpleAction::Activated>(
        [program](fcitx::InputContext *) { launchHelper(program, nullptr); });
    uiManager.registerAction(name, actionSlot.get());
}

void MirvekEngineAddon::activate(const fcitx::InputMethodEntry &entry,
                                 fcitx::InputContextEvent &event) {
    followEntry(entry, event.inputContext());
    auto &statusArea = event.inputContext()->statusArea();
    if (entry.uniqueName() == kShuangpinEntry) {
        statusArea.addAction(fcitx::StatusGroup::InputMethod,
                             shuangpinAction_.get());
    }
    for (auto *action : {dictAction_.get(), symbolsAction_.get(),
                         voiceAction_.get(), scriptAction_.get(),
                         openApiAction_.get(), aboutAction_.get()}) {
        // A menu entry whose program is not installed could never do anything.
        const auto program = actionPrograms_.find(action);
        if (program == actionPrograms_.end() || helperInstalled(program->second)) {
            statusArea.addAction(fcitx::StatusGroup::InputMethod, action);
        }
    }
}

// Leaving the input method, the composition goes out as Fcitx5's own
// pinyin sends it: to another input method, the picked words and the letters
// as typed; on losing focus, the text shown inline, which the framework (or
// the application itself) commits when the application showed it.
void MirvekEngineAddon::deactivate(const fcitx::InputMethodEntry &entry,
                                   fcitx::InputContextEvent &event) {
    auto *ic = event.inputContext();
    auto &c = composer(ic);
    if (c.composesWholeInput() && c.composing()) {
        if (event.type() == fcitx::EventType::InputContextSwitchInputMethod) {
            ic->commitString(c.typedText());
        } else if (event.type() == fcitx::EventType::InputContextFocusOut &&
                   ic->inputPanel().clientPreedit().toStringForCommit().empty()) {
            ic->commitString(c.bestText());
        }
    }
    reset(entry, event);
}

void MirvekEngineAddon::reset(const fcitx::InputMethodEntry &,
                              fcitx::InputContextEvent &event) {
    auto *ic = event.inputContext();
    composer(ic).abandon();
    show(ic);
}

void MirvekEngineAddon::setConfig(const fcitx::RawConfig &config) {
    const ScriptMode scriptMode = *config_.scriptMode;
    config_.load(config, true);
    // Unwritable, the settings still hold until Fcitx5 stops.
    saveUserFile(config_);
    // The scheme first: the compositions in progress are read again in the
    // one now in force.
    useShuangpinScheme();
    applyConfig(*config_.scriptMode != scriptMode);
}

// Also how an edited shuangpin.txt is read again.
void MirvekEngineAddon::reloadConfig() {
    const ScriptMode scriptMode = *config_.scriptMode;
    readUserFile(config_);
    useShuangpinScheme();
    applyConfig(*config_.scriptMode != scriptMode);
}

void MirvekEngineAddon::useShuangpinScheme() {
    const auto &engine = engine_.engine();
    const std::string refused =
        applyShuangpinScheme(engine, *config_.shuangpinScheme);
    const auto scheme = frontend::shuangpinInEffect(engine);
    const std::string name = scheme ? scheme->name : std::string();
    if (refused.empty()) {
        shuangpinAction_->setShortText("双拼：" + name);
        shuangpinAction_->setLongText("");
    } else {
        FCITX_ERROR() << "shuangpin scheme not used: " << refused;
        shuangpinAction_->setShortText("双拼：" + name + "（自定义方案有误）");
        shuangpinAction_->setLongText(refused);
    }
    shuangpinAction_->update(nullptr);
}

void MirvekEngineAddon::applyConfig(bool scriptModeChanged) {
    const auto &engine = engine_.engine();
    engine.setFuzzyRules(enabledFuzzyRules(config_));
    engine.useCustomPhrases(*config_.customPhrases);
    if (scriptModeChanged) {
        engine.setScript(static_cast<int>(*config_.scriptMode));
    }
    options_ = composerOptions(config_);
    instance_->inputContextManager().foreach(
        [this](fcitx::InputContext *ic) {
            auto &c = composer(ic);
            c.setOptions(
                entryOptions(ic->propertyFor(&factory_)->entry, options_));
            // A composition read again under the new settings shows at once.
            if (c.composing()) {
                show(ic);
            }
            return true;
        });
}

void MirvekEngineAddon::followEntry(const fcitx::InputMethodEntry &entry,
                                    fcitx::InputContext *inputContext) {
    auto *state = inputContext->propertyFor(&factory_);
    if (state->entry != entry.uniqueName()) {
        state->entry = entry.uniqueName();
        state->composer.setOptions(entryOptions(state->entry, options_));
        state->composer.setMethod(entryMethod(state->entry));
    }
}

frontend::Composer &
MirvekEngineAddon::composer(fcitx::InputContext *inputContext) {
    auto &composer = inputContext->propertyFor(&factory_)->composer;
    // Nothing typed into a password or otherwise sensitive field is learned;
    // a field may become one at any time.
    composer.setLearning(!inputContext->capabilityFlags().testAny(
        fcitx::CapabilityFlag::PasswordOrSensitive));
    return composer;
}

void MirvekEngineAddon::keyEvent(const fcitx::InputMethodEntry &entry,
                                 fcitx::KeyEvent &keyEvent) {
    if (keyEvent.isRelease()) {
        return;
    }
    auto *ic = keyEvent.inputContext();
    followEntry(entry, ic);
    const frontend::Key key = translate(keyEvent, config_);
    const auto outcome = composer(ic).press(key);
    if (key.kind == frontend::Key::Kind::TogglePunctuation) {
        // One switch for every input context, as the setting shows it.
        config_.chinesePunctuation.setValue(
            composer(ic).options().chinesePunctuation);
        applyConfig(false);
    }
    apply(ic, outcome);
    if (outcome.consumed) {
        keyEvent.filterAndAccept();
    }
}

void MirvekEngineAddon::selectCandidate(fcitx::InputContext *inputContext,
                                        size_t index) {
    apply(inputContext, composer(inputContext).select(index));
}

void MirvekEngineAddon::apply(fcitx::InputContext *inputContext,
                              const frontend::Outcome &outcome) {
    if (!outcome.commit.empty()) {
        inputContext->commitString(outcome.commit);
    }
    if (outcome.changed) {
        show(inputContext);
    }
}

void MirvekEngineAddon::show(fcitx::InputContext *inputContext) {
    const auto &c = composer(inputContext);
    auto &panel = inputContext->inputPanel();
    panel.reset();
    const std::string preedit = c.notice().empty() ? c.preedit() : c.notice();
    if (!preedit.empty()) {
        fcitx::Text text(preedit);
        if (c.composesWholeInput()) {
            text.setCursor(static_cast<int>(preedit.size()));
        }
        panel.setPreedit(text);
    }
    if (c.composing() || c.predicting()) {
        auto list = std::make_unique<fcitx::CommonCandidateList>();
        list->setPageSize(static_cast<int>(c.pageSize()));
        const auto &candidates = c.candidates();
        for (size_t i = 0; i < candidates.size(); ++i) {
            list->append<MirvekCandidateWord>(this, candidates[i], i);
        }
        if (!candidates.empty()) {
            list->setPage(static_cast<int>(c.page()));
        }
        if (c.composesWholeInput() || c.method() == frontend::Method::Wubi) {
            // Labels 1. to n. and the first candidate highlighted, as
            // Fcitx5's own input methods show them.
            fcitx::KeyList labels;
            for (size_t i = 0; i < c.pageSize() && i < 9; ++i) {
                labels.emplace_back(
                    static_cast<fcitx::KeySym>(FcitxKey_1 + i));
            }
            list->setSelectionKey(labels);
            if (!candidates.empty()) {
                list->setGlobalCursorIndex(static_cast<int>(c.page() * c.pageSize()));
            }
        }
        if (c.composesWholeInput()) {
            if (c.composing() && inputContext->capabilityFlags().test(
                    fcitx::CapabilityFlag::Preedit)) {
                const std::string best = c.bestText();
                fcitx::Text inlineText(best, fcitx::TextFormatFlag::Underline);
                inlineText.setCursor(static_cast<int>(best.size()));
                panel.setClientPreedit(inlineText);
            }
        }
        panel.setCandidateList(std::move(list));
    }
    inputContext->updateUserInterface(
        fcitx::UserInterfaceComponent::InputPanel);
    inputContext->updatePreedit();
}

void MirvekEngineAddon::cycleScriptAction(fcitx::InputContext *inputContext) {
    std::string label;
    if (inputContext) {
        auto &c = composer(inputContext);
        c.cycleScript();
        label = c.notice();
        show(inputContext);
    } else {
        label = frontend::scriptLabel(engine_.engine().cycleScript());
    }
    scriptAction_->setShortText("简繁：" + label);
    scriptAction_->update(inputContext);
}

namespace {

// The translations are installed under the addon's own prefix, so they are
// found from the file the addon was loaded from, wherever that is.
std::optional<std::string> localeDir() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&localeDir), &info) == 0 ||
        info.dli_fname == nullptr) {
        return std::nullopt;
    }
    const std::filesystem::path addon(info.dli_fname);
    return (addon.parent_path() / MIRVEK_LOCALE_FROM_ADDON)
        .lexically_normal()
        .string();
}

} // namespace

fcitx::AddonInstance *MirvekFactory::create(fcitx::AddonManager *manager) {
    // Before the addon exists: its settings are labelled as they are built.
    if (const auto dir = localeDir()) {
        fcitx::registerDomain(FCITX_GETTEXT_DOMAIN, dir->c_str());
    }
    return new MirvekEngineAddon(manager->instance());
}

} // namespace mirvek

FCITX_ADDON_FACTORY(mirvek::MirvekFactory);
