/*
 * Finds the window library beside the running executable, loads it on the first call and hands out
 * the one object its entry point makes. The outcome, object or error text, stays in the loader,
 * and later calls answer from it.
 */
#include <dlfcn.h>

#include <filesystem>

#include "platform/desktop/WindowLibrary.h"

namespace desktop {

WindowLibrary* WindowLibraryLoader::Get(std::string& error) {
    if (!tried_) {
        // Set before the attempt, so a failure is not retried: later calls return null with the
        // stored text.
        tried_ = true;
        std::error_code ec;
        const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::string path = (binary.parent_path() / "luagame-window.so").string();
        // Never closed: the window's objects and SDL's own threads may run until exit.
        void* handle = ec ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        using Make = WindowLibrary* (*)();
        auto make = handle ? reinterpret_cast<Make>(::dlsym(handle, "luagame_make_window_library"))
                           : nullptr;
        if (make) {
            library_.reset(make());
        } else {
            const char* why = ::dlerror();
            error_ = "cannot load the window library " + path + ": " +
                     (ec ? ec.message() : std::string(why ? why : "no entry point"));
        }
    }
    error = error_;
    return library_.get();
}

}  // namespace desktop
