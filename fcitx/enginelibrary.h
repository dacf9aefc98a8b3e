// The engine library as the addon sees it: loaded at run time, never linked.
#ifndef MIRVEK_FCITX_ENGINELIBRARY_H
#define MIRVEK_FCITX_ENGINELIBRARY_H

#include <string>

#include "frontend/engine.h"

namespace mirvek {

// Loads libmirvek_ime.so with dlopen, binds its exports by name and owns one
// engine handle. While nothing is loaded, engine() answers every call
// neutrally, so a missing or broken library only degrades the input method.
class EngineLibrary {
public:
    EngineLibrary() = default;
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary &) = delete;
    EngineLibrary &operator=(const EngineLibrary &) = delete;

    // Replaces whatever was loaded before. False leaves the wrapper unloaded.
    bool open(const std::string &libraryPath, const std::string &databasePath);
    void close();
    bool ok() const { return engine_.ok(); }
    // Stays the same object across open() and close().
    const frontend::Engine &engine() const { return engine_; }

private:
    void *library_ = nullptr;
    frontend::EngineApi api_;
    mirvek_ime *handle_ = nullptr;
    frontend::Engine engine_;
};

} // namespace mirvek

#endif
