#include "mirvek.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fcitx-utils/key.h>
#include <fcitx-utils/keysym.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputcontextmanager.h>
#include <fcitx/inputpanel.h>
#include <fcitx/statusarea.h>
#include <fcitx/text.h>

#include "launchhelper.h"

namespace mirvek {

namespace {

constexpr size_t kMaxCandidates = 50;
constexpr int kEnglish = 2;
constexpr const char *kDefaultHome = "/usr/lib/fcitx5/mirvek";

// Keys as the settings hold them may be written by hand (Control+Alt+t);
// the framework delivers them normalised (Control+Alt+T).
bool matchesAny(const fcitx::Key &key, const fcitx::KeyList &keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const fcitx::Key &k) {
        return key.check(k.normalize());
    });
}

bool hasCommandModifier(const fcitx::Key &key) {
    return key.states().testAny(fcitx::KeyStates{
        fcitx::KeyState::Ctrl, fcitx::KeyState::Alt, fcitx::KeyState::Super});
}

const char *scriptPreedit(int mode) {
    switch (mode) {
    case 1:
        return "简→繁";
    case 2:
        return "繁→简";
    default:
        return "不转换";
    }
}

std::vector<std::string> uniqueWords(std::vector<std::string> words) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> result;
    for (auto &word : words) {
        if (seen.insert(word).second) {
            result.push_back(std::move(word));
        }
    }
    return result;
}

} // namespace

MirvekCandidateWord::MirvekCandidateWord(MirvekEngineAddon *addon,
                                         std::string word, std::string key)
    : fcitx::CandidateWord(fcitx::Text(word)), addon_(addon),
      word_(std::move(word)), key_(std::move(key)) {}

void MirvekCandidateWord::select(fcitx::InputContext *inputContext) const {
    addon_->commitCandidate(inputContext, word_, key_);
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
    useEngineDefaults(config_, engine_.fuzzyRules(), engine_.scriptMode());
    readUserFile(config_);
    applyConfig(true);

    auto &ui = instance_->userInterfaceManager();
    setupAction(ui, dictAction_, "mirvek-dict", "词库管理", "mirvek_dict",
                nullptr);
    setupAction(ui, symbolsAction_, "mirvek-sym", "符号大全",
                "mirvek_symbols", nullptr);
    setupAction(ui, voiceAction_, "mirvek-voice", "语音听写", "mirvek_voice",
                nullptr);
    setupAction(ui, aboutAction_, "mirvek-about", "关于 / 反馈",
                "mirvek_about", nullptr);
    setupAction(ui, openApiAction_, "mirvek-openapi", "开放 API",
                "mirvek_openapi_ui", nullptr);
    launchHelper("mirvek_voice", "--start");
    launchHelper("mirvek_openapi", "--start");

    scriptAction_ = std::make_unique<fcitx::SimpleAction>();
    scriptAction_->setShortText("简繁输出");
    scriptAction_->connect<fcitx::SimpleAction::Activated>(
        [this](fcitx::InputContext *ic) { cycleScriptAction(ic); });
    ui.registerAction("mirvek-script", scriptAction_.get());
}

// Members go in reverse order: the actions, the state factory, then the
// engine, which frees its handle and unloads the library.
MirvekEngineAddon::~MirvekEngineAddon() = default;

void MirvekEngineAddon::setupAction(
    fcitx::UserInterfaceManager &uiManager,
    std::unique_ptr<fcitx::SimpleAction> &actionSlot, const std::string &name,
    const std::string &label, const std::string &program,
    const char *argument) {
    actionSlot = std::make_unique<fcitx::SimpleAction>();
    actionSlot->setShortText(label);
    actionSlot->connect<fcitx::SimpleAction::Activated>(
        [program, argument = std::string(argument ? argument : "")](
            fcitx::InputContext *) {
            launchHelper(program,
                         argument.empty() ? nullptr : argument.c_str());
        });
    uiManager.registerAction(name, actionSlot.get());
}

void MirvekEngineAddon::activate(const fcitx::InputMethodEntry &,
                                 fcitx::InputContextEvent &event) {
    auto &statusArea = event.inputContext()->statusArea();
    for (auto *action : {dictAction_.get(), symbolsAction_.get(),
                         voiceAction_.get(), scriptAction_.get(),
                         openApiAction_.get(), aboutAction_.get()}) {
        statusArea.addAction(fcitx::StatusGroup::InputMethod, action);
    }
}

void MirvekEngineAddon::deactivate(const fcitx::InputMethodEntry &entry,
                                   fcitx::InputContextEvent &event) {
    reset(entry, event);
}

void MirvekEngineAddon::reset(const fcitx::InputMethodEntry &,
                              fcitx::InputContextEvent &event) {
    auto *ic = event.inputContext();
    resetBuffer(ic, state(ic));
}

void MirvekEngineAddon::setConfig(const fcitx::RawConfig &config) {
    const ScriptMode scriptMode = *config_.scriptMode;
    config_.load(config, true);
    // Unwritable, the settings still hold until Fcitx5 stops.
    saveUserFile(config_);
    applyConfig(*config_.scriptMode != scriptMode);
}

void MirvekEngineAddon::reloadConfig() {
    const ScriptMode scriptMode = *config_.scriptMode;
    readUserFile(config_);
    applyConfig(*config_.scriptMode != scriptMode);
}

void MirvekEngineAddon::applyConfig(bool scriptModeChanged) {
    engine_.setFuzzyRules(enabledFuzzyRules(config_));
    if (scriptModeChanged) {
        engine_.setScript(static_cast<int>(*config_.scriptMode));
    }
}

MirvekState *MirvekEngineAddon::state(fcitx::InputContext *inputContext) {
    return inputContext->propertyFor(&factory_);
}

void MirvekEngineAddon::keyEvent(const fcitx::InputMethodEntry &,
                                 fcitx::KeyEvent &keyEvent) {
    if (keyEvent.isRelease()) {
        return;
    }
    auto *ic = keyEvent.inputContext();
    auto *st = state(ic);
    const fcitx::Key key = keyEvent.key();
    const bool composing = !st->buffer.empty();

    if (matchesAny(key, *config_.scriptHotkey)) {
        showNotice(ic, scriptPreedit(engine_.cycleScript()));
        keyEvent.filterAndAccept();
        return;
    }
    if (matchesAny(key, *config_.punctuationHotkey)) {
        const bool chinese = !*config_.chinesePunctuation;
        config_.chinesePunctuation.setValue(chinese);
        showNotice(ic, chinese ? "中文标点" : "英文标点");
        keyEvent.filterAndAccept();
        return;
    }
    if (composing && matchesAny(key, *config_.removeHotkey)) {
        removeHighlighted(ic, st);
        keyEvent.filterAndAccept();
        return;
    }
    if (hasCommandModifier(key)) {
        // The shortcut still reaches the application, after the composition.
        if (composing) {
            selectIndex(ic, st, 0);
        }
        return;
    }
    // The framework folds Shift into the key symbol (Shift+a arrives as A
    // or a, without Shift), so a held Shift only shows in the raw key.
    if (!composing && key.isSimple() &&
        keyEvent.rawKey().states().test(fcitx::KeyState::Shift)) {
        const uint32_t chr = fcitx::Key::keySymToUnicode(key.sym());
        if ((chr >= 'a' && chr <= 'z') || (chr >= 'A' && chr <= 'Z')) {
            const char upper = static_cast<char>(
                chr >= 'a' && chr <= 'z' ? chr - 32 : chr);
            ic->commitString(std::string(1, upper));
            keyEvent.filterAndAccept();
            return;
        }
    }
    if (key.isSimple() && key.sym() >= FcitxKey_a && key.sym() <= FcitxKey_z) {
        st->buffer += fcitx::Key::keySymToUTF8(key.sym());
        update(ic, st);
        keyEvent.filterAndAccept();
        return;
    }
    if (key.check(FcitxKey_BackSpace)) {
        if (composing) {
            st->buffer.pop_back();
            update(ic, st);
            keyEvent.filterAndAccept();
        }
        return;
    }
    if (key.isSimple() && key.sym() >= FcitxKey_1 && key.sym() <= FcitxKey_9) {
        if (composing && selectIndex(ic, st, key.sym() - FcitxKey_1)) {
            keyEvent.filterAndAccept();
            return;
        }
    }
    if (key.check(FcitxKey_space)) {
        if (composing && selectIndex(ic, st, 0)) {
            keyEvent.filterAndAccept();
        }
        return;
    }
    if (key.check(FcitxKey_Return)) {
        if (composing) {
            commitLetters(ic, st);
            keyEvent.filterAndAccept();
        }
        return;
    }
    if (!composing && key.isSimple() && *config_.chinesePunctuation) {
        const uint32_t chr = fcitx::Key::keySymToUnicode(key.sym());
        if (chr != 0) {
            const std::string mapped = engine_.punct(chr, false);
            if (!mapped.empty()) {
                ic->commitString(mapped);
                keyEvent.filterAndAccept();
                return;
            }
        }
    }
    if (composing && (key.check(FcitxKey_equal) || key.check(FcitxKey_period) ||
                      key.check(FcitxKey_Page_Down))) {
        page(ic, 1);
        keyEvent.filterAndAccept();
        return;
    }
    if (composing && (key.check(FcitxKey_minus) || key.check(FcitxKey_comma) ||
                      key.check(FcitxKey_Page_Up))) {
        page(ic, -1);
        keyEvent.filterAndAccept();
        return;
    }
    if (key.check(FcitxKey_Escape)) {
        if (composing) {
            resetBuffer(ic, st);
            keyEvent.filterAndAccept();
        }
        return;
    }
    if (composing) {
        // Any other key ends the composition and then reaches the
        // application as typed.
        selectIndex(ic, st, 0);
    }
}

void MirvekEngineAddon::update(fcitx::InputContext *inputContext,
                               MirvekState *state) {
    if (state->buffer.empty()) {
        resetBuffer(inputContext, state);
        return;
    }
    auto list = std::make_unique<fcitx::CommonCandidateList>();
    list->setPageSize(*config_.pageSize);
    std::vector<std::string> words;
    if (engine_.ok()) {
        words = uniqueWords(extractWords(engine_.queryJson(state->buffer)));
    }
    state->english = false;
    if (engine_.classify(state->buffer, -1) == kEnglish) {
        state->english = true;
        words = {state->buffer};
    }
    words.resize(std::min(words.size(), kMaxCandidates));
    for (auto &word : words) {
        list->append<MirvekCandidateWord>(this, std::move(word),
                                          state->buffer);
    }
    auto &panel = inputContext->inputPanel();
    panel.setPreedit(fcitx::Text(state->buffer));
    panel.setCandidateList(std::move(list));
    inputContext->updateUserInterface(
        fcitx::UserInterfaceComponent::InputPanel);
    inputContext->updatePreedit();
}

bool MirvekEngineAddon::selectIndex(fcitx::InputContext *inputContext,
                                    MirvekState *state, int index) {
    auto list = inputContext->inputPanel().candidateList();
    const auto *all = list ? list->toBulk() : nullptr;
    if (!all || all->totalSize() == 0) {
        if (!state->buffer.empty()) {
            commitLetters(inputContext, state);
        }
        return true;
    }
    const auto *pageable = list->toPageable();
    const int page = pageable ? std::max(pageable->currentPage(), 0) : 0;
    const int position = page * *config_.pageSize + index;
    if (position < 0 || position >= all->totalSize()) {
        return false;
    }
    commitCandidate(inputContext,
                    all->candidateFromAll(position).text().toString(),
                    state->buffer);
    return true;
}

void MirvekEngineAddon::page(fcitx::InputContext *inputContext,
                             int direction) {
    auto list = inputContext->inputPanel().candidateList();
    auto *pageable = list ? list->toPageable() : nullptr;
    if (!pageable) {
        return;
    }
    if (direction > 0 && pageable->hasNext()) {
        pageable->next();
    } else if (direction < 0 && pageable->hasPrev()) {
        pageable->prev();
    }
    inputContext->updateUserInterface(
        fcitx::UserInterfaceComponent::InputPanel);
}

void MirvekEngineAddon::commitCandidate(fcitx::InputContext *inputContext,
                                        std::string word, std::string key) {
    auto *st = state(inputContext);
    // The raw letters offered for an English word are not worth learning.
    const bool learn = !(st->english && word == key);
    inputContext->commitString(engine_.toScript(word));
    if (learn) {
        engine_.learn(key, word);
    }
    resetBuffer(inputContext, st);
}

void MirvekEngineAddon::commitLetters(fcitx::InputContext *inputContext,
                                      MirvekState *state) {
    inputContext->commitString(engine_.toScript(state->buffer));
    resetBuffer(inputContext, state);
}

void MirvekEngineAddon::resetBuffer(fcitx::InputContext *inputContext,
                                    MirvekState *state) {
    state->buffer.clear();
    state->english = false;
    engine_.punctReset();
    inputContext->inputPanel().reset();
    inputContext->updateUserInterface(
        fcitx::UserInterfaceComponent::InputPanel);
    inputContext->updatePreedit();
}

void MirvekEngineAddon::removeHighlighted(fcitx::InputContext *inputContext,
                                          MirvekState *state) {
    auto list = inputContext->inputPanel().candidateList();
    if (!list || list->size() == 0) {
        return;
    }
    const int cursor = list->cursorIndex();
    const std::string word =
        list->candidate(cursor >= 0 ? cursor : 0).text().toString();
    const auto *pageable = list->toPageable();
    const int page = pageable ? pageable->currentPage() : 0;
    // The letters offered as an English word are no word of the engine's.
    if (!(state->english && word == state->buffer)) {
        engine_.removeWord(state->buffer, word);
    }
    update(inputContext, state);
    // Stay on the page the word was on, as far as the list still reaches.
    auto *common = dynamic_cast<fcitx::CommonCandidateList *>(
        inputContext->inputPanel().candidateList().get());
    if (common && common->totalPages() > 0) {
        common->setPage(std::min(page, common->totalPages() - 1));
        inputContext->updateUserInterface(
            fcitx::UserInterfaceComponent::InputPanel);
    }
}

void MirvekEngineAddon::showNotice(fcitx::InputContext *inputContext,
                                   const std::string &notice) {
    inputContext->inputPanel().setPreedit(fcitx::Text(notice));
    inputContext->updateUserInterface(
        fcitx::UserInterfaceComponent::InputPanel);
    inputContext->updatePreedit();
}

void MirvekEngineAddon::cycleScriptAction(fcitx::InputContext *inputContext) {
    const int mode = engine_.cycleScript();
    scriptAction_->setShortText(std::string("简繁：") + scriptPreedit(mode));
    scriptAction_->update(inputContext);
    if (inputContext) {
        showNotice(inputContext, scriptPreedit(mode));
    }
}

fcitx::AddonInstance *MirvekFactory::create(fcitx::AddonManager *manager) {
    // Before the addon exists: its settings are labelled as they are built.
    fcitx::registerDomain(FCITX_GETTEXT_DOMAIN, MIRVEK_LOCALE_DIR);
    return new MirvekEngineAddon(manager->instance());
}

} // namespace mirvek

FCITX_ADDON_FACTORY(mirvek::MirvekFactory);
