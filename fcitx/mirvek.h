// The Fcitx5 input method: key handling, composition, candidates and the
// status-area actions.
#ifndef MIRVEK_FCITX_MIRVEK_H
#define MIRVEK_FCITX_MIRVEK_H

#include <memory>
#include <string>
#include <unordered_map>

#include <fcitx/action.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addonmanager.h>
#include <fcitx/candidatelist.h>
#include <fcitx/inputcontextproperty.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/instance.h>
#include <fcitx/userinterfacemanager.h>

#include "frontend/composer.h"
#include "enginelibrary.h"
#include "settings/mirvekconfig.h"

namespace mirvek {

// The composition of one input context.
class MirvekState final : public fcitx::InputContextProperty {
public:
    MirvekState(const frontend::Engine &engine,
                const frontend::Options &options)
        : composer(engine, options) {}

    frontend::Composer composer;
    // The unique name of the input method entry the composer is set up for.
    std::string entry;
};

class MirvekEngineAddon;

class MirvekCandidateWord final : public fcitx::CandidateWord {
public:
    MirvekCandidateWord(MirvekEngineAddon *addon, const frontend::Choice &choice,
                        size_t index);
    void select(fcitx::InputContext *inputContext) const override;

private:
    MirvekEngineAddon *addon_;
    size_t index_; // in the whole list the composer shows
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

    // A candidate chosen with the mouse, by its place in the whole list.
    void selectCandidate(fcitx::InputContext *inputContext, size_t index);

private:
    frontend::Composer &composer(fcitx::InputContext *inputContext);
    // Sets the context's composer up for typing in `entry`, when it was set
    // up for another.
    void followEntry(const fcitx::InputMethodEntry &entry,
                     fcitx::InputContext *inputContext);
    // The shuangpin scheme from the settings, and its label in the status
    // area; a broken scheme file leaves the default, and says why there.
    void useShuangpinScheme();
    // Commits what the composer gave and shows what changed.
    void apply(fcitx::InputContext *inputContext,
               const frontend::Outcome &outcome);
    void show(fcitx::InputContext *inputContext);
    // Hands the settings to the engine and to every composition; the
    // starting script mode only when it is new, so that a mode switched by
    // hotkey survives other changes.
    void applyConfig(bool scriptModeChanged);
    void cycleScriptAction(fcitx::InputContext *inputContext);
    void setupAction(fcitx::UserInterfaceManager &uiManager,
                     std::unique_ptr<fcitx::SimpleAction> &actionSlot,
                     const std::string &name, const std::string &label,
                     const std::string &program);

    fcitx::Instance *instance_;
    EngineLibrary engine_;
    MirvekConfig config_;
    frontend::Options options_;
    fcitx::FactoryFor<MirvekState> factory_{[this](fcitx::InputContext &) {
        return new MirvekState(engine_.engine(), options_);
    }};
    std::unique_ptr<fcitx::SimpleAction> dictAction_;
    std::unique_ptr<fcitx::SimpleAction> symbolsAction_;
    std::unique_ptr<fcitx::SimpleAction> voiceAction_;
    std::unique_ptr<fcitx::SimpleAction> aboutAction_;
    std::unique_ptr<fcitx::SimpleAction> openApiAction_;
    std::unique_ptr<fcitx::SimpleAction> scriptAction_;
    std::unique_ptr<fcitx::SimpleAction> shuangpinAction_;
    // The companion program each program action starts.
    std::unordered_map<const fcitx::Action *, std::string> actionPrograms_;
};

class MirvekFactory final : public fcitx::AddonFactory {
public:
    fcitx::AddonInstance *create(fcitx::AddonManager *manager) override;
};

} // namespace mirvek

#endif
