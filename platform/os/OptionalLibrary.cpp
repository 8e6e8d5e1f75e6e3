/*
 * Loads a shared library from the program folder and hands out its entry points. The constructor
 * does all the loading and leaves either a handle or an error text; the other methods only look at
 * that result.
 */
#include "platform/os/OptionalLibrary.h"

#include "platform/os/Paths.h"

#include <dlfcn.h>

namespace orveld::os {

struct OptionalLibrary::Impl {
    void* handle = nullptr;
    std::string lastError;
};

OptionalLibrary::OptionalLibrary(std::string_view name) : d(std::make_unique<Impl>()) {
    // A plain name only: the library is looked for in the program folder and nowhere else.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
        name == "." || name == "..") {
        d->lastError = "bad library name";
        return;
    }
    const auto folder = programFolder();
    for (const std::string& file : {"lib" + std::string(name) + ".so", std::string(name) + ".so"}) {
        const auto path = findEntryNoCase(folder, file);
        if (path.empty()) continue;
        d->handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (d->handle) {
            // The first file name may have failed to load before the second succeeded.
            d->lastError.clear();
            return;
        }
        const char* err = ::dlerror();
        d->lastError = err ? err : ("cannot load " + path.string());
    }
    // Set only when neither file was found; a loader error from an earlier candidate is kept.
    if (d->lastError.empty()) d->lastError = "no library " + std::string(name) + " in " + folder.string();
}

OptionalLibrary::~OptionalLibrary() {
    // Pointers obtained through rawSymbol() or symbol() must not be used after this.
    if (d->handle) ::dlclose(d->handle);
}

bool OptionalLibrary::loaded() const { return d->handle != nullptr; }

void* OptionalLibrary::rawSymbol(std::string_view entry) const {
    if (!d->handle || entry.empty()) return nullptr;
    ::dlerror();
    return ::dlsym(d->handle, std::string(entry).c_str());
}

const std::string& OptionalLibrary::lastError() const { return d->lastError; }

}  // namespace orveld::os
