#pragma once
// A shared library opened at first use and never closed, so that the functions taken from
// it may be called on any thread until exit; its functions are looked up by name. The first
// failure is kept as a message for the log. Not in the browser build, which links them in.

#include <dlfcn.h>

#include <string>
#include <utility>

namespace engine {

class SharedLibrary {
public:
    // `soname` is what the loader looks for; `label` names the library in messages.
    SharedLibrary(const char* soname, std::string label)
        : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)), label_(std::move(label)) {
        if (!handle_) {
            const char* why = ::dlerror();
            error_ = "cannot load ";
            error_ += label_;
            error_ += ": ";
            error_ += why ? why : "unknown error";
        }
    }

    // Sets `function` to the library's `name`, or to null; the first one missing is the error.
    template <typename F>
    void Bind(F*& function, const char* name) {
        function = handle_ ? reinterpret_cast<F*>(::dlsym(handle_, name)) : nullptr;
        if (!function && error_.empty()) {
            error_ = label_;
            error_ += " has no ";
            error_ += name;
        }
    }

    bool opened() const { return handle_ != nullptr; }
    // Empty while the library and every function asked for are there.
    const std::string& error() const { return error_; }

private:
    void* handle_;
    std::string label_;
    std::string error_;
};

}  // namespace engine
