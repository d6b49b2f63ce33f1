#pragma once
// A registry notification: a name and an optional body of any type.

#include <any>
#include <string>

namespace luahost {

struct Notification {
    std::string name;
    std::any body;

    // The body as text when it holds a string (or a C string), else empty.
    std::string BodyText() const {
        if (auto* s = std::any_cast<std::string>(&body)) {
            return *s;
        }
        if (auto* c = std::any_cast<const char*>(&body)) {
            return *c;
        }
        return {};
    }
};

}  // namespace luahost
