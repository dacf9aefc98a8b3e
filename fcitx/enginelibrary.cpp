/*
 * Loads the engine library at run time, binds its functions by name and opens one handle. open
 * undoes any failed step through close, which releases things in reverse order. engine_ is
 * reassigned in place, never replaced, so references returned by engine() stay valid.
 */
#include "enginelibrary.h"

#include <dlfcn.h>

namespace mirvek {

EngineLibrary::~EngineLibrary() { close(); }

bool EngineLibrary::open(const std::string &libraryPath,
                        const std::string &databasePath) {
    // Closing first frees any earlier handle and library before loading again.
    close();
    // RTLD_NOW resolves every symbol at load time, so an incomplete library fails here rather than
    // at a later call.
    library_ = dlopen(libraryPath.c_str(), RTLD_NOW);
    if (!library_) {
        return false;
    }
    api_ = frontend::bindByName(
        [this](const char *name) { return dlsym(library_, name); });
    if (!api_.hasRequired()) {
        close();
        return false;
    }
    handle_ = api_.load(databasePath.c_str(), 0);
    if (!handle_) {
        close();
        return false;
    }
    engine_ = frontend::Engine(api_, handle_);
    return true;
}

void EngineLibrary::close() {
    // The Engine is reset before the handle is freed, and the handle is freed through api_ before
    // the library that holds api_'s functions is unloaded.
    engine_ = frontend::Engine();
    if (handle_) {
        api_.free(handle_);
        handle_ = nullptr;
    }
    api_ = {};
    if (library_) {
        dlclose(library_);
        library_ = nullptr;
    }
}

} // namespace mirvek
