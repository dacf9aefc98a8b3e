// The Fcitx5 input method: key handling, composition, candidates and the
// status-area actions.
#ifndef MIRVEK_FCITX_MIRVEK_H
#define MIRVEK_FCITX_MIRVEK_H

#include <memory>
#include <string>

#include <fcitx/action.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/instance.h>
#include <fcitx/userinterfacemanager.h>

#include "mirvekengine.h"
#include "settings/mirvekconfig.h"

namespace mirvek {

// The composition of one input context.
class MirvekState final : public fcitx::InputContextProperty {
public:
    ~MirvekState() override = default;

    std::string buffer; // lower-case letters typed since the last commit
    bool english = false; // the buffer read as English at the last refresh
};

class MirvekEngineAddon;

class MirvekCandidateWord final : public fcitx::CandidateWord {
public:
    MirvekCandidateWord(MirvekEngineAddon *addon, std::string word,
                        std::string key);
    void select(fcitx::InputContext *inputContext) const override;

private:
    MirvekEngineAddon *addon_;
    std::string word_;
    std::string key_; // the buffer the list was built for
};

class MirvekEngineAddon final : public fcitx::InputMethodEngine {
public:
    explicit MirvekEngineAddon(fcitx::Instance *instance);
    ~MirvekEngineAddon() override;

    void keyEvent(const fcitx::InputMethodEntry &entry,
                  fcitx::KeyEvent &keyEvent) override;
    void activate(const fcitx::InputMethodEntry &entry,
                  fcitx::InputContextEvent &event) override;
    void deactivate(const fcitx::InputMethodEntry &entry,
                    fcitx::InputContextEvent &event) override;
    void reset(const fcitx::InputMethodEntry &entry,
               fcitx::InputContextEvent &event) override;

    const fcitx::Configuration *getConfig() const override { return &config_; }
    void setConfig(const fcitx::RawConfig &config) override;
    void reloadConfig() override;

    // Commits `word` in the current script and teaches it under `key`. Both
    // are taken by value: the candidate passing them dies with the list.
    void commitCandidate(fcitx::InputContext *inputContext, std::string word,
                         std::string key);

private:
    MirvekState *state(fcitx::InputContext *inputContext);
    void update(fcitx::InputContext *inputContext, MirvekState *state);
    bool selectIndex(fcitx::InputContext *inputContext, MirvekState *state,
                     int index);
    void page(fcitx::InputContext *inputContext, int direction);
    void resetBuffer(fcitx::InputContext *inputContext, MirvekState *state);
    void commitLetters(fcitx::InputContext *inputContext, MirvekState *state);
    void showNotice(fcitx::InputContext *inputContext, const std::string &notice);
    // Hands the settings to the engine; the starting script mode only when
    // it is new, so a mode switched by hotkey survives other changes.
    void applyConfig(bool scriptModeChanged);
    void removeHighlighted(fcitx::InputContext *inputContext, MirvekState *state);
    void cycleScriptAction(fcitx::InputContext *inputContext);
    void setupAction(fcitx::UserInterfaceManager &uiManager,
                     std::unique_ptr<fcitx::SimpleAction> &actionSlot,
                     const std::string &name, const std::string &label,
                     const std::string &program, const char *argument);

    fcitx::Instance *instance_;
    MirvekEngine engine_;
    MirvekConfig config_;
    fcitx::FactoryFor<MirvekState> factory_{
        [](fcitx::InputContext &) { return new MirvekState; }};
    std::unique_ptr<fcitx::SimpleAction> dictAction_;
    std::unique_ptr<fcitx::SimpleAction> symbolsAction_;
    std::unique_ptr<fcitx::SimpleAction> voiceAction_;
    std::unique_ptr<fcitx::SimpleAction> aboutAction_;
    std::unique_ptr<fcitx::SimpleAction> openApiAction_;
    std::unique_ptr<fcitx::SimpleAction> scriptAction_;
};

class MirvekFactory final : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *manager) override;
};

} // namespace mirvek

#endif
